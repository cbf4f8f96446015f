// The one-page subscription order form, sent to the printer from the offers
// screen.
#pragma once

#include <array>
#include <string_view>

namespace info {

inline constexpr int kOrderFormLineCount = 56;

// The printer lines, byte for byte: an empty entry is an empty line, and the
// last line is the form feed that ejects the page.
extern const std::array<std::string_view, kOrderFormLineCount> OrderFormLines;

// Prints the form, each line ended by CR LF. A printer failure is a failure
// of the run; the lines already sent stay sent.
void PrintOrderForm();

}  // namespace info
