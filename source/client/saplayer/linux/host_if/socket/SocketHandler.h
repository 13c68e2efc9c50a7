// TCP sockets of the player: opened on the player's call, polled without waiting in the tick,
// which sends what was queued, reads in 1024-byte pieces (a bounded amount per tick, shared by
// the sockets) and reports to the player.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SIPlayerInterface.h"
#include "util/GenTimer.h"
#include "util/Win32Map.h"

class LinuxSocket;

class SocketHandler : public GenTimerListener {
 public:
  // Longest wait of the player's thread for a peer to answer a connection.
  static constexpr int kConnectMillis = 20000;
  // Bytes all sockets together hand to the player in one tick; the rest stays in the
  // connections for the next ticks, so peers that never pause cannot hold the player's thread
  // however many they are. Sockets with data take it in turns of one piece.
  static constexpr size_t kMostReadPerTick = 512 * 1024;

  explicit SocketHandler(WMClientInterface* client) : mClient(client) {}
  ~SocketHandler() override;  // closes and deletes every socket without reporting

  // 1 when connected; 0 otherwise (a failed connection stays listed and is reported next tick).
  int OpenSocket(FI_SocketConnectionInfo* info);
  void CloseSocket(uint32_t handle);
  // Bytes queued for the next tick; 0 for an unknown socket, one not yet announced open, or a
  // send that would pass the bound of unsent bytes (nothing of it is queued).
  int SendData(uint32_t handle, const unsigned char* data, size_t length);
  void TimerTick(unsigned long value) override;
  // Shortens the connection wait (tests); values outside 1..kConnectMillis are ignored.
  void SetConnectMillis(int millis);
  // Lowers the bytes read in one tick (tests); values outside 1..kMostReadPerTick are ignored.
  void SetReadBudget(size_t bytes);

 private:
  struct Reader {
    uint32_t handle;
    LinuxSocket* socket;
  };

  const SI_SocketCallbacks* Callbacks(SI_PlayerObject** player) const;
  // Reports, sends and closes as the socket's state asks; true when it is open with bytes to read.
  bool Serve(uint32_t handle, LinuxSocket* socket, bool readable, bool writable, const SI_SocketCallbacks* callbacks,
             SI_PlayerObject* player);
  void ReadInTurns(std::vector<Reader>& readers, const SI_SocketCallbacks* callbacks, SI_PlayerObject* player);
  void Forget(uint32_t handle, LinuxSocket* socket);

  WMClientInterface* mClient;
  Win32Map mSockets;         // handle -> LinuxSocket*, in the order they were opened
  uint32_t mNextHandle = 1;  // handles are ids: unique and 32-bit on every word size
  int mConnectMillis = kConnectMillis;
  size_t mReadBudget = kMostReadPerTick;
  uint32_t mLastTurn = 0;  // the socket read last; the next tick's turns begin after it
};
