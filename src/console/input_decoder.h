// Turns the bytes a terminal sends for key presses into PC keys: UTF-8
// characters to their code page 437 bytes, escape sequences of the common
// terminals to code 0 and a PC scan code, Ctrl+\ to Ctrl+Break. Pure: it is
// fed bytes and the time they arrived, so split reads and the lone Esc are
// decided the same way every time.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/keyboard.h"

namespace console {

class InputDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;

  // What one decoded input is: a key, or Ctrl+Break.
  struct Event {
    bool is_break = false;
    Key key;
    bool operator==(const Event&) const = default;
  };

  // `esc_wait`: how long an Esc waits for the rest of a sequence before it
  // counts as the Esc key. Every wait runs from the last byte received: a
  // sequence whose bytes keep coming, each within the wait of the one
  // before, goes on however long it takes as a whole.
  explicit InputDecoder(std::chrono::milliseconds esc_wait = std::chrono::milliseconds(30));

  // Bytes as they arrived at `now`. A wait that was over by then is
  // decided first, as Expire(now) would.
  void Feed(std::string_view bytes, TimePoint now);

  // Decides what waits for more bytes and whose time is up: a pending Esc
  // is the Esc key (or, with O after it, Alt+O); a sequence cut short or a
  // skipped one is dropped, and the next byte starts afresh.
  void Expire(TimePoint now);

  // When Expire should next be called, if anything waits for time.
  std::optional<TimePoint> Deadline() const;

  // Takes the next decoded input, in the order typed.
  bool Next(Event& event);
  bool HasEvents() const { return !events_.empty(); }

  // How many input bytes are held undecided: at most kMaxPending.
  std::size_t HeldBytes() const { return pending_.size(); }

  // The longest partial sequence kept; a longer escape sequence is
  // skipped to its end without being stored.
  static constexpr std::size_t kMaxPending = 32;

 private:
  // Where the decoder is in the input. Outside kKeys nothing is pending;
  // each of the others ends at its own end or when its wait is over.
  enum class State {
    kKeys,       // between keys, or within a key's sequence (in pending_)
    kSkipping,   // within a control sequence too long for any key, up to
                 // its final byte
  };

  void Byte(unsigned char byte);
  void Resolve(bool timed_out);

  std::chrono::milliseconds esc_wait_;
  State state_ = State::kKeys;
  std::string pending_;     // an incomplete escape sequence or UTF-8 character
  TimePoint last_byte_at_{};
  std::deque<Event> events_;
};

}  // namespace console
