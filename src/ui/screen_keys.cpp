// A screen's key table turned into its dispatch, key hint and functions
// menu (see screen_keys.h).
#include "ui/screen_keys.h"

#include <algorithm>
#include <vector>

#include "ui/forms.h"
#include "ui/keys.h"

namespace yorl {

// Derives a key's row for dispatch, the hint string and the functions menu from the same table of
// rows. Row order matters throughout: the first row with a matching key wins, and hint words join
// their group in table order.
const ScreenKey* find_screen_key(std::span<const ScreenKey> keys, int16_t key) {
  for (const ScreenKey& k : keys)
    if (k.key == key) return &k;
  return nullptr;
}

std::string key_hint(std::span<const ScreenKey> keys, std::string_view lead, std::string_view gap) {
  std::string groups[3];
  for (const ScreenKey& k : keys) {
    if (k.hint == nullptr) continue;
    // The second test relies on the ten ALT codes being consecutive from K_ALT_F1; every other key
    // falls into group 0.
    const int g = k.key >= K_F1 && k.key <= K_F10              ? 1
                  : k.key >= K_ALT_F1 && k.key <= K_ALT_F1 + 9 ? 2
                                                               : 0;
    if (!groups[g].empty()) groups[g] += ' ';
    groups[g] += k.hint;
  }
  std::string out(lead);
  out += groups[0];
  out += gap;
  out += groups[1];
  out += gap;
  out += "ALT: ";
  out += groups[2];
  return out;
}

void screen_key_menu(const char* title, std::span<const ScreenKey> keys) {
  std::vector<const ScreenKey*> listed;
  for (const ScreenKey& k : keys)
    if (k.menu > 0) listed.push_back(&k);
  // The sort is stable, so rows with equal menu numbers keep their table order.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const ScreenKey* a, const ScreenKey* b) { return a->menu < b->menu; });
  std::vector<MenuKey> items;
  for (const ScreenKey* k : listed) items.push_back(MenuKey{k->item, k->key});
  keymenu(title, items.data(), static_cast<int16_t>(items.size()));
}

}  // namespace yorl
