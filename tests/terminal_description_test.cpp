// The terminal's description as the system's terminfo library gives it,
// and the colour form chosen from it and the environment.
#include "console/terminal_description.h"

#include <gtest/gtest.h>

#include <string>

#include "console/posix/terminfo.h"
#include "terminfo_fixture.h"
#include "testkit/pty.h"

using console::ChooseColourForm;
using console::ColourEnvironment;
using console::ColourForm;
using console::posix::ReadTerminalDescription;

namespace {

const char* Null(const char* value) { return *value != '\0' ? value : nullptr; }

// The colour form for TERM and COLORTERM pairs: by the system's own
// descriptions (those of ncurses' base set, which every system has) and
// the tests' own; inside tmux and GNU screen (TMUX, STY); and as the user
// forces it (TORVANEL_COLOURS).
TEST(ColourForm, IsChosenByTheDescriptionAndTheEnvironment) {
  testing_support::TerminfoFixture fixture;
  struct Case {
    const char* term;
    const char* colorterm;
    const char* tmux;
    const char* sty;
    const char* forced;
    ColourForm form;
  };
  constexpr ColourForm k16 = ColourForm::kSixteen, k24 = ColourForm::kDirect;
  const char* const tmux = "/tmp/tmux-0/default,1234,0";
  const char* const sty = "1234.pts-0.host";
  const Case cases[] = {
      // COLORTERM says what the terminal does, where the description says
      // nothing of 24-bit colour.
      {"xterm", "", "", "", "", k16},
      {"xterm", "truecolor", "", "", "", k24},
      {"xterm-256color", "24bit", "", "", "", k24},
      {"xterm-256color", "yes", "", "", "", k16},
      // A description with 24-bit colour, however it says so.
      {"torvanel-test-rgb", "", "", "", "", k24},
      {"torvanel-test-direct", "", "", "", "", k24},
      {"torvanel-test-tc", "", "", "", "", k24},
      // GNU screen drops 24-bit colours, whatever COLORTERM it passed on
      // from the terminal it runs in; tmux passes them on.
      {"screen", "truecolor", "", "", "", k16},
      {"screen-256color", "truecolor", "", "", "", k16},
      {"xterm-256color", "truecolor", "", sty, "", k16},
      {"screen", "truecolor", tmux, "", "", k24},
      {"screen", "truecolor", tmux, sty, "", k16},
      {"tmux-256color", "truecolor", tmux, "", "", k24},
      {"tmux-256color", "", tmux, "", "", k16},
      // rxvt-unicode's 16 colours show blink as a bright background.
      {"rxvt-unicode", "", "", "", "", k24},
      {"rxvt-unicode-256color", "", "", "", "", k24},
      // A terminal with no description, or none named: COLORTERM decides.
      {"no-such-terminal", "", "", "", "", k16},
      {"no-such-terminal", "truecolor", "", "", "", k24},
      {"", "truecolor", "", "", "", k24},
      {"", "", "", "", "", k16},
      // The user's choice over everything.
      {"torvanel-test-rgb", "truecolor", "", "", "16", k16},
      {"screen", "", "", "", "24bit", k24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("TERM=") + c.term + " COLORTERM=" + c.colorterm + (*c.tmux ? " TMUX" : "") +
                 (*c.sty ? " STY" : "") + " TORVANEL_COLOURS=" + c.forced);
    ColourEnvironment environment;
    environment.term = Null(c.term);
    environment.colorterm = Null(c.colorterm);
    environment.tmux = Null(c.tmux);
    environment.sty = Null(c.sty);
    environment.forced = Null(c.forced);
    EXPECT_EQ(ChooseColourForm(ReadTerminalDescription(environment.term), environment), c.form);
  }
}

// What the renderer may use of the terminal's own erasing and shifting:
// erases only where the terminal erases in the background in force (bce)
// and lists them, shifts where it lists inserting and deleting; and the
// blanks' blink shows only in rxvt-unicode's 16 colours.
TEST(DrawingForm, FollowsWhatTheDescriptionLists) {
  testing_support::TerminfoFixture fixture;
  struct Case {
    const char* term;
    const char* forced;
    bool erase, insert_delete, blink_on_blanks;
  };
  const Case cases[] = {
      {"xterm-256color", "", true, true, false},
      {"xterm", "24bit", true, true, false},
      {"linux", "", true, true, false},
      {"tmux-256color", "", false, true, false},  // no bce
      {"torvanel-test-no-bce", "", false, true, false},
      {"screen", "", false, true, false},
      {"vt100", "", false, false, false},
      {"rxvt-unicode-256color", "", true, true, false},
      {"rxvt-unicode-256color", "16", true, true, true},
      {"no-such-terminal", "", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("TERM=") + c.term + " TORVANEL_COLOURS=" + c.forced);
    ColourEnvironment environment;
    environment.term = c.term;
    environment.forced = Null(c.forced);
    const console::DrawingForm form =
        console::ChooseDrawingForm(ReadTerminalDescription(c.term), environment);
    EXPECT_EQ(form.erase, c.erase);
    EXPECT_EQ(form.erases_in_background, c.erase);
    EXPECT_EQ(form.insert_delete, c.insert_delete);
    EXPECT_EQ(form.blink_on_blanks, c.blink_on_blanks);
    EXPECT_EQ(form.truecolor,
              ChooseColourForm(ReadTerminalDescription(c.term), environment) == ColourForm::kDirect);
  }
}

TEST(ColourForm, TheUsersChoiceIsSixteenOr24BitOrNone) {
  EXPECT_TRUE(console::ReadForcedColourForm(nullptr).valid);
  EXPECT_FALSE(console::ReadForcedColourForm(nullptr).form.has_value());
  EXPECT_FALSE(console::ReadForcedColourForm("").form.has_value());
  EXPECT_EQ(console::ReadForcedColourForm("16").form, ColourForm::kSixteen);
  EXPECT_EQ(console::ReadForcedColourForm("24bit").form, ColourForm::kDirect);
  for (const char* wrong : {"256", "truecolor", "24-bit", "16 "}) {
    SCOPED_TRACE(wrong);
    EXPECT_FALSE(console::ReadForcedColourForm(wrong).valid);
  }
}

// Any other value is refused before the terminal is touched, with a line
// that says what to set, as an unusable terminal is.
TEST(ColourForm, AChoiceThatIsNoneIsRefusedAtTheStart) {
  testing_support::TempDir dir;
  testkit::Pty pty;
  pty.Start({TORVANEL_MENU}, {"TERM=xterm", "LANG=C.UTF-8", "TORVANEL_COLOURS=256"}, dir.path());
  const testkit::Pty::Ending ending = pty.Finish(10000);
  EXPECT_TRUE(WIFEXITED(ending.status) && WEXITSTATUS(ending.status) == 2);
  EXPECT_EQ(pty.out(),
            "torvanel-menu: TORVANEL_COLOURS must be 16 or 24bit (or unset, to choose by the terminal)\r\n");
}

// What the program reads of a description: its keypad modes and the key
// strings it lists, in the order of the table; nothing for a terminal the
// system does not know.
TEST(TerminalDescription, IsReadFromTheSystemsTerminfo) {
  testing_support::TerminfoFixture fixture;
  const console::TerminalDescription xterm = ReadTerminalDescription("xterm");
  EXPECT_TRUE(xterm.found);
  EXPECT_EQ(xterm.colours, 8);
  EXPECT_FALSE(xterm.direct_colour);
  EXPECT_EQ(xterm.keypad_on, "\x1b[?1h\x1b=");
  EXPECT_EQ(xterm.keypad_off, "\x1b[?1l\x1b>");
  EXPECT_TRUE(xterm.erases_in_background && xterm.erase_characters && xterm.erase_line &&
              xterm.erase_display);
  EXPECT_TRUE(xterm.insert_characters && xterm.delete_characters);
  const console::TerminalDescription vt100 = ReadTerminalDescription("vt100");
  EXPECT_FALSE(vt100.erases_in_background || vt100.erase_characters || vt100.insert_characters ||
               vt100.delete_characters);
  EXPECT_TRUE(vt100.erase_line && vt100.erase_display);

  const console::TerminalDescription keys = ReadTerminalDescription("torvanel-test-keys");
  ASSERT_EQ(keys.key_strings.size(), console::kKeyCapabilityCount);
  const auto string_of = [&](std::string_view name) {
    for (std::size_t i = 0; i < console::kKeyCapabilityCount; ++i) {
      if (console::kKeyCapabilities[i].name == name) return keys.key_strings[i];
    }
    return std::string("(no such capability)");
  };
  EXPECT_EQ(string_of("kdch1"), "\x1b[P");
  EXPECT_EQ(string_of("kich1"), "\x1b[4h");
  EXPECT_EQ(string_of("kDC"), "\x1b[2K");
  EXPECT_EQ(string_of("kf1"), "");
  EXPECT_EQ(keys.keypad_on, testing_support::TerminfoFixture::kKeypadOn);
  const std::vector<console::DescribedKey> described = console::DescribedKeys(keys);
  EXPECT_EQ(described.size(), 6u);  // kdch1 kich1 kDC kHOM kEND khome

  // A key string of one byte is no escape sequence: the byte keeps its
  // meaning (127 is Backspace); Esc P begins a terminal's string.
  EXPECT_TRUE(console::DescribedKeys(ReadTerminalDescription("torvanel-test-one-byte")).empty());

  // Of a mode's string only its control sequences: no text, no line end.
  const console::TerminalDescription text = ReadTerminalDescription("torvanel-test-text");
  EXPECT_EQ(text.keypad_on, "\x1b[?1h\x1b=");
  EXPECT_EQ(text.keypad_off, "\x1b[?1l\x1b>");

  const console::TerminalDescription none = ReadTerminalDescription("no-such-terminal");
  EXPECT_FALSE(none.found);
  EXPECT_TRUE(none.keypad_on.empty());
  EXPECT_TRUE(none.key_strings.empty());
  EXPECT_FALSE(ReadTerminalDescription(nullptr).found);
}

// A description's string cut to its control sequences: escape sequences
// with intermediates, control sequences with parameters and control
// strings to their terminator are kept whole; text, line ends and other
// control bytes between them are left out, and so is a sequence broken off.
TEST(TerminalDescription, ControlSequencesAloneAreTakenOfAString) {
  struct Case {
    const char* text;
    const char* sequences;
  };
  const Case cases[] = {
      {"\x1b[?1h\x1b=", "\x1b[?1h\x1b="},
      {"\x1b[?1h\x1b=\r\nSMKX-TEXT", "\x1b[?1h\x1b="},
      {"TEXT\x1b[?1l\r\n\x1b>MORE", "\x1b[?1l\x1b>"},
      {"\x1b(B\x1b#8\x1b[0;1 q", "\x1b(B\x1b#8\x1b[0;1 q"},
      {"\x1b]0;title\a\x1bP1$r\x1b\\x", "\x1b]0;title\a\x1bP1$r\x1b\\"},
      {"\x1b[?1\nh\x1b=", "\x1b="},
      {"\x1b\x1b[4h", "\x1b[4h"},
      {"$<5>\x1b[?5h$<100/>", "\x1b[?5h"},
      {"\x1b]2;no end", ""},
      {"\x1b[?1", ""},
      {"\x1b", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::ControlSequencesOf(c.text), c.sequences)
        << testing::PrintToString(std::string(c.text));
  }
}

}  // namespace
