// The three-way merge of an area list (see area_list_merge.h).
#include "core/area_list_merge.h"

#include <cstring>

namespace yorl {

namespace {

enum class Kind { kSetting, kCount, kFlag };

// The record's fields as the merge takes them: each text field with its
// zero byte, the sort settings as one.
struct Span {
  int offset;
  int width;
  Kind kind;
  uint8_t setting;    // kSetting: its AreaSetting bit
  bool in_pcb_lists;  // kSetting: DIR.LST or DLPATH.LST shows it
};

constexpr Span kSpans[] = {
    {0, 36, Kind::kSetting, kSettingName, true},
    {36, 70, Kind::kSetting, kSettingDescription, false},
    {106, 31, Kind::kSetting, kSettingPaths, true},
    {137, 31, Kind::kSetting, kSettingPaths, true},
    {168, 31, Kind::kSetting, kSettingPaths, true},
    {199, 31, Kind::kSetting, kSettingDirFile, true},
    {kAreaNewestDateOff, 2, Kind::kCount, 0, false},
    {kAreaNumFilesOff, 2, Kind::kCount, 0, false},
    {kAreaSortKey1Off, 4, Kind::kSetting, kSettingSort, true},
    {kAreaTotalBytesOff, 4, Kind::kCount, 0, false},
    {242, 6, Kind::kCount, 0, false},
    {kAreaUpdateFlagOff, 1, Kind::kFlag, 0, false},
    {249, 1, Kind::kCount, 0, false},
};

bool same(const arealist& a, const arealist& b, const Span& s) {
  return std::memcmp(a.bytes.data() + s.offset, b.bytes.data() + s.offset,
                     static_cast<size_t>(s.width)) == 0;
}

void take(arealist* to, const arealist& from, const Span& s) {
  std::memcpy(to->bytes.data() + s.offset, from.bytes.data() + s.offset,
              static_cast<size_t>(s.width));
}

// How much work a flag asks for: a re-sort (which brings the DIR file
// with it), the DIR file, nothing.
int need(int8_t flag) { return flag > 0 ? 2 : flag < 0 ? 1 : 0; }

int8_t merged_flag(int8_t base, int8_t ours, int8_t theirs) {
  if (ours == theirs) return ours;
  if (ours != kAreaUpToDate) return need(theirs) > need(ours) ? theirs : ours;
  // Ours is done: done here, unless another program asked anew meanwhile.
  if (base != kAreaUpToDate) return theirs == base ? ours : theirs;
  return theirs;
}

}  // namespace

AreaListMerge merge_area_lists(std::span<const arealist> base, std::span<const arealist> ours,
                               std::span<const arealist> theirs) {
  AreaListMerge out;
  const size_t nb = base.size(), no = ours.size(), nt = theirs.size();
  // The upload areas appended at the load, here or by the program that
  // wrote theirs.
  const bool appended = nb + 2 == no;
  if ((no != nb && !appended) || (nt != nb && !(appended && nt == no))) {
    out.renumbered = true;
    return out;
  }
  out.list.assign(ours.begin(), ours.end());
  for (size_t i = 0; i < no; ++i) {
    const arealist& o = ours[i];
    const arealist& b = i < nb ? base[i] : o;
    const arealist& t = i < nt ? theirs[i] : o;
    arealist& m = out.list[i];
    const bool upload = no >= 2 && i >= no - 2;
    uint8_t clashes = 0;
    for (const Span& s : kSpans) {
      switch (s.kind) {
        case Kind::kSetting:
          if (upload) break;
          if (same(o, b, s)) {
            if (!same(t, b, s)) {
              take(&m, t, s);
              if (s.in_pcb_lists) out.took_list_settings = true;
            }
          } else if (!same(t, b, s) && !same(t, o, s)) {
            clashes |= s.setting;
          }
          break;
        case Kind::kCount:
          if (same(o, b, s)) take(&m, t, s);
          break;
        case Kind::kFlag:
          m.set_update_flag(merged_flag(b.update_flag(), o.update_flag(), t.update_flag()));
          break;
      }
    }
    if (clashes != 0) out.conflicts.push_back({static_cast<int>(i), clashes});
  }
  return out;
}

std::string area_setting_words(uint8_t fields) {
  static constexpr struct {
    uint8_t bit;
    const char* words;
  } kWords[] = {
      {kSettingName, "name"},
      {kSettingDescription, "description"},
      {kSettingPaths, "download paths"},
      {kSettingDirFile, "DIR file"},
      {kSettingSort, "sort settings"},
  };
  std::string out;
  for (const auto& w : kWords) {
    if ((fields & w.bit) == 0) continue;
    if (!out.empty()) out += " and ";
    out += w.words;
  }
  return out;
}

}  // namespace yorl
