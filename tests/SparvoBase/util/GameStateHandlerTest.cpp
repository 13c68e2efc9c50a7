// The game-state stack: one pending change per turn, applied after the top state's update.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <SparvoBase/GameStateHandler.h>

namespace {
std::vector<std::string> gLog;

class State : public CGameStateBase {
 public:
  explicit State(std::string name) : mName(std::move(name)) {}
  void Suspend() override { gLog.push_back(mName + ":Suspend"); }
  void Resume() override { gLog.push_back(mName + ":Resume"); }
  void Enter(void* data) override { gLog.push_back(mName + ":Enter:" + (data ? static_cast<const char*>(data) : "")); }
  void Update(CGameStateHandler* handler) override {
    gLog.push_back(mName + ":Update");
    if (onUpdate) onUpdate(handler);
  }
  void Exit() override { gLog.push_back(mName + ":Exit"); }
  std::function<void(CGameStateHandler*)> onUpdate;

 private:
  std::string mName;
};
}  // namespace

TEST(GameStateHandler, Sequences) {
  gLog.clear();
  State s1("S1"), s2("S2"), s3("S3"), s4("S4");
  {
    CGameStateHandler handler;
    handler.Request(&s1, const_cast<char*>("d1"));
    handler.Update();  // nothing to update or exit yet
    EXPECT_EQ((std::vector<std::string>{"S1:Enter:d1"}), gLog);
    gLog.clear();
    s1.onUpdate = [&](CGameStateHandler* h) { h->Suspend(&s2, nullptr); };
    handler.Run();
    s1.onUpdate = nullptr;
    EXPECT_EQ((std::vector<std::string>{"S1:Update", "S1:Suspend", "S2:Enter:"}), gLog);
    gLog.clear();
    handler.Request(&s3, nullptr);
    handler.Suspend(&s4, nullptr);  // replaces the request
    handler.Update();
    EXPECT_EQ((std::vector<std::string>{"S2:Update", "S2:Suspend", "S4:Enter:"}), gLog);
    gLog.clear();
    handler.Resume();
    handler.Update();
    handler.Update();  // nothing pending any more
    EXPECT_EQ((std::vector<std::string>{"S4:Update", "S4:Exit", "S2:Resume", "S2:Update"}), gLog);
    gLog.clear();
    handler.Request(nullptr, nullptr);  // replace with nothing: the top just goes
    handler.Update();
    EXPECT_EQ((std::vector<std::string>{"S2:Update", "S2:Exit"}), gLog);
    gLog.clear();
    handler.Resume();
    handler.Update();
    EXPECT_EQ((std::vector<std::string>{"S1:Update", "S1:Exit"}), gLog);
    handler.Resume();
    handler.Update();  // an empty stack: nothing to pop
    handler.Request(&s1, nullptr);
    handler.Update();
    gLog.clear();
  }
  EXPECT_EQ((std::vector<std::string>{"S1:Exit"}), gLog);  // the handler's end exits what is left
}
