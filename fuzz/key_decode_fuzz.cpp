// Fuzz target of the key decoder: the bytes a terminal sends, decoded item
// by item as the terminal backend does (a prefix waits for more bytes until
// the ESC delay runs out). The input's first byte chooses the options.
// Every item takes at least one byte and no more than there are, and a key
// with a script name is that name's key.
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/key_decode.h"

using namespace yorl::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  KeyDecodeOptions opt;
  opt.putty = (data[0] & 1) != 0;
  opt.utf8 = (data[0] & 2) != 0;
  opt.backspace_byte = (data[0] & 4) != 0 ? 0x08 : 0x7F;
  for (int i = 0; i < 128; ++i)
    opt.high[i] =
        (data[0] & 8) != 0 ? static_cast<uint8_t>(0x80 + i) : static_cast<uint8_t>(i % 3 ? i : 0);
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!rest.empty()) {
    DecodedInput in = decode_key(rest, false, opt);
    if (in.kind == DecodedInput::kNeedMore) {
      FUZZ_CHECK(in.used == 0 || in.used <= static_cast<int>(rest.size()));
      in = decode_key(rest, true, opt);
      FUZZ_CHECK(in.kind != DecodedInput::kNeedMore);
    }
    FUZZ_CHECK(in.used >= 1 && in.used <= static_cast<int>(rest.size()));
    if (in.kind == DecodedInput::kKey) {
      FUZZ_CHECK(in.repeat >= 1);
      FUZZ_CHECK(in.key >= 0 && in.key <= kKeyWheelDown);
      const std::string name = key_name(in.key);
      FUZZ_CHECK(!name.empty());
      if (name[0] != '#') FUZZ_CHECK(key_from_name(name) == in.key);
    }
    if (in.kind == DecodedInput::kMouse) {
      FUZZ_CHECK(in.button >= 0 && in.button <= 5);
      // As the terminal sent them (0 when it left them out): the backend
      // keeps them on the screen.
      FUZZ_CHECK(in.col >= 0 && in.row >= 0 && in.col <= 100000 && in.row <= 100000);
    }
    rest.remove_prefix(static_cast<size_t>(in.used));
  }
  return 0;
}
