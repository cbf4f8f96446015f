// Inputs that fuzzing found to break a rule, kept as ordinary tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/input_decoder.h"

namespace {

using console::InputDecoder;

std::vector<InputDecoder::Event> Decode(std::string_view bytes) {
  InputDecoder decoder;
  const InputDecoder::TimePoint start{};
  decoder.Feed(bytes, start);
  decoder.Expire(start + std::chrono::seconds(1));
  std::vector<InputDecoder::Event> events;
  InputDecoder::Event event;
  while (decoder.Next(event)) events.push_back(event);
  return events;
}

// Ctrl+@ reported by its character code (CSI 64;5u, CSI 27;5;64~) gave a
// one-byte key of code 0, which no PC key is: it is code 0, 3 as when the
// terminal sends a NUL byte.
TEST(FuzzRegression, CtrlAtByItsCodeIsTheExtendedKeyThree) {
  const std::string ctrl_at("\0\x03", 2);
  for (const std::string_view bytes : {"\x1b[64;5u", "\x1b[27;5;64~"}) {
    SCOPED_TRACE(std::string(bytes.substr(1)));
    const std::vector<InputDecoder::Event> events = Decode(bytes);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (InputDecoder::Event{false, ctrl_at}));
  }
}

}  // namespace
