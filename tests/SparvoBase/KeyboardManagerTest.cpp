// Keyboard latches, the transition controller, the allocation stubs and the title defaults.
#include <gtest/gtest.h>

#include <SparvoBase/AllocHooks.h>
#include <SparvoBase/AppInterface.h>
#include <SparvoBase/KeyboardManager.h>
#include <SparvoBase/TransitionController.h>
#include "Plovix/Tessel/ButtonMPI.h"
#include "Plovix/Tessel/Host/CoreControl.h"

using namespace Plovix::Tessel;

namespace {
// Wraps a state word and a transition word in a button message, with the third field left zero.
CButtonMessage Button(unsigned long state, unsigned long transition) {
  return CButtonMessage(tButtonData2{state, transition, 0});
}
}  // namespace

// Notify ORs each message's transition bits into mPressedMask (or into mReleasedMask when the
// state lacks them), and the masks are never cleared between steps. For example, step three (state
// 0x10, transition 0x30) leaves pressed at 0x30 even though B's state bit is 0, and the last step
// leaves released at 0x10 | 0x10000.
TEST(KeyboardManager, LatchesPressesAndReleases) {
  struct Step {
    unsigned long state, transition;
    uint32_t buttons, pressed, released;
  } steps[] = {
      {0x10, 0x10, 0x10, 0x10, 0},                 // A down
      {0x0, 0x10, 0x0, 0x10, 0x10},                // A up
      {0x10, 0x30, 0x10, 0x30, 0x10},              // A and B changed, A now down: both latched as pressed
      {0x10000, 0x10000, 0x10000, 0x10030, 0x10},  // Home
      {0x0, 0x10000, 0x0, 0x10030, 0x10010},
  };
  KeyboardManager km;
  for (const Step& s : steps) {
    EXPECT_EQ(kEventStatusOK, km.Notify(Button(s.state, s.transition)));
    EXPECT_EQ(s.buttons, km.mButtonState);
    EXPECT_EQ(s.pressed, km.mPressedMask) << std::hex << s.state << "/" << s.transition;
    EXPECT_EQ(s.released, km.mReleasedMask);
  }
}

// Every case fits one rule. Bits up to 0xFFF are cleared where the argument holds them, and bits
// above are kept only where the argument holds them. For example, 0x18030 with 0x20 leaves only
// 0x10, since 0x8000 and 0x10000 are absent from 0x20.
TEST(KeyboardManager, ClearingAlsoDropsHighBitsTheArgumentLacks) {
  struct Case {
    uint32_t mask;
    unsigned long bits;
    uint32_t after;
  } cases[] = {
      {0x10010, 0x10, 0x0},  // Home and A latched; clearing A drops Home too
      {0x10010, 0x10010, 0x10000}, {0x18030, 0x20, 0x10},
      {0x10010, 0x10000, 0x10010},  // a high bit survives only when the argument holds it
      {0x0FFF, 0xFFF, 0x0},
  };
  KeyboardManager km;
  for (const Case& c : cases) {
    km.mPressedMask = c.mask;
    km.mReleasedMask = c.mask;
    km.clearButtonPressedMask(c.bits);
    km.clearButtonReleasedMask(c.bits);
    EXPECT_EQ(c.after, km.mPressedMask) << std::hex << c.mask << " " << c.bits;
    EXPECT_EQ(c.after, km.mReleasedMask);
  }
}

// Another library reads the three words straight after the listener base.
TEST(KeyboardManager, MasksFollowTheListenerBaseInOrder) {
  KeyboardManager km;
  // The static_cast finds the base subobject, so the offsets are measured from where the listener
  // base starts inside km.
  const char* base = reinterpret_cast<const char*>(static_cast<IEventListener*>(&km));
  const char* state = reinterpret_cast<const char*>(&km.mButtonState);
  // The state word must start immediately after the base, with no padding, and the two masks
  // follow at 4 and 8 bytes.
  EXPECT_EQ(sizeof(IEventListener), static_cast<size_t>(state - base));
  EXPECT_EQ(state + 4, reinterpret_cast<const char*>(&km.mPressedMask));
  EXPECT_EQ(state + 8, reinterpret_cast<const char*>(&km.mReleasedMask));
  EXPECT_EQ(4u, sizeof(km.mButtonState));
}

TEST(KeyboardManager, PrintsItsThreeMasks) {
  KeyboardManager km;
  km.Notify(Button(0x10, 0x30));
  // This clears the captured debug text so only printKeyboardStuff's three lines are compared.
  Host::ClearCapturedDebug();
  km.printKeyboardStuff();
  // The values print in hex without a prefix. The pressed line reads 30 because both transition
  // bits were latched.
  EXPECT_EQ("buttons currently pressed: 10\nbuttons pressed right now: 30\nbuttons released rightnow: 0\n",
            Host::CapturedDebugText());
  for (const auto& line : Host::CapturedDebug()) EXPECT_EQ(kDbgLvlNoteable, line.level);
}

// Notify returns the consumed status. A flag moves only when the transition holds exactly one of
// the twelve known button bits, and it then copies that bit's state.
TEST(TransitionController, FollowsSingleButtonTransitionsOnly) {
  TransitionController tc;
  EXPECT_EQ(kEventStatusOKConsumed, tc.Notify(Button(0x10, 0x10)));
  EXPECT_TRUE(tc.mA);
  tc.Notify(Button(0x800, 0x800));
  EXPECT_TRUE(tc.mBrightness);
  tc.Notify(Button(0x30, 0x30));  // two bits: ignored
  EXPECT_FALSE(tc.mB);
  tc.Notify(Button(0x10000, 0x10000));  // not one of the twelve
  tc.Notify(Button(0x0, 0x10));
  EXPECT_FALSE(tc.mA);
  EXPECT_TRUE(tc.mBrightness);
  EXPECT_FALSE(tc.mUp || tc.mDown || tc.mRight || tc.mLeft || tc.mLeftShoulder || tc.mRightShoulder || tc.mMenu ||
               tc.mHint || tc.mPause);
}

// The hooks are stubs: enabling changes nothing, and both queries still return 0.
TEST(AllocHooks, AnswerNoAndDoNothing) {
  AllocOverideEnable();
  EXPECT_EQ(0, IsAllocSupported());
  EXPECT_EQ(0, IsAllocOverideEnabled());
  AllocOverideDisable();
}

namespace {
// This is the smallest concrete subclass; its empty overrides let CAppInterface's defaults be
// checked directly.
class Plain : public CAppInterface {
 public:
  void Enter() override {}
  void Update() override {}
  void Exit() override {}
};
}  // namespace

TEST(AppInterface, StartsUnloadedWithoutPathAndSuspendsWithoutEffect) {
  Plain title;
  EXPECT_FALSE(title.mLoadedFromModule);
  EXPECT_EQ(0u, title.mModuleHandle);
  EXPECT_EQ("", title.mAppPath);
  // Nothing is checked afterwards; the test passes as long as Suspend and Resume return.
  title.Suspend();
  title.Resume();
}
