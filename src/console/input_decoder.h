// Turns the bytes a terminal sends for key presses into PC keys: UTF-8
// characters to their code page 437 bytes, escape sequences of the common
// terminals and those the terminal's description lists to code 0 and a PC
// scan code, Ctrl+\ to Ctrl+Break. What is no
// key press gives no key: unknown sequences, mouse reports and the strings a
// terminal sends (OSC, DCS, APC, PM, SOS) are dropped whole. A C1 control,
// as a byte or in UTF-8, starts what its 7-bit form starts; CAN and SUB
// cancel a sequence or a string. Pure: it is fed
// bytes and the time they arrived, so split reads and the lone Esc are
// decided the same way every time.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
#include "console/terminal_description.h"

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
  // sequence or string whose bytes keep coming, each within the wait of the
  // one before, goes on however long it takes as a whole.
  // `described`: the keys the terminal's description lists, read before
  // the common forms (with an Esc before one, that key with Alt).
  explicit InputDecoder(std::chrono::milliseconds esc_wait = std::chrono::milliseconds(30),
                        std::vector<DescribedKey> described = {});

  // Bytes as they arrived at `now`. A wait that was over by then is
  // decided first, as Expire(now) would.
  void Feed(std::string_view bytes, TimePoint now);

  // Decides what waits for more bytes and whose time is up: a pending Esc
  // is the Esc key (or, with O, ], P or X after it, that Alt key); a
  // sequence cut short, a skipped one or a string cut short is dropped, and
  // the next byte starts afresh.
  void Expire(TimePoint now);

  // When Expire should next be called, if anything waits for time.
  std::optional<TimePoint> Deadline() const;

  // Takes the next decoded input, in the order typed.
  bool Next(Event& event);
  bool HasEvents() const { return !events_.empty(); }

  // How many input bytes are held undecided: at most kMaxPending.
  std::size_t HeldBytes() const { return pending_.size(); }

  // The longest partial sequence kept; a longer escape sequence is
  // skipped to its end without being stored, and a string's text is never
  // stored.
  static constexpr std::size_t kMaxPending = 32;

 private:
  // Where the decoder is in the input. Outside kKeys nothing is pending;
  // each of the others ends at its own end or when its wait is over.
  enum class State {
    kKeys,       // between keys, or within a key's sequence (in pending_)
    kSkipping,   // within a control sequence too long for any key, up to
                 // its final byte
    kString,     // within a terminal string's text, up to BEL or ST
    kStringEsc,  // an Esc in a string: ST when a backslash follows, else
                 // the string is broken off and the Esc begins a sequence
  };

  void Byte(unsigned char byte);
  void StringByte(unsigned char byte);
  void Resolve(bool timed_out);

  std::chrono::milliseconds esc_wait_;
  std::vector<DescribedKey> described_;
  State state_ = State::kKeys;
  std::string pending_;  // an incomplete escape sequence or UTF-8 character
  TimePoint last_byte_at_{};
  // Within a string: how many bytes of a UTF-8 character are still to come,
  // and its first byte (a 0x9C there is text, not ST).
  int utf8_left_ = 0;
  unsigned char utf8_lead_ = 0;
  std::deque<Event> events_;
};

}  // namespace console
