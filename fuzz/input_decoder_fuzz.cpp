// The key decoder fed random bytes, in random pieces, at random times,
// with or without the keys of a terminal's description (some of them
// beginnings of others, one a control sequence of its own). Every decoded
// key is one byte (never 0) or code 0 and a scan code, a
// break carries no key, the decoder never holds more than a short
// sequence's bytes, once the Esc wait is over nothing is left waiting
// for time, and a printable key typed then comes out as itself, alone.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/input_decoder.h"

using console::InputDecoder;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Drain(InputDecoder& decoder) {
  InputDecoder::Event event;
  while (decoder.Next(event)) {
    if (event.is_break) {
      Check(event.key.empty());
    } else if (event.key.size() == 1) {
      Check(event.key[0] != '\0');
    } else {
      Check(event.key.size() == 2 && event.key[0] == '\0');
    }
  }
  Check(!decoder.HasEvents());
}

// Lets the Esc wait after the last byte pass, then types a printable key:
// it must come out as itself, alone, with nothing left waiting.
void TypeAfterTheWait(InputDecoder& decoder, InputDecoder::TimePoint& now, std::chrono::milliseconds wait,
                      char key) {
  now += wait;
  decoder.Expire(now);
  Check(!decoder.Deadline());
  Drain(decoder);
  decoder.Feed(std::string(1, key), now);
  InputDecoder::Event event;
  Check(decoder.Next(event) && !event.is_break && event.key == std::string(1, key));
  Check(!decoder.HasEvents() && !decoder.Deadline());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::chrono::milliseconds wait(input.ConsumeIntegralInRange<int>(1, 300));
  std::vector<console::DescribedKey> described;
  if (input.ConsumeBool()) {
    namespace keys = console::keys;
    described = {
        {"\x1b[P", keys::kDel, 0},   {"\x1b[4h", keys::kIns, 0}, {"\x1b[2K", keys::kDel, keys::kShift},
        {"\x1b[1~", keys::kHome, 0}, {"\x1b[11~", keys::kF1, 0}, {"\033A", keys::kUp, 0},
        {"\x1b[[A", keys::kF1, 0},   {"\x1bOP", keys::kF1, 0},   {"\x1b[A", keys::kF2, 0}};
  }
  InputDecoder decoder(wait, described);
  InputDecoder::TimePoint now{};
  while (input.remaining_bytes() > 0) {
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 24);
    const std::string bytes = input.ConsumeBytesAsString(length);
    decoder.Feed(bytes, now);
    Check(decoder.HeldBytes() <= InputDecoder::kMaxPending);
    now +=
        std::chrono::milliseconds(input.ConsumeIntegralInRange<int>(0, 2 * static_cast<int>(wait.count())));
    if (input.ConsumeBool()) {
      decoder.Expire(now);
      // Whatever was due has been decided.
      if (const auto deadline = decoder.Deadline()) Check(*deadline > now);
    }
    if (input.ConsumeBool()) Drain(decoder);
    if (input.ConsumeIntegralInRange<int>(0, 7) == 0) {
      TypeAfterTheWait(decoder, now, wait, input.ConsumeIntegralInRange<char>(' ', '~'));
    }
  }
  now += wait + std::chrono::milliseconds(1);
  decoder.Expire(now);
  if (const auto deadline = decoder.Deadline()) Check(*deadline > now);
  Drain(decoder);
  TypeAfterTheWait(decoder, now, wait, 'k');
  return 0;
}
