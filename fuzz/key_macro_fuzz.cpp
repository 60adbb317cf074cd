// Fuzz target of keystroke macro files (.KEY): the key codes of the bytes
// go into the keystroke buffer as loadkeys puts them there, and come out in
// their order, as many as the buffer holds.
#include <algorithm>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "ui/keys.h"

using namespace yorl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<int16_t> keys = macro_file_keys(fuzz::text_of(data, size));
  FUZZ_CHECK(keys.size() == size / 2);
  reset_keys_state();
  size_t pushed = 0;
  for (int16_t k : keys)
    if (pushkeybuffer(k) == 0) ++pushed;
  FUZZ_CHECK(pushed == std::min<size_t>(keys.size(), 255));
  FUZZ_CHECK(keybuff_waiting() == static_cast<int16_t>(pushed));
  for (size_t i = 0; i < pushed; ++i) FUZZ_CHECK(popkeybuffer() == keys[i]);
  FUZZ_CHECK(keybuff_waiting() == 0);
  reset_keys_state();
  return 0;
}
