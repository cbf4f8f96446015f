#include "console/posix/attention.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace console::posix {

void SleepUntil(std::span<pollfd> fds, bool input, int timeout_ms) {
  const Wakers& wakers = Attention<Wakers>::Current();
  std::vector<pollfd> all(fds.begin(), fds.end());
  for (pollfd& p : all) p.revents = 0;
  timeout_ms = SleepLimit(timeout_ms, wakers.signal_fd >= 0);
  if (wakers.signal_fd >= 0) all.push_back({wakers.signal_fd, POLLIN, 0});
  // The input is watched for a hangup even when it is not to be read.
  if (wakers.input_fd >= 0) all.push_back({wakers.input_fd, static_cast<short>(input ? POLLIN : 0), 0});
  int n;
  do {
    n = poll(all.data(), all.size(), timeout_ms);
  } while (n < 0 && errno == EINTR && timeout_ms < 0);
  for (std::size_t i = 0; i < fds.size(); ++i) fds[i].revents = all[i].revents;
  // The pipe only wakes; what the signal was is kept apart, for the caller
  // to attend to. Emptied here, it cannot keep later sleeps awake.
  if (n > 0 && wakers.signal_fd >= 0 && all[fds.size()].revents != 0) {
    char drain[64];
    while (read(wakers.signal_fd, drain, sizeof drain) > 0) {
    }
  }
}

void AwaitOutside(std::span<pollfd> fds, int timeout_ms) {
  console::AwaitOutside([&](bool input) { SleepUntil(fds, input, timeout_ms); });
}

}  // namespace console::posix
