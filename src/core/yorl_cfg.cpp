// YORL.CFG image codec, layout check and the embedded tables.
#include "core/yorl_cfg.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "core/record_text.h"

namespace yorl {

// Converts the settings record to and from its fixed-offset file image and supplies starting
// values for it. Decoding runs the layout check first and then overwrites just the fields the
// image holds whole, so the caller's record must already carry the values to fall back on.
// Encoding starts from a zeroed image and writes through the same offset constants, so an offset
// changed here moves both directions together and no longer matches files already written. The DIZ
// and viewer tables stay raw bytes in memory: the codec copies them as blocks, while their
// accessors pick single entries out by offset.
const char* const kOldConfigLines[6] = {
    "The configuration file is from an old version of YORL\n",
    "Either erase the YORL.CFG file and allow YORL to\n",
    "re-initialize itself, or convert the old version\n",
    "to a new version using the utilities provided.\n\n",
    "(See the User's Manual for more information on\n",
    "YORL's utility programs)\n\n",
};

namespace {

// The version text fills bytes 0-9 and so ends right where the layout word begins; a wider field
// would run into it.
constexpr int kVersionWidth = 10;
constexpr int kTextWidth = 35;
constexpr int kListingNameOff = 12;
constexpr int kHeaderNameOff = 47;
constexpr int kDescFileOff = 82;
constexpr int kDefDescOff = 125;
constexpr int kDefOp1Off = 198;
constexpr int kDefOr1Off = 199;
constexpr int kDefOp2Off = 200;
constexpr int kDefOr2Off = 201;
constexpr int kAllUpperOff = 202;
constexpr int kFileProcessingModeOff = 203;
constexpr int kLastDuplModeOff = 204;
constexpr int kListFilenameFormatOff = 205;
constexpr int kLastVideoModeOff = 212;
constexpr int kDirectVideoWritesOff = 214;
constexpr int kConferenceOff = 216;
constexpr int kAreaAutoNumberOff = 218;
constexpr int kDizOff = 250;
// 5 entries of 50 bytes make 250, so the block at 250 ends at 500, exactly where the viewer table
// starts.
constexpr int kDizStoredBytes = kDizStoredEntries * kDizEntrySize;
constexpr int kViewersOff = 500;
constexpr int kGifformatOff = 1000;
constexpr int kGifformatWidth = 25;
constexpr int kGifformatMax = 24;

// Copies text (cut at a zero byte and at max bytes) to p, zero-padding up to
// width bytes.
void put_string(uint8_t* p, std::string_view text, size_t max, size_t width) {
  // With no zero byte, find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find('\0'));
  text = text.substr(0, max);
  // The caller must keep max no larger than width, since the copy is bounded by max and the
  // clearing by width. With max equal to width, a full-length text has no terminator.
  std::memset(p, 0, width);
  if (!text.empty()) std::memcpy(p, text.data(), text.size());
}

}  // namespace

std::string DizTable::extension(int i) const {
  if (i < 0 || i >= kDizEntries) return {};
  return field_zstring(bytes.data() + i * kDizEntrySize, kDizExtWidth + 1);
}

std::string DizTable::command(int i) const {
  if (i < 0 || i >= kDizEntries) return {};
  // Entry 1, for example, has its command at 50 + 5 = 55, and the read is bounded to the 45 bytes
  // up to the next entry.
  return field_zstring(bytes.data() + i * kDizEntrySize + kDizCommandOffset,
                       kDizEntrySize - kDizCommandOffset);
}

void DizTable::set_entry(int i, std::string_view ext, std::string_view cmd) {
  if (i < 0 || i >= kDizEntries) return;
  uint8_t* e = bytes.data() + i * kDizEntrySize;
  // Tables are compared and saved as raw bytes, so leftovers of a longer earlier text would make
  // equal entries differ.
  std::memset(e, 0, kDizEntrySize);
  store_text(e, ext, kDizExtWidth);
  store_text(e + kDizCommandOffset, cmd, kDizCommandWidth);
}

std::string ViewerTable::extension(int i) const {
  if (i < 0 || i >= kViewerEntries) return {};
  // The extension field ends where the mode word begins, so the mode's offset is also its width of
  // 4.
  return field_zstring(bytes.data() + i * kViewerEntrySize, kViewerModeOffset);
}

int16_t ViewerTable::mode(int i) const {
  // An index out of range reads as mode 0, the same as an entry with no mode.
  if (i < 0 || i >= kViewerEntries) return 0;
  return get_i16le(bytes.data() + i * kViewerEntrySize + kViewerModeOffset);
}

std::string ViewerTable::command(int i) const {
  if (i < 0 || i >= kViewerEntries) return {};
  return field_zstring(bytes.data() + i * kViewerEntrySize + kViewerCommandOffset,
                       kViewerEntrySize - kViewerCommandOffset);
}

void ViewerTable::set_entry(int i, std::string_view ext, int16_t m, std::string_view cmd) {
  if (i < 0 || i >= kViewerEntries) return;
  uint8_t* e = bytes.data() + i * kViewerEntrySize;
  std::memset(e, 0, kViewerEntrySize);
  store_text(e, ext, kViewerExtWidth);
  put_i16le(e + kViewerModeOffset, m);
  store_text(e + kViewerCommandOffset, cmd, kViewerCommandWidth);
}

DizTable YorlConfig::initial_diz() {
  // Debian's de-archivers, each told to unpack the members named after the
  // archive into the current directory without asking anything. The program
  // reads most of these kinds itself; the commands serve the rest (ARJ) and
  // archives it cannot read.
  DizTable t;
  // The five entries fill exactly the part of the table that is saved; entries 5-9 stay empty.
  t.set_entry(0, "ZIP", "unzip -o -C -j -qq");
  t.set_entry(1, "ARJ", "arj e -y");
  t.set_entry(2, "LZH", "lhasa eifq");
  t.set_entry(3, "7Z", "7z e -y -ssc-");
  t.set_entry(4, "RAR", "unrar-free -x -f --extract-no-paths");
  return t;
}

int yorl_cfg_layout(std::span<const uint8_t> image) {
  // The word occupies bytes 10 and 11, so 12 bytes are the least that can be checked.
  if (image.size() < static_cast<size_t>(kYorlCfgLayoutOffset + 2)) return kCfgNoLayoutWord;
  return get_u16le(image.data() + kYorlCfgLayoutOffset) == kYorlCfgLayout ? kCfgLayoutOk
                                                                          : kCfgOtherLayout;
}

int decode_yorl_cfg(std::span<const uint8_t> image, YorlConfig* cfg) {
  int layout = yorl_cfg_layout(image);
  if (layout != kCfgLayoutOk) return layout;
  // Bytes past 1100 are dropped here, so the size tests below also bound every read to the known
  // layout.
  image = image.first(std::min(image.size(), static_cast<size_t>(kYorlCfgSize)));
  const uint8_t* b = image.data();
  // A field is taken only when the image holds all of its bytes.
  auto has = [&](int off, int width) { return static_cast<size_t>(off + width) <= image.size(); };
  auto text = [&](int off, std::string* out) {
    if (has(off, kTextWidth)) *out = field_text(b + off, kTextWidth);
  };
  // The target type is left open because the sort defaults are int16_t and the other settings
  // uint8_t. The source byte is unsigned, so a stored 0xFF arrives as 255, not -1.
  auto byte = [&](int off, auto* out) {
    if (has(off, 1)) *out = b[off];
  };
  auto word = [&](int off, int16_t* out) {
    if (has(off, 2)) *out = get_i16le(b + off);
  };
  text(kListingNameOff, &cfg->ListingName);
  text(kHeaderNameOff, &cfg->HeaderName);
  text(kDescFileOff, &cfg->Desc_File);
  text(kDefDescOff, &cfg->Def_Desc);
  byte(kDefOp1Off, &cfg->Def_Op1);
  byte(kDefOr1Off, &cfg->Def_Or1);
  byte(kDefOp2Off, &cfg->Def_Op2);
  byte(kDefOr2Off, &cfg->Def_Or2);
  byte(kAllUpperOff, &cfg->AllUpper);
  byte(kFileProcessingModeOff, &cfg->FileProcessingMode);
  byte(kLastDuplModeOff, &cfg->LastDuplMode);
  byte(kListFilenameFormatOff, &cfg->ListFilenameFormat);
  // Once a value other than -1 is in place, a later decode into the same record leaves it alone. A
  // stored -1 changes nothing.
  if (cfg->LastVideoMode == -1) word(kLastVideoModeOff, &cfg->LastVideoMode);
  if (cfg->DirectVideoWrites == -1) word(kDirectVideoWritesOff, &cfg->DirectVideoWrites);
  word(kConferenceOff, &cfg->Conference);
  word(kAreaAutoNumberOff, &cfg->AreaAutoNumber);
  if (has(kDizOff, kDizStoredBytes))
    std::memcpy(cfg->diz.bytes.data(), b + kDizOff, kDizStoredBytes);
  // The copy stops inside entry index 7, which starts at 462: 38 bytes of it are stored, 6 of them
  // before the command. If its 32 stored command bytes hold no zero, command(7) reads on into the
  // bytes already in the record.
  if (has(kViewersOff, kViewerStoredBytes)) {
    std::memcpy(cfg->viewers.bytes.data(), b + kViewersOff, kViewerStoredBytes);
  }
  if (has(kGifformatOff, kGifformatWidth)) {
    // A field with no zero byte would give 25 characters; the cut to 24 keeps the text within what
    // encoding can store.
    cfg->Gifformat = field_zstring(b + kGifformatOff, kGifformatWidth).substr(0, kGifformatMax);
  }
  return kCfgLayoutOk;
}

std::array<uint8_t, kYorlCfgSize> encode_yorl_cfg(const YorlConfig& cfg, std::string_view version) {
  std::array<uint8_t, kYorlCfgSize> img{};
  uint8_t* b = img.data();
  put_string(b, version, kVersionWidth, kVersionWidth);
  put_u16le(b + kYorlCfgLayoutOffset, kYorlCfgLayout);
  // The three names go in as strings with their zero byte (Desc_File's may
  // fall on offset 117); Def_Desc is copied 35 bytes wide.
  put_string(b + kListingNameOff, cfg.ListingName, kTextWidth, kTextWidth);
  put_string(b + kHeaderNameOff, cfg.HeaderName, kTextWidth, kTextWidth);
  // The width of 36 also clears byte 117, so a 35-character name still ends in a zero byte;
  // Def_Desc starts later, at 125.
  put_string(b + kDescFileOff, cfg.Desc_File, kTextWidth, kTextWidth + 1);
  put_string(b + kDefDescOff, cfg.Def_Desc, kTextWidth, kTextWidth);
  // Values outside 0-255 do not survive a save and load: 300 is stored as 44, and -1 comes back as
  // 255.
  b[kDefOp1Off] = static_cast<uint8_t>(cfg.Def_Op1 & 0xFF);
  b[kDefOr1Off] = static_cast<uint8_t>(cfg.Def_Or1 & 0xFF);
  b[kDefOp2Off] = static_cast<uint8_t>(cfg.Def_Op2 & 0xFF);
  b[kDefOr2Off] = static_cast<uint8_t>(cfg.Def_Or2 & 0xFF);
  b[kAllUpperOff] = cfg.AllUpper;
  b[kFileProcessingModeOff] = cfg.FileProcessingMode;
  b[kLastDuplModeOff] = cfg.LastDuplMode;
  b[kListFilenameFormatOff] = cfg.ListFilenameFormat;
  // A value still at -1 is written as it is, and reads back as not yet chosen.
  put_i16le(b + kLastVideoModeOff, cfg.LastVideoMode);
  put_i16le(b + kDirectVideoWritesOff, cfg.DirectVideoWrites);
  put_i16le(b + kConferenceOff, cfg.Conference);
  put_i16le(b + kAreaAutoNumberOff, cfg.AreaAutoNumber);
  // DIZ entries 5-9 are not written, so changes to them last only as long as the record in memory.
  std::memcpy(b + kDizOff, cfg.diz.bytes.data(), kDizStoredBytes);
  std::memcpy(b + kViewersOff, cfg.viewers.bytes.data(), kViewerStoredBytes);
  // One byte less than the field is used for text, so byte 1024 stays zero.
  put_string(b + kGifformatOff, cfg.Gifformat, kGifformatMax, kGifformatWidth);
  return img;
}

// Changes just the settings named here; the names, sort defaults, DIZ table and remaining viewer
// entries keep what the record already holds.
void apply_first_run_defaults(YorlConfig* cfg) {
  cfg->Gifformat = "{W}x{H}x{C} - {D}";
  cfg->ListFilenameFormat = 0;
  cfg->FileProcessingMode = 0;
  cfg->AllUpper = 1;
  cfg->viewers.set_entry(0, "GIF", 3, "VPIC {}");
}

}  // namespace yorl
