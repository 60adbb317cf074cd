// Parsing PCBOARD.DAT and CNAMES from bytes, and the thin file readers.
#include "core/pcboard_dat.h"

#include <algorithm>

#include "core/record_text.h"
#include "platform/dos_file.h"

namespace yorl {

// Indexed by ConfReadEvent, so the rows must stay in the enum's order. Each text is split at its
// commas into title, prompt and body lines: a comma inside a sentence is a line break, and two in
// a row leave a field empty.
const ConfReadMessage kConfReadMessages[kConfEventCount] = {
    {"File not found,,YORL couldn't find the PCBOARD.DAT file.,Please set the PCBDAT "
     "environmental,variable in your AUTOEXEC.BAT file.,  (Example:  "
     "PCBDAT=C:\\PCB\\PCBOARD.DAT,",
     5000},
    {"File Open Error,,,Couldn't open PCBOARD.DAT,Retrying Operation.....,", 2000},
    {"File not found,,YORL couldn't find the CNAMES file.,Please check your PCBoard setup,", 3000},
    {"File Open Error,,Couldn't read CNAMES file,Retrying operation...,", 2000},
    {"Memory Allocation Error,,Couldn't allocate Conference space,", 4000},
};

namespace {

// Splits text into lines at LF, dropping one CR before each LF. With
// keep_last, text after the last LF is a (final) line too.
std::vector<std::string> split_lines(std::string_view text, bool keep_last, bool* unterminated) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) break;
    size_t end = lf;
    // The test against start keeps an empty line from looking at the byte before it, which belongs
    // to the previous line or lies outside the text. "A\r\n\nB" gives "A", "" and the rest "B".
    if (end > start && text[end - 1] == '\r') --end;
    lines.emplace_back(text.substr(start, end - start));
    start = lf + 1;
  }
  bool rest = start < text.size();
  if (unterminated != nullptr) *unterminated = rest;
  if (rest && keep_last) {
    std::string_view tail = text.substr(start);
    // A read that stopped between CR and LF leaves a CR here that the loop above had no LF to drop
    // with.
    if (!tail.empty() && tail.back() == '\r') tail.remove_suffix(1);
    lines.emplace_back(tail);
  }
  return lines;
}

// A value as a C string would hold it: cut at a zero byte and at width.
std::string cut_value(std::string_view line, size_t width) {
  line = line.substr(0, line.find('\0'));
  return std::string(line.substr(0, width));
}

}  // namespace

int parse_pcboard_dat(std::span<const uint8_t> bytes, PcbDat* out) {
  // What a text-mode read of 2000 bytes yields: CR LF as LF, up to a Ctrl-Z.
  std::string text;
  text.reserve(kPcbDatReadBytes);
  // The limit counts bytes of text, not of input: dropped CRs take no room, so with raw bytes the
  // loop may go past input byte 2000.
  for (size_t i = 0; i < bytes.size() && text.size() < static_cast<size_t>(kPcbDatReadBytes); ++i) {
    uint8_t c = bytes[i];
    if (c == 26) break;
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(static_cast<char>(c));
  }
  *out = PcbDat{};
  out->lines = split_lines(text, true, nullptr);
  // The named values are looked up in out->lines, so the split has to come first.
  out->sysop = cut_value(pcboard_dat_line(*out, kPcbDatSysOpLine), kSysOpWidth);
  out->cnames_path = cut_value(pcboard_dat_line(*out, kPcbDatCnamesLine), kCnamesPathWidth);
  out->bbs_name = cut_value(pcboard_dat_line(*out, kPcbDatBbsNameLine), kBbsNameWidth);
  return static_cast<int>(out->lines.size());
}

// The view points into dat.lines and holds only while dat is neither changed nor destroyed.
std::string_view pcboard_dat_line(const PcbDat& dat, int n) {
  if (n < 1 || static_cast<size_t>(n) > dat.lines.size()) return {};
  return dat.lines[static_cast<size_t>(n) - 1];
}

uint8_t cnames_number(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  unsigned value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    // Masking at each digit keeps a long number from overflowing and leaves the low byte right,
    // since 65536 is a multiple of 256: "300" gives 44, and "70000" becomes 4464 and gives 112.
    value = (value * 10 + static_cast<unsigned>(line[i] - '0')) & 0xFFFF;
  }
  return static_cast<uint8_t>(value & 0xFF);
}

int parse_cnames_block(std::span<const std::string> lines, conflist* out) {
  // Takes line numbers counted from 1; a line past the block is empty, which the calls below turn
  // into an empty text or 0.
  auto line = [&](int n) -> std::string_view {
    if (n < 1 || static_cast<size_t>(n) > lines.size()) return {};
    return lines[static_cast<size_t>(n) - 1];
  };
  *out = conflist{};
  out->name = stored_text(line(1), kConfNameWidth);
  out->pub_sort = cnames_number(line(14));
  out->pub_dir_file = stored_text(line(15), kConfUploadWidth);
  out->pub_upload_dir = stored_text(line(16), kConfUploadWidth);
  out->priv_sort = cnames_number(line(17));
  out->priv_dir_file = stored_text(line(18), kConfUploadWidth);
  out->priv_upload_dir = stored_text(line(19), kConfUploadWidth);
  out->conf_dir_file = stored_text(line(30), kConfListPathWidth);
  out->dir_lst = stored_text(line(31), kConfListPathWidth);
  out->dlpath_lst = stored_text(line(33), kConfListPathWidth);
  return 0;
}

int parse_cnames(std::span<const uint8_t> bytes, std::vector<conflist>* out, CnamesInfo* info) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  CnamesInfo local;
  std::vector<std::string> lines = split_lines(text, false, &local.unterminated);
  local.lines = static_cast<int>(lines.size());
  // Integer division drops the incomplete block: 70 lines make 2 blocks and leave 4 ignored. 16600
  // lines would make 503, are held to 500 and leave 100 ignored.
  size_t blocks = std::min(lines.size() / kCnamesBlockLines, static_cast<size_t>(kMaxConfs));
  local.ignored_lines = static_cast<int>(lines.size() - blocks * kCnamesBlockLines);
  out->assign(blocks, conflist{});
  std::span<const std::string> all(lines);
  for (size_t b = 0; b < blocks; ++b) {
    parse_cnames_block(all.subspan(b * kCnamesBlockLines, kCnamesBlockLines), &(*out)[b]);
  }
  if (info != nullptr) *info = local;
  return static_cast<int>(blocks);
}

int read_pcboard_dat(std::string_view dos_path, PcbDat* out) {
  platform::DosFile f;
  int rc = f.open(dos_path, platform::kOpenRead, true, platform::kDenyNone);
  if (rc != platform::kFileOk) return rc < 0 ? rc : platform::kFileNotFound;
  std::vector<uint8_t> buf(kPcbDatReadBytes);
  long n = f.read(buf.data(), buf.size());
  f.close();
  // A negative count cast to size_t would be huge, so it becomes an empty buffer instead.
  buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
  parse_pcboard_dat(buf, out);
  return 0;
}

int read_cnames(std::string_view dos_path, std::vector<conflist>* out, CnamesInfo* info) {
  platform::DosFile f;
  int rc = f.open(dos_path, platform::kOpenRead, false, platform::kDenyNone);
  // The result shares its range with the conference count, so a positive code from open must not
  // pass through: it would read as that many conferences.
  if (rc != platform::kFileOk) return rc < 0 ? rc : platform::kFileNotFound;
  std::vector<uint8_t> bytes;
  uint8_t chunk[8192];
  long n;
  while ((n = f.read(chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  f.close();
  return parse_cnames(bytes, out, info);
}

}  // namespace yorl
