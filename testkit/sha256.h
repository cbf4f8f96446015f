// SHA-256 of a byte string, as lowercase hexadecimal: for tests that hold
// the digest of an output checked once by hand instead of a second copy of
// the output itself.
#pragma once

#include <string>
#include <string_view>

namespace testkit {

std::string Sha256(std::string_view bytes);

}  // namespace testkit
