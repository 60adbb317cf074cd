// A main screen's key table: one row for every key that does something on
// the screen, which drives the screen's dispatch, its functions menu and the
// key-hint line on its bottom border together, so a key cannot be offered in
// one of them and be missing from another.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace yorl {

struct ScreenKey {
  int16_t key;
  // The key's word in the key-hint line ("F10=Process"), or nullptr. The
  // words stand in the order of the rows (see key_hint).
  const char* hint;
  // The key's place in the functions menu (1 = first item) and the item's
  // text, or 0 and nullptr when the menu does not list it.
  int8_t menu;
  const char* item;
  // Screen-specific marks (the Area Manager's: the key works while an area
  // is moved).
  uint8_t flags;
  // The command; it gets the key that ran it.
  void (*run)(int16_t key);
};

// The row of a key, or nullptr when the screen has none for it.
const ScreenKey* find_screen_key(std::span<const ScreenKey> keys, int16_t key);

// The key-hint line: `lead`, the words of the plain keys, then `gap`, the
// words of the function keys F1-F10, then `gap`, "ALT: " and the words of
// ALT-F1 to ALT-F10; each group in the order of the rows, its words
// separated by one blank.
std::string key_hint(std::span<const ScreenKey> keys, std::string_view lead, std::string_view gap);

// The functions menu (forms.h keymenu) with the listed rows in the order of
// their places: the chosen item's key is pushed into the keystroke buffer.
void screen_key_menu(const char* title, std::span<const ScreenKey> keys);

}  // namespace yorl
