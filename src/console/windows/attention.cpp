#include "console/windows/attention.h"

#include <vector>

#include "console/platform.h"

namespace console::windows {

namespace {

Attention g_attention;

// Without a console in charge, how long a sleep may last before the caller
// looks again.
constexpr DWORD kBlindSlice = 20;

}  // namespace

void SetAttention(const Attention& attention) { g_attention = attention; }

const Attention& CurrentAttention() { return g_attention; }

int SleepUntil(std::span<const HANDLE> handles, bool input, DWORD timeout_ms) {
  std::vector<HANDLE> all(handles.begin(), handles.end());
  if (g_attention.wake != nullptr) {
    all.push_back(g_attention.wake);
  } else if (timeout_ms > kBlindSlice) {
    timeout_ms = kBlindSlice;
  }
  if (input && g_attention.input != nullptr) all.push_back(g_attention.input);
  if (g_attention.timer != nullptr) all.push_back(g_attention.timer);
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
  return -1;
}

int AwaitOutside(std::span<const HANDLE> handles, DWORD timeout_ms) {
  const int woke = SleepUntil(handles, platform::KeyboardHasRoom(), timeout_ms);
  platform::Attend();
  return woke;
}

}  // namespace console::windows
