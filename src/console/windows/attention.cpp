/*
 * Builds one wait out of the caller's handles and the wakers now set, and reports which of the
 * caller's own handles ended it. AwaitOutside runs that wait through the console's general one and
 * keeps the last result.
 */
#include "console/windows/attention.h"

#include <vector>

namespace console::windows {

int SleepUntil(std::span<const HANDLE> handles, bool input, DWORD timeout_ms) {
  const Wakers& wakers = Attention<Wakers>::Current();
  std::vector<HANDLE> all(handles.begin(), handles.end());
  const int limit =
      SleepLimit(timeout_ms == INFINITE ? -1 : static_cast<int>(timeout_ms), wakers.wake != nullptr);
  timeout_ms = limit < 0 ? INFINITE : static_cast<DWORD>(limit);
  // Wakers go after the caller's handles, so an index below handles.size() is the caller's own,
  // and a handle signalled together with a waker is the one reported.
  if (wakers.wake != nullptr) all.push_back(wakers.wake);
  if (input && wakers.input != nullptr) all.push_back(wakers.input);
  if (wakers.timer != nullptr) all.push_back(wakers.timer);
  // WaitForMultipleObjects fails on a count of zero.
  if (all.empty()) {
    Sleep(timeout_ms);
    return -1;
  }
  const DWORD woke = WaitForMultipleObjects(static_cast<DWORD>(all.size()), all.data(), FALSE, timeout_ms);
  // The control event's wake is consumed by this wait; what the event was
  // is kept apart, for the caller to attend to.
  if (woke >= WAIT_OBJECT_0 && woke < WAIT_OBJECT_0 + handles.size())
    return static_cast<int>(woke - WAIT_OBJECT_0);
  if (woke >= WAIT_ABANDONED_0 && woke < WAIT_ABANDONED_0 + handles.size())
    return static_cast<int>(woke - WAIT_ABANDONED_0);
  // A waker, the timeout and a failed wait all end here.
  return -1;
}

int AwaitOutside(std::span<const HANDLE> handles, DWORD timeout_ms) {
  int woke = -1;
  console::AwaitOutside([&](bool input) { woke = SleepUntil(handles, input, timeout_ms); });
  return woke;
}

}  // namespace console::windows
