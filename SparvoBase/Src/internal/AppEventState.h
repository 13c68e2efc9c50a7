// What the event thread may read of the title stack: a copy the main loop publishes at the end
// of every turn, so that the Home key's decision never reads the stack itself.
#pragma once
#include <atomic>

class CAppManager;

namespace eventstate {

enum RootKind { kNoRoot = 0, kTabletMainRoot = 1, kOtherRoot = 2 };

extern std::atomic<int> gTitles;    // titles on the stack
extern std::atomic<int> gRootKind;  // the root title: none or without folder, the tablet's main title, another

// Main loop only.
void Publish(CAppManager& manager);

}  // namespace eventstate

// Makes the accessory screen.
#include <boost/shared_ptr.hpp>
class CAppInterface;
boost::shared_ptr<CAppInterface> NewHotPlugScreen();
