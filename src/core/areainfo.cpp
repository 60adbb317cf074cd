// AREAINFO.DAT codec with its rules for missing and short files.
#include "core/areainfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"
#include "core/record_text.h"

namespace yorl {

namespace {

// Converts one conference's settings between their in-memory form and a fixed-size byte image,
// with one set of offsets serving both directions. decode_areainfo goes through the image block by
// block and asks avail how much of a block is there, so a short image yields defaults for what it
// lacks. encode_areainfo builds a full-length image and normalises the DIR records in it. The slot
// and record accessors work on the same raw byte arrays, so those blocks can be copied to and from
// the image unchanged.
constexpr int kDlPathOff = 0;
constexpr int kPubDescOff = 300;
constexpr int kPrivDescOff = 400;
constexpr int kHeaderNameOff = 500;
constexpr int kListingNameOff = 535;
constexpr int kNameWidth = 35;
constexpr int kDirHeaderOff = 570;
constexpr int kDirHeaderWidth = 30;
constexpr int kDirInfoOff = 600;
constexpr int kListMinOff = 1100;
constexpr int kListMaxOff = 1102;
constexpr int kKeywordOff = 1104;
constexpr int kScanDateOff = 1354;
constexpr int kAccessDateOff = 1356;
constexpr int kDizPathOff = 1358;

// Bytes of [off, off + width) that the image holds.
size_t avail(std::span<const uint8_t> img, int off, int width) {
  // Tested before the subtraction because the sizes are unsigned: for a 320-byte image, offset 300
  // and width 200 give 20, while offset 400 gives 0 instead of a wrapped, huge count.
  if (img.size() <= static_cast<size_t>(off)) return 0;
  return std::min(img.size() - static_cast<size_t>(off), static_cast<size_t>(width));
}

void clear_dir_record(uint8_t* r) { std::memset(r, 0, kDirInfoSize); }

// A text of exactly width characters fills the field and leaves no terminator; callers that need
// one pass a smaller width or write the zero themselves.
void put_zero_padded(uint8_t* p, std::string_view text, size_t width) {
  text = text.substr(0, text.find('\0')).substr(0, width);
  // The field is cleared before the copy, so text must not be a view into the same bytes.
  std::memset(p, 0, width);
  if (!text.empty()) std::memcpy(p, text.data(), text.size());
}

}  // namespace

std::string AreaInfo::dlpath(int slot) const {
  if (slot < 0 || slot >= kDlPathSlots) return {};
  return field_zstring(dlpathlist.data() + slot * kDlPathSlotSize, kDlPathSlotSize);
}

void AreaInfo::set_dlpath(int slot, std::string_view text) {
  if (slot < 0 || slot >= kDlPathSlots) return;
  uint8_t* p = dlpathlist.data() + slot * kDlPathSlotSize;
  put_zero_padded(p, text, kDlPathMax);
  // The padding covers only bytes 0 to 28, so the terminator in byte 29 is written separately.
  p[kDlPathMax] = 0;
}

std::string AreaInfo::keyword_text(int slot) const {
  if (slot < 0 || slot >= kKeywordSlots) return {};
  return field_zstring(keyword.data() + slot * kKeywordSlotSize, kKeywordSlotSize);
}

void AreaInfo::set_keyword(int slot, std::string_view text) {
  if (slot < 0 || slot >= kKeywordSlots) return;
  uint8_t* p = keyword.data() + slot * kKeywordSlotSize;
  put_zero_padded(p, text, kKeywordMax);
  // Bytes 21 to 24 of the slot keep what they held, and encode_areainfo copies them to the image
  // with the rest.
  p[kKeywordMax] = 0;
}

std::string AreaInfo::diz_path() const { return field_zstring(DizPath.data(), kDizPathSize); }

void AreaInfo::set_diz_path(std::string_view text) {
  // Cutting to 59 characters first leaves at least one zero byte at the end of the 60.
  put_zero_padded(DizPath.data(), text.substr(0, kDizPathSize - 1), kDizPathSize);
}

int8_t AreaInfo::dir_width(int i) const {
  if (i < 0 || i >= kDirInfoRecords) return 0;
  // The stored byte is a signed number: 244 reads back as -12.
  return static_cast<int8_t>(dirinfo[static_cast<size_t>(i) * kDirInfoSize]);
}

uint8_t AreaInfo::dir_type(int i) const {
  if (i < 0 || i >= kDirInfoRecords) return 0;
  return dirinfo[static_cast<size_t>(i) * kDirInfoSize + 1];
}

std::string AreaInfo::dir_text(int i) const {
  if (i < 0 || i >= kDirInfoRecords) return {};
  return field_zstring(dirinfo.data() + i * kDirInfoSize + kDirInfoTextOffset, kDirInfoTextSize);
}

void AreaInfo::set_dirinfo(int i, int8_t width, uint8_t type, std::string_view text) {
  if (i < 0 || i >= kDirInfoRecords) return;
  uint8_t* r = dirinfo.data() + i * kDirInfoSize;
  clear_dir_record(r);
  r[0] = static_cast<uint8_t>(width);
  r[1] = type;
  // At most 47 characters are written, so the last text byte stays zero from the clearing above.
  put_zero_padded(r + kDirInfoTextOffset, text, kDirInfoTextSize - 1);
}

void normalise_dirinfo(uint8_t* record) {
  uint8_t* text = record + kDirInfoTextOffset;
  if (record[1] == kDirFieldText) {
    // Widened to int before abs, so -128 becomes 128 and the loop does not run. A width of -12
    // keeps text bytes 0 to 11 and zeroes 12 to 47.
    int from = std::abs(static_cast<int>(static_cast<int8_t>(record[0])));
    for (int k = from; k <= kDirInfoTextSize - 1; ++k) text[k] = 0;
  } else {
    std::memset(text, 0, kDirInfoTextSize);
  }
}

void normalise_dirinfo(AreaInfo* info) {
  for (int i = 0; i < kDirInfoRecords; ++i)
    normalise_dirinfo(info->dirinfo.data() + i * kDirInfoSize);
}

void areainfo_missing(AreaInfo* info) {
  // Width, type and the first text byte are what make a record empty.
  for (int i = 0; i < kDirInfoRecords; ++i) {
    uint8_t* r = info->dirinfo.data() + i * kDirInfoSize;
    r[0] = 0;
    r[1] = 0;
    // The other 47 text bytes stay in memory, but dir_text stops at this zero, and encode_areainfo
    // zeroes them in the image because the type is now 0.
    r[kDirInfoTextOffset] = 0;
  }
  info->listmin = 1;
  info->listmax = 500;
  info->keyword.fill(0);
  info->dlpathlist.fill(0);
  info->ConfHeaderName.clear();
  info->ConfListingName.clear();
  info->ConfDirHeader.clear();
  info->DizPath.fill(0);
}

int decode_areainfo(std::span<const uint8_t> img, uint16_t today, AreaInfo* info,
                    AreaInfoUploads* uploads) {
  // Cutting the view here lets the code below treat a longer image like one of exactly the full
  // size.
  img = img.first(std::min(img.size(), static_cast<size_t>(kAreaInfoSize)));
  const uint8_t* b = img.data();

  // Copies the bytes of a block that the image holds into dst.
  auto take = [&](uint8_t* dst, int off, int width) {
    size_t n = avail(img, off, width);
    // An empty image may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n > 0) std::memcpy(dst, b + off, n);
    return n;
  };

  info->dlpathlist.fill(0);
  take(info->dlpathlist.data(), kDlPathOff, kDlPathSlots * kDlPathSlotSize);

  AreaInfoUploads up;
  // Both descriptions are measured as one 200-byte block: an image of 450 bytes holds the whole
  // public one, yet neither is taken.
  if (avail(img, kPubDescOff, 2 * kUploadDescSize) == 2 * kUploadDescSize) {
    if (b[kPubDescOff] != 0) up.pub_desc = field_text(b + kPubDescOff, kUploadDescSize);
    if (b[kPrivDescOff] != 0) up.priv_desc = field_text(b + kPrivDescOff, kUploadDescSize);
  }
  // Stored even when nothing was found, so descriptions left in the caller's struct by an earlier
  // load are replaced by absent ones.
  if (uploads != nullptr) *uploads = up;

  // A name may fill its field without a zero byte, so the width goes along as the bound for
  // reading it.
  auto name = [&](int off, int width, std::string* out) {
    *out = avail(img, off, width) == static_cast<size_t>(width) ? field_zstring(b + off, width)
                                                                : std::string();
  };
  name(kHeaderNameOff, kNameWidth, &info->ConfHeaderName);
  name(kListingNameOff, kNameWidth, &info->ConfListingName);
  name(kDirHeaderOff, kDirHeaderWidth, &info->ConfDirHeader);

  // The division drops an incomplete record: an image of 725 bytes has 125 bytes here, which gives
  // 2 whole records, and records 2 to 9 are cleared.
  size_t whole = avail(img, kDirInfoOff, kDirInfoRecords * kDirInfoSize) / kDirInfoSize;
  for (size_t i = 0; i < kDirInfoRecords; ++i) {
    uint8_t* r = info->dirinfo.data() + i * kDirInfoSize;
    if (i < whole) {
      std::memcpy(r, b + kDirInfoOff + i * kDirInfoSize, kDirInfoSize);
    } else {
      clear_dir_record(r);
    }
  }

  // The two limits are adjacent, so one test of 4 bytes covers both and a pair is never half
  // loaded. An image of 1102 bytes holds listmin but still gets 1 and 500.
  if (avail(img, kListMinOff, 4) == 4) {
    info->listmin = get_i16le(b + kListMinOff);
    info->listmax = get_i16le(b + kListMaxOff);
  } else {
    info->listmin = 1;
    info->listmax = 500;
  }

  info->keyword.fill(0);
  take(info->keyword.data(), kKeywordOff, kKeywordSlots * kKeywordSlotSize);

  if (avail(img, kScanDateOff, 4) == 4) {
    info->LastScanDate = get_u16le(b + kScanDateOff);
    info->LastAccessDate = get_u16le(b + kAccessDateOff);
  } else {
    info->LastScanDate = today;
    info->LastAccessDate = 0;
  }

  // The old path is cleared only when the image has at least one byte of the new one; an image of
  // 1358 bytes or fewer leaves DizPath as it was.
  if (avail(img, kDizPathOff, kDizPathSize) > 0) {
    info->DizPath.fill(0);
    take(info->DizPath.data(), kDizPathOff, kDizPathSize);
  }
  return 0;
}

std::array<uint8_t, kAreaInfoSize> encode_areainfo(const AreaInfo& info, std::string_view pub_desc,
                                                   std::string_view priv_desc) {
  std::array<uint8_t, kAreaInfoSize> img{};
  uint8_t* b = img.data();
  std::memcpy(b + kDlPathOff, info.dlpathlist.data(), info.dlpathlist.size());
  // An empty description becomes 100 blanks. Its first byte is then not zero, so decode_areainfo
  // reports it as present with an empty text.
  auto blank_padded = [](uint8_t* p, std::string_view text) {
    text = text.substr(0, text.find('\0')).substr(0, kUploadDescSize);
    std::memset(p, ' ', kUploadDescSize);
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
  };
  blank_padded(b + kPubDescOff, pub_desc);
  blank_padded(b + kPrivDescOff, priv_desc);
  put_zero_padded(b + kHeaderNameOff, info.ConfHeaderName, kNameWidth);
  put_zero_padded(b + kListingNameOff, info.ConfListingName, kNameWidth);
  put_zero_padded(b + kDirHeaderOff, info.ConfDirHeader, kDirHeaderWidth);
  std::memcpy(b + kDirInfoOff, info.dirinfo.data(), info.dirinfo.size());
  // Works on the copy in the image, so the settings in memory keep any text beyond the width.
  for (int i = 0; i < kDirInfoRecords; ++i) normalise_dirinfo(b + kDirInfoOff + i * kDirInfoSize);
  put_i16le(b + kListMinOff, info.listmin);
  put_i16le(b + kListMaxOff, info.listmax);
  std::memcpy(b + kKeywordOff, info.keyword.data(), info.keyword.size());
  put_u16le(b + kScanDateOff, info.LastScanDate);
  put_u16le(b + kAccessDateOff, info.LastAccessDate);
  std::memcpy(b + kDizPathOff, info.DizPath.data(), info.DizPath.size());
  return img;
}

}  // namespace yorl
