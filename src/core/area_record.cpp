// The area record's accessors, the blank record, the upload areas and the
// AREAS.LST image codec.
#include "core/area_record.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "core/pcboard_dat.h"
#include "core/record_text.h"

namespace yorl {

// Reads and writes the fields of an area record in place, and turns a whole area list into records
// and back. Text fields go through one table of offsets and widths, numbers through little-endian
// helpers, so decoding and encoding a list are plain byte copies. To load a list, decode_area_list
// first refuses one that has no room for its upload areas; place_upload_areas then appends them if
// they are missing and rebuilds the last two records through set_upload_area.
const char Sort_Options[6][15] = {"Filename   ", "Extension  ", "Date       ",
                                  "Size       ", "Description", "None       "};
const char Sort_Order[2][15] = {"Ascending", "Descending"};

namespace {

// Indexed by the numeric value of AreaField, so the rows must stay in the enumerators' order.
constexpr AreaFieldLayout kFieldLayouts[] = {
    {0, 35},    // name
    {36, 69},   // description
    {106, 30},  // download path 1
    {137, 30},  // download path 2
    {168, 30},  // download path 3
    {199, 30},  // DIR file
};

// Upload sort codes 0-4: primary key and order, secondary key and order.
constexpr UploadSort kUploadSorts[] = {
    {kSortNone, kSortAscending, kSortNone, kSortAscending},
    {kSortExtension, kSortAscending, kSortFilename, kSortAscending},
    {kSortDate, kSortAscending, kSortExtension, kSortAscending},
    {kSortExtension, kSortDescending, kSortFilename, kSortDescending},
    {kSortDate, kSortDescending, kSortExtension, kSortDescending},
};

// Upload names are compared, and stored, 30 characters wide; descriptions
// are stored 40 wide.
constexpr int kUploadNameWidth = 30;
constexpr int kUploadDescWidth = 40;

}  // namespace

AreaFieldLayout area_field_layout(AreaField f) { return kFieldLayouts[static_cast<int>(f)]; }

std::string arealist::text(AreaField f) const {
  AreaFieldLayout s = area_field_layout(f);
  return field_text(bytes.data() + s.offset, s.width);
}

std::string arealist::padded(AreaField f) const {
  AreaFieldLayout s = area_field_layout(f);
  std::string t = field_zstring(bytes.data() + s.offset, s.width);
  // Fixes the length whatever the text held: a 12-character name gets 23 blanks to fill its 35.
  t.resize(static_cast<size_t>(s.width), ' ');
  return t;
}

void arealist::set_text(AreaField f, std::string_view t) {
  set_text(f, t, area_field_layout(f).width);
}

void arealist::set_text(AreaField f, std::string_view t, int width) {
  AreaFieldLayout s = area_field_layout(f);
  // Keeps the write inside the field: a name stored wider than 35 would run into the description
  // at offset 36.
  width = std::clamp(width, 0, s.width);
  store_text(bytes.data() + s.offset, t, width);
}

std::string arealist::path(int n) const {
  static constexpr AreaField kPaths[] = {AreaField::kPath1, AreaField::kPath2, AreaField::kPath3};
  if (n < 1 || n > 3) return {};
  return text(kPaths[n - 1]);
}

uint16_t arealist::newest_date() const { return get_u16le(&bytes[kAreaNewestDateOff]); }
int16_t arealist::num_files() const { return get_i16le(&bytes[kAreaNumFilesOff]); }
uint32_t arealist::total_bytes() const { return get_u32le(&bytes[kAreaTotalBytesOff]); }
void arealist::set_newest_date(uint16_t v) { put_u16le(&bytes[kAreaNewestDateOff], v); }
void arealist::set_num_files(int16_t v) { put_i16le(&bytes[kAreaNumFilesOff], v); }
void arealist::set_total_bytes(uint32_t v) { put_u32le(&bytes[kAreaTotalBytesOff], v); }

void arealist::add_total_bytes(int64_t delta) {
  // Signed 64-bit, so the sum can pass either end before it is clamped: 1000 with delta -1500
  // gives -500 and stores 0.
  const int64_t sum = static_cast<int64_t>(total_bytes()) + delta;
  set_total_bytes(sum <= 0 ? 0 : total_bytes_of(static_cast<uint64_t>(sum)));
}

void arealist::set_sort(int key1, int order1, int key2, int order2) {
  // The arguments pair each key with its order, but the record holds both keys first and then both
  // orders: set_sort(2, 1, 0, 0) stores 2, 0, 1, 0 from offset 234.
  bytes[kAreaSortKey1Off] = static_cast<uint8_t>(key1 & 0xFF);
  bytes[kAreaSortOrder1Off] = static_cast<uint8_t>(order1 & 0xFF);
  bytes[kAreaSortKey2Off] = static_cast<uint8_t>(key2 & 0xFF);
  bytes[kAreaSortOrder2Off] = static_cast<uint8_t>(order2 & 0xFF);
}

int blankarea(arealist* rec, const SortDefaults& defaults) {
  // Must come first, since it would wipe the sort settings and the flag set below.
  rec->bytes.fill(0);
  rec->set_sort(defaults.op1, defaults.or1, defaults.op2, defaults.or2);
  rec->set_update_flag(kAreaNeedsSort);
  return 0;
}

UploadSort upload_sort_settings(int code) {
  if (code < 0 || code > 4) code = 0;
  return kUploadSorts[code];
}

int set_upload_area(arealist* rec, bool is_private, const conflist& conf,
                    const SortDefaults& defaults) {
  rec->set_text(AreaField::kName, is_private ? kPrivateUploadName : kPublicUploadName,
                kUploadNameWidth);
  rec->set_text(AreaField::kDescription, is_private ? kPrivateUploadDesc : kPublicUploadDesc,
                kUploadDescWidth);
  std::string dir =
      stored_text(is_private ? conf.priv_upload_dir : conf.pub_upload_dir, kConfUploadWidth);
  // The empty test guards back(), which needs at least one character.
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  rec->set_text(AreaField::kPath1, dir);
  rec->set_text(AreaField::kPath2, "");
  rec->set_text(AreaField::kPath3, "");
  rec->set_text(AreaField::kDirFile,
                stored_text(is_private ? conf.priv_dir_file : conf.pub_dir_file, kConfUploadWidth));
  UploadSort s = upload_sort_settings(is_private ? conf.priv_sort : conf.pub_sort);
  // Only the primary pair comes from the code here: code 2 sorts by date ascending, then by the
  // defaults' first pair instead of by extension.
  if (is_private) {
    rec->set_sort(s.key1, s.order1, defaults.op1, defaults.or1);
  } else {
    rec->set_sort(s.key1, s.order1, s.key2, s.order2);
  }
  // Also clears the re-sort request that blankarea leaves on a newly appended record.
  rec->set_update_flag(kAreaUpToDate);
  return 0;
}

bool upload_areas_present(std::span<const arealist> list) {
  // Keeps size() - 2 from wrapping round. Only the public area's name is tested; the last record
  // counts as the private one whatever it is called.
  if (list.size() < 2) return false;
  const arealist& pub = list[list.size() - 2];
  return field_text(pub.field(AreaField::kName), kUploadNameWidth) == kPublicUploadName;
}

int decode_area_list(std::span<const uint8_t> image, std::vector<arealist>* out,
                     size_t* ignored_bytes) {
  // Cleared before any check, and filled only after the last one, so each refusal leaves it empty.
  out->clear();
  size_t count = image.size() / kAreaRecordSize;
  if (ignored_bytes != nullptr) *ignored_bytes = image.size() % kAreaRecordSize;
  if (count > static_cast<size_t>(kMaxAreas)) return kAreaListTooLong;
  // Each record made and filled in one step, so its blank start is not
  // written first (a start-up loads every area's record).
  std::vector<arealist> list;
  list.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    arealist& rec = list.emplace_back();
    std::memcpy(rec.bytes.data(), image.data() + i * kAreaRecordSize, kAreaRecordSize);
  }
  // Without upload areas, 498 records still fit (500 with the two added), while 499 would need 501
  // and are refused.
  if (!upload_areas_present(list) && count + 2 > static_cast<size_t>(kMaxAreas)) {
    return kAreaListTooLong;
  }
  *out = std::move(list);
  return static_cast<int>(count);
}

std::vector<uint8_t> encode_area_list(std::span<const arealist> list) {
  std::vector<uint8_t> image;
  image.reserve(list.size() * kAreaRecordSize);
  for (const arealist& rec : list) image.insert(image.end(), rec.bytes.begin(), rec.bytes.end());
  return image;
}

int place_upload_areas(std::vector<arealist>* list, const conflist& conf,
                       const SortDefaults& defaults) {
  bool present = upload_areas_present(*list);
  // The final count in either case: 10 records without upload areas give 12, and records 10 and 11
  // are then rebuilt. It is tested before anything is appended, so a refusal leaves the list as it
  // was.
  size_t count = list->size() + (present ? 0 : 2);
  if (count > static_cast<size_t>(kMaxAreas)) return kAreaListTooLong;
  if (!present) {
    for (int i = 0; i < 2; ++i) {
      arealist blank;
      // Gives the new record zero counts and dates, which set_upload_area does not touch.
      blankarea(&blank, defaults);
      list->push_back(blank);
    }
  }
  // Public before private: upload_areas_present looks for the public name in the second-to-last
  // record, so another call finds the pair and appends nothing.
  set_upload_area(&(*list)[count - 2], false, conf, defaults);
  set_upload_area(&(*list)[count - 1], true, conf, defaults);
  return static_cast<int>(count);
}

}  // namespace yorl
