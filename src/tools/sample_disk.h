// Building the files of the sample disk from their readable sources. A
// source that cannot be turned into disk bytes throws console::Failure,
// whose `what` names the source and the line.
#pragma once

#include <string>
#include <string_view>

namespace tools {

// The 4,000-byte menu screen image from its two layers.
//
// `characters`: UTF-8 text of 25 lines, each of at most 80 characters drawn
// from code page 437 glyphs; shorter lines are filled with spaces.
//
// `colours`: one letter per cell. Lines starting with '#' and empty lines
// are comments. A line "legend X HH rest" makes the character X stand for
// the attribute byte HH (two hexadecimal digits); the rest of the line is a
// free description. Every other line is a row of exactly 80 legend
// characters, and there are exactly 25 of them.
std::string MakeScreenImage(std::string_view characters, std::string_view colours);

// A DOS text file from UTF-8 text: every character becomes its code page
// 437 byte, every line end (LF) becomes CR LF, and a Ctrl-Z closes the file,
// as DOS editors leave it. Characters other than printable ones and the
// line end are refused.
std::string MakeDosText(std::string_view utf8);

}  // namespace tools
