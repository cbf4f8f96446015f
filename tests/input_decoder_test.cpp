#include "console/input_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace console {
// Failures show a key as its bytes in hexadecimal, a break as "break".
void PrintTo(const InputDecoder::Event& event, std::ostream* os) {
  if (event.is_break) {
    *os << "break";
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  *os << '{';
  for (std::size_t i = 0; i < event.key.size(); ++i) {
    const auto byte = static_cast<unsigned char>(event.key[i]);
    *os << (i == 0 ? "" : " ") << kHex[byte >> 4] << kHex[byte & 15];
  }
  *os << '}';
}
}  // namespace console

using console::InputDecoder;
using console::Key;
using namespace std::chrono_literals;

namespace {

using Event = InputDecoder::Event;
const InputDecoder::TimePoint kStart{};

Event K(Key key) { return {false, std::move(key)}; }
Event Ext(int scan) { return K(Key{'\0', static_cast<char>(scan)}); }
const Event kBreak{true, {}};

std::string Shown(const std::vector<Event>& events) {
  std::ostringstream os;
  for (const Event& event : events) console::PrintTo(event, &os);
  return os.str();
}

std::vector<Event> Drain(InputDecoder& decoder) {
  std::vector<Event> events;
  Event e;
  while (decoder.Next(e)) events.push_back(e);
  return events;
}

// Fed all at once, then given time for anything pending to be decided.
std::vector<Event> DecodeWhole(const std::string& bytes) {
  InputDecoder decoder;
  decoder.Feed(bytes, kStart);
  decoder.Expire(kStart + 1s);
  return Drain(decoder);
}

// Fed one byte at a time, 1 ms apart, which is well inside the Esc wait.
std::vector<Event> DecodeBytewise(const std::string& bytes) {
  InputDecoder decoder;
  auto now = kStart;
  for (char ch : bytes) {
    decoder.Expire(now);
    decoder.Feed(std::string(1, ch), now);
    now += 1ms;
  }
  decoder.Expire(now + 1s);
  return Drain(decoder);
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<Event> expected;
};

std::string Esc(const std::string& rest) { return "\x1b" + rest; }

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Ordinary keys and control bytes.
      {"letters", "aZ1 ~", {K("a"), K("Z"), K("1"), K(" "), K("~")}},
      // Return sends CR; LF is Ctrl+J, code 10 as on the PC.
      {"enter and ctrl j", "\r\n", {K("\r"), K("\n")}},
      {"backspace both ways", std::string("\x7f\x08"), {K("\b"), K("\b")}},
      {"tab", "\t", {K("\t")}},
      {"ctrl c is a key", "\x03", {K("\x03")}},
      {"ctrl backslash is the break",
       "a\x1c"
       "b",
       {K("a"), kBreak, K("b")}},
      {"nul", std::string(1, '\0'), {Ext(3)}},
      // UTF-8 to code page 437.
      {"pound sign", "\xc2\xa3", {K("\x9c")}},
      {"e acute and box drawing", "\xc3\xa9\xe2\x94\x80", {K("\x82"), K("\xc4")}},
      {"no cp437 byte is dropped",
       "\xe2\x82\xac"
       "x",
       {K("x")}},  // euro sign
      {"invalid utf-8 dropped",
       "\xff\x80"
       "a\xc3"
       "b",
       {K("a"), K("b")}},
      {"overlong and surrogate dropped",
       "\xc0\xaf\xed\xa0\x80"
       "c",
       {K("c")}},
      {"truncated utf-8 at the end dropped", "\xe2\x94", {}},
      // Esc.
      {"lone esc after its wait", "\x1b", {K("\x1b")}},
      {"esc esc is one esc", "\x1b\x1b", {K("\x1b")}},
      {"esc esc then a letter", "\x1b\x1bq", {K("\x1b"), K("q")}},
      {"alt enter", "\x1b\r", {Ext(28)}},
      {"esc then ctrl backslash", "\x1b\x1c", {K("\x1b"), kBreak}},
      // Alt+letter, digits and punctuation.
      {"alt letters", Esc("q") + Esc("M") + Esc("a") + Esc("z"), {Ext(16), Ext(50), Ext(30), Ext(44)}},
      {"alt digits", Esc("1") + Esc("0") + Esc("-") + Esc("="), {Ext(120), Ext(129), Ext(130), Ext(131)}},
      {"alt unknown dropped", Esc("!") + "x", {K("x")}},
      {"alt o after its wait", Esc("O"), {Ext(24)}},
      // Cursor keys: xterm CSI, SS3, with modifiers.
      {"arrows csi", Esc("[A") + Esc("[B") + Esc("[C") + Esc("[D"), {Ext(72), Ext(80), Ext(77), Ext(75)}},
      {"arrows ss3", Esc("OA") + Esc("OD") + Esc("OH") + Esc("OF"), {Ext(72), Ext(75), Ext(71), Ext(79)}},
      {"home end csi", Esc("[H") + Esc("[F"), {Ext(71), Ext(79)}},
      {"shift arrow as plain", Esc("[1;2A"), {Ext(72)}},
      {"ctrl arrows",
       Esc("[1;5A") + Esc("[1;5B") + Esc("[1;5C") + Esc("[1;5D"),
       {Ext(141), Ext(145), Ext(116), Ext(115)}},
      {"alt arrows",
       Esc("[1;3A") + Esc("[1;3D") + Esc("[1;3H") + Esc("[1;3F"),
       {Ext(152), Ext(155), Ext(151), Ext(159)}},
      {"alt wins over ctrl", Esc("[1;7C") + Esc("[1;8C"), {Ext(157), Ext(157)}},
      {"ctrl wins over shift", Esc("[1;6D"), {Ext(115)}},
      // CSI n ~.
      {"tilde keys",
       Esc("[1~") + Esc("[2~") + Esc("[3~") + Esc("[4~") + Esc("[5~") + Esc("[6~") + Esc("[7~") + Esc("[8~"),
       {Ext(71), Ext(82), Ext(83), Ext(79), Ext(73), Ext(81), Ext(71), Ext(79)}},
      {"ctrl tilde keys",
       Esc("[2;5~") + Esc("[3;5~") + Esc("[5;5~") + Esc("[6;5~"),
       {Ext(146), Ext(147), Ext(132), Ext(118)}},
      {"alt tilde keys",
       Esc("[2;3~") + Esc("[3;3~") + Esc("[5;3~") + Esc("[6;3~"),
       {Ext(162), Ext(163), Ext(153), Ext(161)}},
      {"function keys",
       Esc("[11~") + Esc("[15~") + Esc("[17~") + Esc("[21~") + Esc("[23~") + Esc("[24~"),
       {Ext(59), Ext(63), Ext(64), Ext(68), Ext(133), Ext(134)}},
      {"every function key by csi tilde",
       Esc("[11~") + Esc("[12~") + Esc("[13~") + Esc("[14~") + Esc("[15~") + Esc("[17~") + Esc("[18~") +
           Esc("[19~") + Esc("[20~") + Esc("[21~") + Esc("[23~") + Esc("[24~"),
       {Ext(59), Ext(60), Ext(61), Ext(62), Ext(63), Ext(64), Ext(65), Ext(66), Ext(67), Ext(68), Ext(133),
        Ext(134)}},
      {"f7 and f8 with shift, ctrl and alt",
       Esc("[18;2~") + Esc("[18;5~") + Esc("[18;3~") + Esc("[19;2~") + Esc("[19;5~") + Esc("[19;3~"),
       {Ext(90), Ext(100), Ext(110), Ext(91), Ext(101), Ext(111)}},
      {"keypad digits in application mode",
       Esc("Op") + Esc("Oq") + Esc("Or") + Esc("Os") + Esc("Ot") + Esc("Ou") + Esc("Ov") + Esc("Ow") +
           Esc("Ox") + Esc("Oy"),
       {K("0"), K("1"), K("2"), K("3"), K("4"), K("5"), K("6"), K("7"), K("8"), K("9")}},
      {"keypad operators in application mode",
       Esc("Oj") + Esc("Ok") + Esc("Ol") + Esc("Om") + Esc("On") + Esc("Oo") + Esc("OM") + Esc("OX"),
       {K("*"), K("+"), K(","), K("-"), K("."), K("/"), K("\r"), K("=")}},
      {"f1-f4 ss3 and csi",
       Esc("OP") + Esc("OQ") + Esc("OR") + Esc("OS") + Esc("[1;2P") + Esc("[1;5S"),
       {Ext(59), Ext(60), Ext(61), Ext(62), Ext(84), Ext(97)}},
      {"modified function keys",
       Esc("[15;2~") + Esc("[21;5~") + Esc("[17;3~") + Esc("[23;2~") + Esc("[24;5~") + Esc("[23;3~"),
       {Ext(88), Ext(103), Ext(109), Ext(135), Ext(138), Ext(139)}},
      {"shift tab", Esc("[Z"), {Ext(15)}},
      {"ctrl tab by modifyOtherKeys and csi u", Esc("[27;5;9~") + Esc("[9;5u"), {Ext(148), Ext(148)}},
      {"ctrl 2, 6 and - by modifyOtherKeys and csi u, as their shifted keys",
       Esc("[27;5;50~") + Esc("[50;5u") + Esc("[27;5;54~") + Esc("[54;5u") + Esc("[27;5;45~") +
           Esc("[45;5u") + Esc("[27;6;64~") + Esc("[27;6;94~") + Esc("[27;6;95~") + Esc("[27;5;51~"),
       {Ext(3), Ext(3), K("\x1e"), K("\x1e"), K("\x1f"), K("\x1f"), Ext(3), K("\x1e"), K("\x1f")}},
      // Linux console and rxvt.
      {"linux console f1-f5", Esc("[[A") + Esc("[[E"), {Ext(59), Ext(63)}},
      {"rxvt ctrl and shift forms",
       Esc("[5^") + Esc("[3^") + Esc("[2$") + Esc("[11^"),
       {Ext(132), Ext(147), Ext(82), Ext(94)}},
      {"rxvt shift arrows", Esc("[a") + Esc("[d"), {Ext(72), Ext(75)}},
      {"rxvt ctrl arrows", Esc("Oa") + Esc("Oc"), {Ext(141), Ext(116)}},
      {"esc esc sequence is alt", Esc("\x1b[A") + Esc("\x1bOD"), {Ext(152), Ext(155)}},
      // Dropped whole.
      {"unknown csi dropped whole",
       Esc("[200~") + Esc("[?1;2c") + Esc("[1;2;3X") + Esc("[>0q") + "k",
       {K("k")}},
      {"csi with intermediates dropped", Esc("[1 q") + "k", {K("k")}},
      {"focus and mouse reports dropped", Esc("[I") + Esc("[O") + Esc("[<0;10;5M") + "k", {K("k")}},
      {"unknown ss3 dropped", Esc("Oz") + "k", {K("k")}},
      {"truncated csi dropped", Esc("[1;5"), {}},
      {"csi broken by a control byte", Esc("[1;\r") + "k", {K("\r"), K("k")}},
      {"over-long csi broken by a control byte", Esc("[") + std::string(40, '1') + "\r3", {K("\r"), K("3")}},
      {"x10 mouse report dropped whole", Esc("[M") + " 1!" + Esc("[M") + "\xe0\xff\x9c" + "k", {K("k")}},
      {"x10 mouse report cut short dropped", Esc("[M 1"), {}},
      // Too long for any key: skipped through its parameters and
      // intermediates to its final byte (any of 0x40 to 0x7E); a control
      // byte or an Esc breaks it off and counts.
      {"over-long csi with intermediates ends at its final",
       Esc("[") + std::string(40, '1') + " !/q" + "k" + Esc("[") + std::string(40, ' ') + "@m",
       {K("k"), K("m")}},
      {"over-long csi ends at @ and at ~",
       Esc("[") + std::string(40, ';') + "@k" + Esc("[") + std::string(40, '9') + "~m",
       {K("k"), K("m")}},
      {"over-long csi broken off by a sequence",
       Esc("[") + std::string(40, '1') + Esc("[A") + "k",
       {Ext(72), K("k")}},
      {"over-long ss3, c1 csi and alt csi skipped",
       Esc("O") + std::string(40, '1') + "Pk" + "\x9b" + std::string(40, '2') + "~m" + Esc("\x1b[") +
           std::string(40, '3') + "Aq",
       {K("k"), K("m"), K("q")}},
      // Terminal strings (each kind with each ending is in its own test).
      {"colour reply", Esc("]11;rgb:0000/0000/0000") + Esc("\\") + "k", {K("k")}},
      {"setting reply", Esc("P1$r0;1m") + Esc("\\") + Esc("P>|term(1.0)") + Esc("\\") + "k", {K("k")}},
      {"title with utf-8 text", Esc("]2;M\xc3\x9cNCHEN \xc5\x9c") + "\a" + "k", {K("k")}},
      {"empty strings", Esc("]\a") + Esc("P") + Esc("\\") + "k", {K("k")}},
      {"string broken off by a key's sequence", Esc("]2;abc") + Esc("[A") + "k", {Ext(72), K("k")}},
      {"ctrl backslash in a string is the break",
       Esc("]2;a\x1c"
           "b\a") +
           "k",
       {kBreak, K("k")}},
      // A byte 0x9C that continues a UTF-8 character of any length is text;
      // after a character is complete or broken off (or alone), it is ST.
      {"0x9c continuing characters of two, three and four bytes is text",
       Esc("]2;\xd0\x9c 1\xe2\x80\x9c 2\xe2\x9c\x9c 3\xf0\x9f\x98\x9c 4\a") + "k",
       {K("k")}},
      {"0x9c after a character broken off ends the string",
       Esc("]2;\xe2\x80") + "x\x9c" + "k" + Esc("]2;\xf0\x9f") + "\xc3\x9c\x9c" + "m",
       {K("k"), K("m")}},
      {"a string ended within a character leaves the next string's st an end",
       Esc("]2;\xe2\a") + Esc("]2;\x9c") + "k" + Esc("P\xf0\x9f\x18") + "\x9d\x9c" + "m",
       {K("k"), K("m")}},
      {"string cut short dropped", Esc("]2;title 123"), {}},
      {"string cut short at its esc dropped", Esc("]2;title 123\x1b"), {}},
      // Esc and a string's introducer with nothing after it: the Alt key.
      {"alt ] after its wait", Esc("]"), {Ext(27)}},
      {"alt p after its wait", Esc("P"), {Ext(25)}},
      {"alt x after its wait", Esc("X"), {Ext(45)}},
      {"esc _ after its wait is no key", Esc("_"), {}},
      {"esc ^ after its wait is no key", Esc("^"), {}},
      // C1 controls, as bytes and in UTF-8, start what their 7-bit forms
      // start.
      {"c1 csi as a byte",
       "\x9b"
       "31~"
       "\x9b"
       "A",
       {Ext(90), Ext(72)}},
      {"c1 csi in utf-8",
       "\xc2\x9b"
       "21~"
       "\xc2\x9b"
       "1;5D",
       {Ext(68), Ext(115)}},
      {"c1 ss3", "\x8fP\xc2\x8fq", {Ext(59), K("1")}},
      {"c1 strings give no keys",
       "\x9d"
       "2;title 12\a"
       "\xc2\x90"
       "1$r0m\x9c"
       "\x98"
       "sos 3\x9c"
       "\xc2\x9e"
       "pm 4\xc2\x9c"
       "\x9f"
       "apc 5\x1b\\"
       "k",
       {K("k")}},
      {"other c1 controls are no keys",
       "\x84\x85\x8e\x9c\xc2\x85\xc2\x9c"
       "k",
       {K("k")}},
      {"c1 introducers alone after their wait are no keys", "\x9b", {}},
      {"c1 ss3 alone is no alt o", "\xc2\x8f", {}},
      // CAN and SUB cancel a sequence or a string; the key after them counts.
      {"csi cancelled", Esc("[1;5\x18") + "k" + Esc("[2\x1a") + "m", {K("k"), K("m")}},
      {"esc cancelled", Esc("\x18") + "k", {K("k")}},
      {"c1 csi cancelled",
       "\x9b"
       "1\x1a"
       "k",
       {K("k")}},
      {"over-long csi cancelled", Esc("[") + std::string(40, '1') + "\x18" + "3", {K("3")}},
      {"string cancelled", Esc("]2;title\x18") + "k" + Esc("P1$r\x1a") + "m", {K("k"), K("m")}},
      {"string cancelled at its esc", Esc("]2;title\x1b\x18") + "k", {K("k")}},
      {"can and sub alone are keys", "\x18\x1a", {K("\x18"), K("\x1a")}},
  };
  return cases;
}

TEST(InputDecoder, DecodesTheTableWholeAndByteByByte) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeWhole(c.bytes), c.expected);
    EXPECT_EQ(DecodeBytewise(c.bytes), c.expected);
  }
}

// Every kind of terminal string, ended each way, gives no key; the keys
// before and after it count. The text holds digits and letters that would
// be keys and a byte 0x9C inside a UTF-8 character (U+00DC), which is no
// ending.
TEST(InputDecoder, TerminalStringsGiveNoKeys) {
  const std::string introducers[] = {"]", "P", "_", "^", "X"};
  const std::string endings[] = {"\a", Esc("\\"), "\x9c", "\xc2\x9c"};
  for (const std::string& introducer : introducers) {
    for (const std::string& ending : endings) {
      const std::string bytes = "a" + Esc(introducer) + "2;" + "x\xc3\x9cy 123" + ending + "b";
      SCOPED_TRACE(testing::PrintToString(bytes));
      const std::vector<Event> expected = {K("a"), K("b")};
      EXPECT_EQ(DecodeWhole(bytes), expected);
      EXPECT_EQ(DecodeBytewise(bytes), expected);
    }
  }
}

TEST(InputDecoder, LoneEscWaitsForItsTimeThenCounts) {
  InputDecoder decoder(30ms);
  decoder.Feed("\x1b", kStart);
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_EQ(*decoder.Deadline(), kStart + 30ms);
  decoder.Expire(kStart + 29ms);
  EXPECT_TRUE(Drain(decoder).empty());
  decoder.Expire(kStart + 30ms);
  EXPECT_EQ(Drain(decoder), std::vector<Event>{K("\x1b")});
  EXPECT_FALSE(decoder.Deadline().has_value());
}

TEST(InputDecoder, SequenceSplitAcrossReadsWithinTheWaitIsOneKey) {
  InputDecoder decoder(100ms);
  decoder.Feed("\x1b", kStart);
  decoder.Expire(kStart + 60ms);
  decoder.Feed("[1;5", kStart + 60ms);
  decoder.Expire(kStart + 90ms);
  decoder.Feed("C", kStart + 90ms);
  EXPECT_EQ(Drain(decoder), std::vector<Event>{Ext(116)});
  // Esc then a letter after the wait: the Esc key, then the letter.
  decoder.Feed("\x1b", kStart + 200ms);
  decoder.Expire(kStart + 300ms);
  decoder.Feed("q", kStart + 300ms);
  EXPECT_EQ(Drain(decoder), (std::vector<Event>{K("\x1b"), K("q")}));
}

TEST(InputDecoder, OverLongSequenceIsSkippedWithoutGrowingTheBuffer) {
  InputDecoder decoder;
  std::string flood = "\x1b[";
  flood += std::string(100000, '1');
  flood += "~x";
  decoder.Feed(flood, kStart);
  EXPECT_EQ(Drain(decoder), std::vector<Event>{K("x")});
  EXPECT_FALSE(decoder.Deadline().has_value());
}

// A control sequence too long for any key and never finished: skipped for
// as long as its bytes keep coming, each within the wait of the one before;
// once the wait after its last byte is over, the next keys count.
TEST(InputDecoder, UnfinishedOverLongSequenceEndsAtItsWait) {
  const std::string parameters = [] {
    std::string p;
    for (int i = 0; i < 20; ++i) p += "1;";
    return p;
  }();
  InputDecoder decoder(30ms);
  decoder.Feed("\x1b[" + parameters, kStart);
  decoder.Expire(kStart + 25ms);
  decoder.Feed(parameters, kStart + 25ms);
  EXPECT_LE(decoder.HeldBytes(), InputDecoder::kMaxPending);
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_EQ(*decoder.Deadline(), kStart + 55ms);
  decoder.Expire(kStart + 50ms);
  decoder.Feed("3;", kStart + 50ms);  // still the same sequence
  decoder.Expire(kStart + 79ms);
  EXPECT_TRUE(Drain(decoder).empty());
  decoder.Expire(kStart + 80ms);
  EXPECT_FALSE(decoder.Deadline().has_value());
  decoder.Feed("3q", kStart + 200ms);
  EXPECT_EQ(Drain(decoder), (std::vector<Event>{K("3"), K("q")}));

  // Keys that come after the wait count even when nobody asked for the
  // time-out in between.
  decoder.Feed("\x1b[" + parameters + parameters, kStart + 1s);
  decoder.Feed("3q", kStart + 1s + 31ms);
  EXPECT_EQ(Drain(decoder), (std::vector<Event>{K("3"), K("q")}));

  // Its final byte ends it at once.
  decoder.Feed("\x1b[" + parameters, kStart + 2s);
  decoder.Feed(parameters + "~3q", kStart + 2s + 10ms);
  EXPECT_EQ(Drain(decoder), (std::vector<Event>{K("3"), K("q")}));
  EXPECT_FALSE(decoder.Deadline().has_value());
}

// A terminal string in several reads, each within the wait of the one
// before, is one string however long it takes as a whole; one cut short is
// dropped once the wait after its last byte is over.
TEST(InputDecoder, TerminalStringAcrossReadsAndCutShort) {
  InputDecoder decoder(30ms);
  decoder.Feed("\x1b]11;rgb:", kStart);
  decoder.Expire(kStart + 20ms);
  decoder.Feed("0000/0000", kStart + 20ms);
  decoder.Expire(kStart + 40ms);
  decoder.Feed("/0000\x1b", kStart + 40ms);
  decoder.Expire(kStart + 60ms);
  decoder.Feed("\\3", kStart + 60ms);
  EXPECT_EQ(Drain(decoder), std::vector<Event>{K("3")});
  EXPECT_FALSE(decoder.Deadline().has_value());

  decoder.Feed("\x1bP1$r0;1", kStart + 1s);
  ASSERT_TRUE(decoder.Deadline().has_value());
  EXPECT_EQ(*decoder.Deadline(), kStart + 1s + 30ms);
  decoder.Expire(kStart + 1s + 29ms);
  decoder.Feed("3q", kStart + 1s + 29ms);  // still the string's text
  decoder.Expire(kStart + 1s + 59ms);
  EXPECT_TRUE(Drain(decoder).empty());
  decoder.Expire(kStart + 1s + 60ms);
  EXPECT_FALSE(decoder.Deadline().has_value());
  decoder.Feed("3q", kStart + 2s);
  EXPECT_EQ(Drain(decoder), (std::vector<Event>{K("3"), K("q")}));
}

// Esc and a string's introducer are the Alt key when nothing follows within
// the wait, and a string when the rest comes at once.
TEST(InputDecoder, StringIntroducerAloneIsTheAltKey) {
  InputDecoder decoder(30ms);
  decoder.Feed("\x1b]", kStart);
  decoder.Expire(kStart + 30ms);
  decoder.Feed("1", kStart + 100ms);
  EXPECT_EQ(Drain(decoder), (std::vector<Event>{Ext(27), K("1")}));
  // Also when the next key is read without the wait being asked for first.
  decoder.Feed("\x1bP", kStart + 1s);
  decoder.Feed("1", kStart + 1s + 30ms);
  EXPECT_EQ(Drain(decoder), (std::vector<Event>{Ext(25), K("1")}));
  // Within the wait, the same bytes begin a string.
  decoder.Feed("\x1b]", kStart + 2s);
  decoder.Feed("1", kStart + 2s + 29ms);
  decoder.Expire(kStart + 3s);
  EXPECT_TRUE(Drain(decoder).empty());
}

// However long a string (or a sequence) is, the decoder holds no more than
// a short sequence's worth of it.
TEST(InputDecoder, EndlessInputHoldsBoundedBytes) {
  InputDecoder decoder(30ms);
  const std::string introducers[] = {"\x1b]", "\x1bP", "\x1b_", "\x1b^", "\x1bX", "\x1b["};
  auto now = kStart;
  for (const std::string& introducer : introducers) {
    decoder.Feed(introducer, now);
    std::size_t most = 0;
    const std::string chunk(4096, introducer == "\x1b[" ? '1' : 'x');
    for (int i = 0; i < 256; ++i) {  // 1 MiB, a read every millisecond
      now += 1ms;
      decoder.Feed(chunk, now);
      most = std::max(most, decoder.HeldBytes());
    }
    EXPECT_LE(most, InputDecoder::kMaxPending);
    EXPECT_TRUE(Drain(decoder).empty());
    now += 1s;
    decoder.Feed("k", now);
    EXPECT_EQ(Drain(decoder), std::vector<Event>{K("k")});
  }
}

// The keys a terminal's description lists are read before the common
// forms: st's Delete and Insert in its numeric keypad mode (its
// description lists the DCH and IRM sequences it sends), with Alt as an
// Esc before them, whole or byte by byte. Sequences it does not list read
// as before, and the beginning of a listed one waits as a sequence does.
TEST(InputDecoder, KeysTheDescriptionListsComeFirst) {
  using console::DescribedKey;
  namespace keys = console::keys;
  const std::vector<DescribedKey> described = {
      {"\x1b[P", keys::kDel, 0}, {"\x1b[4h", keys::kIns, 0}, {"\x1b[2K", keys::kDel, keys::kShift}};
  const auto decode = [&](const std::string& bytes, bool bytewise) {
    InputDecoder decoder(30ms, described);
    auto now = kStart;
    if (bytewise) {
      for (char ch : bytes) {
        decoder.Feed(std::string(1, ch), now);
        now += 1ms;
      }
    } else {
      decoder.Feed(bytes, now);
    }
    decoder.Expire(now + 1s);
    return Drain(decoder);
  };
  struct Described {
    const char* name;
    std::string bytes;
    std::vector<Event> expected;
  };
  const Described cases[] = {
      {"delete, not F1", Esc("[P"), {Ext(83)}},
      {"insert", Esc("[4h"), {Ext(82)}},
      {"shift delete", Esc("[2K"), {Ext(83)}},
      {"alt delete and alt insert", Esc("\x1b[P") + Esc("\x1b[4h"), {Ext(163), Ext(162)}},
      {"the common forms as before",
       Esc("[3~") + Esc("OP") + Esc("[1;2P") + Esc("[4~"),
       {Ext(83), Ext(59), Ext(84), Ext(79)}},
      {"a listed key's beginning broken off", Esc("[4") + "\r", {K("\r")}},
      {"between keys",
       "a" + Esc("[P") + "b" + Esc("[4h") + "\r",
       {K("a"), Ext(83), K("b"), Ext(82), K("\r")}},
  };
  for (const Described& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes, false), c.expected);
    EXPECT_EQ(decode(c.bytes, true), c.expected);
  }
  // Without the description, st's numeric Delete reads as F1.
  EXPECT_EQ(DecodeWhole(Esc("[P")), std::vector<Event>{Ext(59)});
}

// After any bytes whatsoever, once the Esc wait after the last of them has
// passed, the next printable key comes out as itself, and alone: nothing
// the bytes began (a sequence, a string, a character, a skipped sequence)
// is still waiting or swallows it. The bytes: every beginning of the
// table's cases and of the fuzzing seeds, and many generated from the
// bytes that matter to the decoder, fed in pieces within the wait, with
// and without a terminal's description, the wait asked for or not.
TEST(InputDecoder, AfterAnyBytesAndTheWaitAPrintableKeyIsItself) {
  std::vector<std::string> inputs;
  for (const Case& c : Cases()) {
    for (std::size_t n = 1; n <= c.bytes.size(); ++n) inputs.push_back(c.bytes.substr(0, n));
  }
  std::vector<std::filesystem::path> seeds;
  for (const auto& entry :
       std::filesystem::directory_iterator(testing_support::BuildTreePath(TORVANEL_DECODER_CORPUS))) {
    seeds.push_back(entry.path());
  }
  std::sort(seeds.begin(), seeds.end());
  ASSERT_FALSE(seeds.empty());
  for (const std::filesystem::path& seed : seeds) {
    const std::string bytes = testing_support::ReadFile(seed.string());
    ASSERT_FALSE(bytes.empty()) << seed;
    for (std::size_t n = 1; n <= bytes.size(); ++n) inputs.push_back(bytes.substr(0, n));
  }
  // The classes of bytes the decoder tells apart, each as likely.
  const std::string classes = std::string("\x1b[O]PX_^\\M1;? $~A@u\a\x18\x1a\x1c\r\x7f") + '\0' +
                              "\x9b\x9d\x90\x8f\x9c\xc2\xc3\xe2\xf0\x80\x9f\xbf\xff" + "x";
  std::mt19937 random(24);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int i = 0; i < 3000; ++i) {
    std::string bytes;
    const std::size_t length = 1 + pick(80);
    while (bytes.size() < length) bytes += classes[pick(classes.size())];
    inputs.push_back(bytes);
  }
  const std::vector<console::DescribedKey> described = {{"\x1b[P", console::keys::kDel, 0},
                                                        {"\x1b[4h", console::keys::kIns, 0},
                                                        {"\x1bOP", console::keys::kF1, 0}};
  constexpr auto kWait = 30ms;
  int failures = 0;
  for (const std::string& bytes : inputs) {
    const bool with_description = pick(2) == 1;
    const char key = static_cast<char>(' ' + pick(95));
    std::vector<std::size_t> pieces;  // fed in pieces, each within the wait
    for (std::size_t fed = 0; fed < bytes.size(); fed += pieces.back()) pieces.push_back(1 + pick(8));
    // What came out before the key and with it, the wait asked for first
    // or left for the key's own read to decide.
    const auto decode = [&](bool ask_for_the_wait) {
      InputDecoder decoder(kWait, with_description ? described : std::vector<console::DescribedKey>{});
      auto now = kStart;
      std::size_t at = 0;
      for (std::size_t piece : pieces) {
        decoder.Feed(bytes.substr(at, piece), now);
        at += piece;
        now += std::chrono::milliseconds(static_cast<int>(piece * 3));
      }
      now += kWait;
      if (ask_for_the_wait) decoder.Expire(now);
      std::vector<Event> before = Drain(decoder);
      decoder.Feed(std::string(1, key), now);
      return std::pair{before, Drain(decoder)};
    };
    const auto [before, with_key] = decode(true);
    auto [unasked, unasked_with_key] = decode(false);
    unasked.insert(unasked.end(), unasked_with_key.begin(), unasked_with_key.end());
    std::vector<Event> expected = before;
    expected.push_back(K(std::string(1, key)));
    if (with_key != std::vector<Event>{K(std::string(1, key))} || unasked != expected) {
      ADD_FAILURE() << "after " << testing::PrintToString(bytes)
                    << (with_description ? " (described keys)" : "") << ", the key '" << key
                    << "' came out as " << Shown(with_key) << " (the wait asked for), " << Shown(unasked)
                    << " with what came before it (not asked for)";
      if (++failures > 5) break;  // a few examples are enough
    }
  }
}

TEST(InputDecoder, NoDeadlineWithoutAPendingEsc) {
  InputDecoder decoder;
  decoder.Feed("ab\xc3", kStart);  // half a character waits, but not for time
  EXPECT_FALSE(decoder.Deadline().has_value());
  decoder.Feed("\xa9", kStart + 5s);
  EXPECT_EQ(Drain(decoder), (std::vector<Event>{K("a"), K("b"), K("\x82")}));
}

}  // namespace
