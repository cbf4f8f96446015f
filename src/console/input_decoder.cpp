#include "console/input_decoder.h"

#include <array>
#include <cstdint>
#include <vector>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace console {

namespace {

using keys::AltKey;
using keys::CodedKey;
using keys::Extended;
using keys::kAlt;
using keys::kCtrl;
using keys::kDel;
using keys::kDown;
using keys::kEnd;
using keys::kF1;
using keys::kF11;
using keys::kF12;
using keys::kF2;
using keys::kF3;
using keys::kF4;
using keys::kF5;
using keys::kF6;
using keys::kF7;
using keys::kHome;
using keys::kIns;
using keys::kLeft;
using keys::kPgDn;
using keys::kPgUp;
using keys::kRight;
using keys::kShift;
using keys::kUp;
using keys::Named;
using keys::NamedKey;

constexpr unsigned char kBel = 0x07;
constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kCtrlBackslash = 0x1C;     // the terminal's Ctrl+Break
constexpr unsigned char kStringTerminator = 0x9C;  // ST in its one-byte form
// CAN and SUB cancel a sequence or a string they come in.
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kSubstitute = 0x1A;

bool Cancels(unsigned char byte) { return byte == kCancel || byte == kSubstitute; }

// The C1 control at the front of `s`, as a byte (0x80 to 0x9F) or in
// UTF-8 (C2 80 to C2 9F): how many bytes it takes (0: none, or not yet
// known) and the final byte of its 7-bit form (ESC and that byte: '[' for
// CSI, ']' for OSC, 'P' for DCS...).
struct C1 {
  std::size_t length = 0;
  unsigned char final = 0;
};
C1 FrontC1(std::string_view s) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.empty()) return {};
  if (at(0) >= 0x80 && at(0) <= 0x9F) return {1, static_cast<unsigned char>(at(0) - 0x40)};
  if (at(0) == 0xC2 && s.size() >= 2 && at(1) >= 0x80 && at(1) <= 0x9F) {
    return {2, static_cast<unsigned char>(at(1) - 0x40)};
  }
  return {};
}

// Whether `s` begins an escape sequence: ESC, or a C1 control.
bool StartsSequence(std::string_view s) {
  return !s.empty() && (static_cast<unsigned char>(s[0]) == kEsc || FrontC1(s).length > 0);
}

// The xterm modifier parameter (1 = none) as modifier bits.
int Modifiers(int parameter) { return parameter >= 2 && parameter <= 16 ? (parameter - 1) & 7 : 0; }

std::optional<InputDecoder::Event> KeyEvent(Key key) {
  if (key.empty()) return std::nullopt;
  return InputDecoder::Event{false, std::move(key)};
}

// A single byte below 128 that is not Esc.
InputDecoder::Event PlainByte(unsigned char byte) {
  if (byte == kCtrlBackslash) return {true, {}};
  // Return sends CR; LF is Ctrl+J (and Ctrl+Enter), code 10 as on the PC.
  if (byte == '\r') return {false, "\r"};
  if (byte == 127 || byte == 8) return {false, "\b"};
  if (byte == 0) return {false, Extended(3)};  // Ctrl+@ (Ctrl+2) as on the PC
  return {false, Key(1, static_cast<char>(byte))};
}

// The key of CSI n ~ (and rxvt's ^ and $ forms).
Key TildeKey(int n, int modifiers) {
  switch (n) {
    case 1:
    case 7: return NamedKey(kHome, modifiers);
    case 2: return NamedKey(kIns, modifiers);
    case 3: return NamedKey(kDel, modifiers);
    case 4:
    case 8: return NamedKey(kEnd, modifiers);
    case 5: return NamedKey(kPgUp, modifiers);
    case 6: return NamedKey(kPgDn, modifiers);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return NamedKey(static_cast<Named>(kF1 + n - 11), modifiers);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return NamedKey(static_cast<Named>(kF6 + n - 17), modifiers);
    case 23: return NamedKey(kF11, modifiers);
    case 24: return NamedKey(kF12, modifiers);
    // rxvt's Shift+F3 to Shift+F10 (its Shift+F1 and F2 read as F11 and F12).
    case 25:
    case 26: return NamedKey(static_cast<Named>(kF3 + n - 25), modifiers | kShift);
    case 28:
    case 29: return NamedKey(static_cast<Named>(kF5 + n - 28), modifiers | kShift);
    case 31:
    case 32:
    case 33:
    case 34: return NamedKey(static_cast<Named>(kF7 + n - 31), modifiers | kShift);
    default: return {};
  }
}

Key LetterKey(unsigned char final, int modifiers) {
  switch (final) {
    case 'A': return NamedKey(kUp, modifiers);
    case 'B': return NamedKey(kDown, modifiers);
    case 'C': return NamedKey(kRight, modifiers);
    case 'D': return NamedKey(kLeft, modifiers);
    case 'H': return NamedKey(kHome, modifiers);
    case 'F': return NamedKey(kEnd, modifiers);
    case 'P': return NamedKey(kF1, modifiers);
    case 'Q': return NamedKey(kF2, modifiers);
    case 'R': return NamedKey(kF3, modifiers);
    case 'S': return NamedKey(kF4, modifiers);
    default: return {};
  }
}

// Parameters of a control sequence: numbers separated by ';'. False when
// they hold anything else (private markers, sub-parameters).
bool SplitParameters(std::string_view text, std::vector<int>& numbers) {
  numbers.assign(1, -1);
  for (char ch : text) {
    if (ch == ';') {
      numbers.push_back(-1);
    } else if (ch >= '0' && ch <= '9') {
      int& n = numbers.back();
      if (n < 0) n = 0;
      if (n < 100000) n = n * 10 + (ch - '0');
    } else {
      return false;
    }
  }
  return true;
}

int Parameter(const std::vector<int>& numbers, std::size_t i, int fallback) {
  return i < numbers.size() && numbers[i] >= 0 ? numbers[i] : fallback;
}

Key CsiKey(std::string_view parameters, std::string_view intermediates, unsigned char final, int extra) {
  std::vector<int> p;
  if (!intermediates.empty() || !SplitParameters(parameters, p)) return {};
  const int modifiers = Modifiers(Parameter(p, 1, 1)) | extra;
  switch (final) {
    case '~':
      if (Parameter(p, 0, 0) == 27) {
        return CodedKey(Parameter(p, 2, -1), Modifiers(Parameter(p, 1, 1)) | extra);
      }
      return TildeKey(Parameter(p, 0, 0), modifiers);
    case '^': return TildeKey(Parameter(p, 0, 0), kCtrl | extra);
    case '$': return TildeKey(Parameter(p, 0, 0), kShift | extra);
    case '@': return TildeKey(Parameter(p, 0, 0), kCtrl | kShift | extra);
    case 'Z': return Extended(15);
    case 'u': return CodedKey(Parameter(p, 0, -1), modifiers);
    // rxvt's Shift+cursor keys read as the plain ones.
    case 'a': return NamedKey(kUp, extra);
    case 'b': return NamedKey(kDown, extra);
    case 'c': return NamedKey(kRight, extra);
    case 'd': return NamedKey(kLeft, extra);
    default: return LetterKey(final, modifiers);
  }
}

Key Ss3Key(unsigned char final, int modifiers) {
  switch (final) {
    // rxvt's Ctrl+cursor keys.
    case 'a': return NamedKey(kUp, modifiers | kCtrl);
    case 'b': return NamedKey(kDown, modifiers | kCtrl);
    case 'c': return NamedKey(kRight, modifiers | kCtrl);
    case 'd': return NamedKey(kLeft, modifiers | kCtrl);
    // The keypad in application mode.
    case 'M': return "\r";
    case 'X': return "=";
    case 'j': return "*";
    case 'k': return "+";
    case 'l': return ",";
    case 'm': return "-";
    case 'n': return ".";
    case 'o': return "/";
    default:
      if (final >= 'p' && final <= 'y') return Key(1, static_cast<char>('0' + final - 'p'));
      return LetterKey(final, modifiers);
  }
}

// How much of the pending bytes makes one input, and what it is; or that
// they begin a terminal string, whose text follows the consumed bytes.
struct Parsed {
  bool need_more = false;
  std::size_t consumed = 0;
  std::optional<InputDecoder::Event> event;
  bool opens_string = false;
};

Parsed NeedMore() { return {true, 0, std::nullopt}; }
Parsed Done(std::size_t consumed, std::optional<InputDecoder::Event> event = std::nullopt) {
  return {false, consumed, std::move(event)};
}
Parsed StartsString(std::size_t consumed) { return {false, consumed, std::nullopt, true}; }

bool InRange(unsigned char ch, unsigned char low, unsigned char high) { return ch >= low && ch <= high; }

// s[start] follows "ESC [" (and an extra Esc for Alt when `extra` has kAlt).
Parsed ParseCsi(std::string_view s, std::size_t start, int extra, bool timed_out) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // The Linux console's F1-F5: ESC [ [ A to E.
  if (s.size() > start && at(start) == '[') {
    if (s.size() == start + 1) return timed_out ? Done(s.size()) : NeedMore();
    const unsigned char ch = at(start + 1);
    if (InRange(ch, 'A', 'E'))
      return Done(start + 2, KeyEvent(NamedKey(static_cast<Named>(kF1 + ch - 'A'), extra)));
    return Done(InRange(ch, 0x40, 0x7E) ? start + 2 : start + 1);
  }
  // The old mouse report, ESC [ M and three raw bytes (button, column and
  // row, each plus 32): dropped whole, so that none of the three is a key.
  if (s.size() > start && at(start) == 'M') {
    constexpr std::size_t kReport = 4;
    if (s.size() < start + kReport) return timed_out ? Done(s.size()) : NeedMore();
    return Done(start + kReport);
  }
  std::size_t i = start;
  while (i < s.size() && InRange(at(i), 0x30, 0x3F)) ++i;
  const std::size_t parameters_end = i;
  // rxvt's Shift forms end in '$', which is otherwise an intermediate byte.
  if (i < s.size() && at(i) == '$' && parameters_end > start) {
    return Done(i + 1, KeyEvent(CsiKey(s.substr(start, parameters_end - start), {}, '$', extra)));
  }
  while (i < s.size() && InRange(at(i), 0x20, 0x2F)) ++i;
  if (i == s.size()) return timed_out ? Done(s.size()) : NeedMore();
  const unsigned char final = at(i);
  if (!InRange(final, 0x40, 0x7E)) return Done(i);  // broken off: drop what came
  return Done(i + 1, KeyEvent(CsiKey(s.substr(start, parameters_end - start),
                                     s.substr(parameters_end, i - parameters_end), final, extra)));
}

// s[start] follows "ESC O" (or SS3 as a C1 control, when `c1`).
Parsed ParseSs3(std::string_view s, std::size_t start, int extra, bool timed_out, bool c1 = false) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  std::size_t i = start;
  while (i < s.size() && (InRange(at(i), '0', '9') || at(i) == ';')) ++i;
  if (i == s.size()) {
    if (!timed_out) return NeedMore();
    // Nothing came after ESC O: that was Alt+O.
    if (i == start && extra == 0 && !c1) return Done(i, KeyEvent(AltKey('O')));
    return Done(i);
  }
  const unsigned char final = at(i);
  if (!InRange(final, 0x40, 0x7E)) return Done(i);
  std::vector<int> p;
  SplitParameters(s.substr(start, i - start), p);
  const int modifiers = Modifiers(p.back() < 0 ? 1 : p.back()) | extra;
  return Done(i + 1, KeyEvent(Ss3Key(final, modifiers)));
}

Parsed ParseUtf8(std::string_view s, bool timed_out) {
  const Utf8Step step = FrontCharacter(s);
  switch (step.kind) {
    case Utf8Step::Kind::kNeedMore: return timed_out ? Done(s.size()) : NeedMore();
    case Utf8Step::Kind::kInvalid: return Done(step.length);  // the byte that broke it is read afresh
    case Utf8Step::Kind::kDone: break;
  }
  const int byte = ByteOfCharacter(step.character);
  if (byte < 0) return Done(step.length);
  return Done(step.length, KeyEvent(Key(1, static_cast<char>(byte))));
}

// The second byte of the introducers of terminal strings: OSC (ESC ]), DCS
// (ESC P), APC (ESC _), PM (ESC ^) and SOS (ESC X).
bool IsStringIntroducer(unsigned char second) {
  return second == ']' || second == 'P' || second == '_' || second == '^' || second == 'X';
}

// s[0] is Esc. The keys the terminal's description lists, before the
// common forms: the longest whose string the bytes begin with, or with an
// Esc before it that key with Alt; more is needed while the bytes may
// still become one.
std::optional<Parsed> ParseDescribed(std::string_view s, bool timed_out,
                                     const std::vector<DescribedKey>& described) {
  const DescribedKey* found = nullptr;
  std::size_t found_length = 0;
  bool could_become = false;
  for (const DescribedKey& key : described) {
    for (const std::size_t alt : {std::size_t{0}, std::size_t{1}}) {
      if (alt == 1 && (s.size() < 2 || static_cast<unsigned char>(s[1]) != kEsc)) continue;
      const std::string_view rest = s.substr(alt);
      if (rest.size() >= key.bytes.size()) {
        if (rest.substr(0, key.bytes.size()) == key.bytes && alt + key.bytes.size() > found_length) {
          found = &key;
          found_length = alt + key.bytes.size();
        }
      } else if (!timed_out && std::string_view(key.bytes).substr(0, rest.size()) == rest) {
        could_become = true;
      }
    }
  }
  if (could_become) return NeedMore();
  if (found == nullptr) return std::nullopt;
  const int alt = found_length > found->bytes.size() ? kAlt : 0;
  return Done(found_length, KeyEvent(NamedKey(found->key, found->modifiers | alt)));
}

// A C1 control starts what its 7-bit form starts: a sequence (CSI, SS3)
// or a terminal string (OSC, DCS, SOS, PM, APC), which never stands for an
// Alt key. The other C1 controls, ST alone among them, are no keys.
Parsed ParseC1(std::string_view s, const C1& c1, bool timed_out) {
  switch (c1.final) {
    case '[': return ParseCsi(s, c1.length, 0, timed_out);
    case 'O': return ParseSs3(s, c1.length, 0, timed_out, /*c1=*/true);
    default: return IsStringIntroducer(c1.final) ? StartsString(c1.length) : Done(c1.length);
  }
}

Parsed Parse(std::string_view s, bool timed_out, const std::vector<DescribedKey>& described) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char first = at(0);
  if (first >= 0x80) {
    if (const C1 c1 = FrontC1(s); c1.length > 0) return ParseC1(s, c1, timed_out);
    return ParseUtf8(s, timed_out);
  }
  if (first != kEsc) return Done(1, PlainByte(first));
  if (s.size() == 1) return timed_out ? Done(1, KeyEvent("\x1b")) : NeedMore();
  if (const std::optional<Parsed> key = ParseDescribed(s, timed_out, described)) return *key;
  const unsigned char second = at(1);
  if (second == '[') return ParseCsi(s, 2, 0, timed_out);
  if (second == 'O') return ParseSs3(s, 2, 0, timed_out);
  if (second == kEsc) {
    // ESC ESC is one Esc, unless a sequence follows: then it is that key
    // with Alt.
    if (s.size() == 2) return timed_out ? Done(2, KeyEvent("\x1b")) : NeedMore();
    if (at(2) == '[') return ParseCsi(s, 3, kAlt, timed_out);
    if (at(2) == 'O') return ParseSs3(s, 3, kAlt, timed_out);
    return Done(2, KeyEvent("\x1b"));
  }
  // A string's introducer is also what a terminal that sends Alt as an Esc
  // prefix sends for Alt+], Alt+P, Alt+X (and Alt+_, Alt+^, which are no
  // PC keys). A terminal sends a string whole, so its text comes at once:
  // nothing within the Esc wait makes it the Alt key (as ESC O is Alt+O),
  // anything makes it a string.
  if (IsStringIntroducer(second)) {
    if (s.size() == 2) return timed_out ? Done(2, KeyEvent(AltKey(second))) : NeedMore();
    return StartsString(2);
  }
  if (InRange(second, 0x20, 0x7E)) return Done(2, KeyEvent(AltKey(second)));
  if (second == 127 || second == 8) return Done(2, KeyEvent(Extended(14)));  // Alt+Backspace
  if (second == '\r') return Done(2, KeyEvent(Extended(28)));                // Alt+Enter
  if (second == '\t') return Done(2, KeyEvent(Extended(165)));               // Alt+Tab
  // Esc followed by something that is no sequence: the Esc key, and the
  // next byte on its own.
  return Done(1, KeyEvent("\x1b"));
}

}  // namespace

InputDecoder::InputDecoder(std::chrono::milliseconds esc_wait, std::vector<DescribedKey> described)
    : esc_wait_(esc_wait), described_(std::move(described)) {}

void InputDecoder::Feed(std::string_view bytes, TimePoint now) {
  // What was due before these bytes came is decided without them.
  Expire(now);
  if (bytes.empty()) return;
  last_byte_at_ = now;
  for (char ch : bytes) Byte(static_cast<unsigned char>(ch));
}

void InputDecoder::Byte(unsigned char byte) {
  switch (state_) {
    case State::kKeys:
      // CAN or SUB within a sequence cancels it, and is itself no key.
      if (Cancels(byte) && StartsSequence(pending_)) {
        pending_.clear();
        return;
      }
      break;
    case State::kSkipping:
      if (InRange(byte, 0x20, 0x3F)) return;  // parameters and intermediates
      state_ = State::kKeys;
      if (InRange(byte, 0x40, 0x7E) || Cancels(byte)) return;  // the end of the skipped sequence
      break;
    case State::kString: StringByte(byte); return;
    case State::kStringEsc:
      state_ = State::kKeys;
      if (byte == '\\' || Cancels(byte)) return;  // ST, or the string cancelled
      // Any other sequence breaks the string off and counts as itself.
      pending_ += static_cast<char>(kEsc);
      break;
  }
  pending_ += static_cast<char>(byte);
  Resolve(false);
}

void InputDecoder::StringByte(unsigned char byte) {
  if (byte == kBel || Cancels(byte)) {
    state_ = State::kKeys;
  } else if (byte == kEsc) {
    state_ = State::kStringEsc;
  } else if (byte == kCtrlBackslash) {
    events_.push_back({true, {}});  // the break, wherever it is typed
  } else if (byte == kStringTerminator && (utf8_left_ == 0 || utf8_lead_ == 0xC2)) {
    // ST, alone or as the UTF-8 character U+009C; as the continuation of
    // another character (as in U+00DC) it is text.
    state_ = State::kKeys;
  } else if (InRange(byte, 0xC2, 0xF4)) {
    utf8_lead_ = byte;
    utf8_left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
  } else if (InRange(byte, 0x80, 0xBF) && utf8_left_ > 0) {
    --utf8_left_;
    utf8_lead_ = 0;
  } else {
    utf8_left_ = 0;
  }
}

void InputDecoder::Resolve(bool timed_out) {
  while (!pending_.empty()) {
    Parsed parsed = Parse(pending_, timed_out, described_);
    if (parsed.need_more) {
      if (pending_.size() > kMaxPending) {
        // Far longer than any key's sequence: skip the rest of it.
        pending_.clear();
        state_ = State::kSkipping;
      }
      return;
    }
    if (parsed.event) events_.push_back(std::move(*parsed.event));
    pending_.erase(0, parsed.consumed);
    if (parsed.opens_string) {
      state_ = State::kString;
      utf8_left_ = 0;
      utf8_lead_ = 0;
      std::string text;
      text.swap(pending_);
      for (char ch : text) Byte(static_cast<unsigned char>(ch));
      return;
    }
  }
}

void InputDecoder::Expire(TimePoint now) {
  const auto deadline = Deadline();
  if (!deadline || now < *deadline) return;
  if (state_ == State::kKeys) {
    Resolve(true);
  } else {
    state_ = State::kKeys;  // a skipped sequence or a string cut short: dropped
  }
}

std::optional<InputDecoder::TimePoint> InputDecoder::Deadline() const {
  if (state_ == State::kKeys && !StartsSequence(pending_)) return std::nullopt;
  return last_byte_at_ + esc_wait_;
}

bool InputDecoder::Next(Event& event) {
  if (events_.empty()) return false;
  event = std::move(events_.front());
  events_.pop_front();
  return true;
}

}  // namespace console
