// Uses the installed UI library: a widget of the consumer's own on the library's base, as every
// widget starts, and the base's moves, which leave it where it is.
#include <cstdio>

#include <SparvoUI/CBaseComponent.h>

namespace {

class Dot : public BaseUI::CBaseComponent {
 public:
  void Init() override {}
  void Draw() override {}
  void SetVisibility(bool visible) override { mVisible = visible; }
  bool IsVisible() override { return mVisible; }
};

}  // namespace

int main() {
  Dot dot;
  if (dot.IsVisible() || !dot.mIdle) return 1;
  dot.MoveTo(tVect3{tFixed::FromInt(5), tFixed::FromInt(6), tFixed::FromInt(0)});
  dot.MoveBy(tVect3{tFixed::FromInt(1), tFixed::FromInt(-2), tFixed::FromInt(0)});
  if (dot.mX.raw() != 0 || dot.mY.raw() != 0) return 1;
  printf("consumer: SparvoUI\n");
  return 0;
}
