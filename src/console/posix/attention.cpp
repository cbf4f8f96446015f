#include "console/posix/attention.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "console/platform.h"

namespace console::posix {

namespace {

Attention g_attention;

// Without a signal pipe, how long a sleep may last before the caller looks
// again (at a child that may have ended, say).
constexpr int kBlindSlice = 20;

}  // namespace

void SetAttention(const Attention& attention) { g_attention = attention; }

const Attention& CurrentAttention() { return g_attention; }

void SleepUntil(std::span<pollfd> fds, bool input, int timeout_ms) {
  std::vector<pollfd> all(fds.begin(), fds.end());
  for (pollfd& p : all) p.revents = 0;
  if (g_attention.signal_fd >= 0) {
    all.push_back({g_attention.signal_fd, POLLIN, 0});
  } else if (timeout_ms < 0 || timeout_ms > kBlindSlice) {
    timeout_ms = kBlindSlice;
  }
  // The input is watched for a hangup even when it is not to be read.
  if (g_attention.input_fd >= 0)
    all.push_back({g_attention.input_fd, static_cast<short>(input ? POLLIN : 0), 0});
  int n;
  do {
    n = poll(all.data(), all.size(), timeout_ms);
  } while (n < 0 && errno == EINTR && timeout_ms < 0);
  for (std::size_t i = 0; i < fds.size(); ++i) fds[i].revents = all[i].revents;
  // The pipe only wakes; what the signal was is kept apart, for the caller
  // to attend to. Emptied here, it cannot keep later sleeps awake.
  if (n > 0 && g_attention.signal_fd >= 0 && all[fds.size()].revents != 0) {
    char drain[64];
    while (read(g_attention.signal_fd, drain, sizeof drain) > 0) {
    }
  }
}

void AwaitOutside(std::span<pollfd> fds, int timeout_ms) {
  SleepUntil(fds, platform::KeyboardHasRoom(), timeout_ms);
  platform::Attend();
}

}  // namespace console::posix
