// The widget bases: members as every widget starts, and the default moves that do nothing.
#include <SparvoUI/CBaseComponent.h>
#include <SparvoUI/CFocusableComponent.h>

namespace BaseUI {

CBaseComponent::CBaseComponent()
    : mVisible(false), mReserved0(0), mReserved1(0), mJson(), mX(), mY(), mThird(), mIdle(true) {}

CBaseComponent::~CBaseComponent() = default;

void CBaseComponent::MoveTo(tVect3) {}
void CBaseComponent::MoveBy(tVect3) {}

CFocusableComponent::CFocusableComponent() : mHighlighted(false), mSelected(false), mTabIndex(0) {}

CFocusableComponent::~CFocusableComponent() = default;

}  // namespace BaseUI
