// Writes the seed corpus of the fuzz targets: a demo board made with the
// project's own encoders (mkdemo's generator), its files sorted into the
// targets that read each kind, and a few inputs per target made with the
// encoders of the formats the board does not hold. The real PCBoard files
// are not copied: fuzz/run.sh names their folder as a further corpus.
//
//   make_seeds OUT [HELP_FILE] [HELP_SOURCES]
//
// OUT/<target>/ gets the seeds of each target (fuzz/run.sh's names);
// HELP_FILE is the built YORL.HLP, HELP_SOURCES the folder of its topics.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/adb_line.h"
#include "core/adb_merge.h"
#include "core/confinfo.h"
#include "core/desc_lists.h"
#include "core/hash_cache.h"
#include "core/text.h"
#include "core/written_list.h"
#include "mkdemo/demo_board.h"
#include "proc/queue_text.h"

namespace fs = std::filesystem;
using namespace yorl;

namespace {

// Set once in main, before the first call of seed, and made absolute there; every seed's folder
// hangs below it.
fs::path g_out;
int g_count = 0;

// Writes one seed as OUT/target/name. A second seed with the same target and name replaces the
// first, though g_count counts both. Binary mode keeps CR LF pairs, zero bytes and 0x1A as given.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
  const fs::path dir = g_out / target;
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << bytes;
  ++g_count;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool is_text(const std::string& bytes) {
  return bytes.find('\0') == std::string::npos && !bytes.empty();
}

// The first file name of a DIR file's entry lines, for the upload entry seeds.
std::string first_entry_name(const std::string& dir) {
  // Steps from line to line. The length test comes first because columns 25 and 28, the hyphens of
  // a date like mm-dd-yy, are read without a further check. Lines that begin with a blank are
  // passed over.
  for (size_t at = 0; at < dir.size();) {
    const size_t lf = dir.find('\n', at);
    const std::string line = dir.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
    if (line.size() > 31 && line[0] != ' ' && line[25] == '-' && line[28] == '-')
      return line.substr(0, line.find(' '));
    if (lf == std::string::npos) break;
    at = lf + 1;
  }
  return "";
}

// Sorts the files of the demo board into the targets that read them.
void board_seeds(const fs::path& board) {
  // The running number keeps files of the same name in different folders apart; without it the
  // later one would overwrite the earlier seed.
  int n = 0;
  for (const auto& e : fs::recursive_directory_iterator(board)) {
    if (!e.is_regular_file()) continue;
    const std::string name = upper_ascii(e.path().filename().string());
    const std::string bytes = read_file(e.path());
    const std::string tag = std::to_string(++n) + "-" + name;
    // The last four characters with the dot, in capitals because the name was raised above:
    // foo.adb gives .ADB. A name of four characters or fewer gives an empty extension.
    const auto ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
    if (ext == ".ADB" || ext == ".NEW") {
      seed("adb_line", tag, bytes);
      // Two bytes in front choose a cut, as split_input reads them: 0 leaves the first part empty
      // and the whole file in the second. The length is passed because a literal with zero bytes
      // would otherwise end at the first one.
      seed("adb_merge", tag, std::string("\x00\x00", 2) + bytes);
    } else if (name == "AREAS.LST") {
      seed("area_list", tag, bytes);
    } else if (name == "YORL.CFG") {
      seed("yorl_cfg", tag, bytes);
    } else if (name == "PCBOARD.DAT") {
      seed("pcboard_dat", tag, bytes);
    } else if (name.find("CNAMES") != std::string::npos) {
      seed("cnames", tag, bytes);
    } else if (name == "CONFINFO.DAT") {
      seed("confinfo", tag, std::string(1, '\x03') + bytes);
    } else if (name == "AREAINFO.DAT") {
      seed("areainfo", tag, bytes);
    } else if (name == "DIR.LST") {
      seed("dir_lst", tag, bytes);
    } else if (name == "WRITTEN.LST") {
      seed("written_list", tag, bytes);
    } else if (ext == ".GIF") {
      // Laid out as the gif target cuts it: 20 bytes of head, the format up to a zero byte, then
      // the description. The format has 17 characters, within the 24 that the target keeps.
      seed("gif", tag,
           bytes.substr(0, 20) + "{W}x{H}x{C} - {D}" + std::string(1, '\0') +
               "A picture of the harbour at dusk");
    } else if (ext == ".ZIP") {
      seed("archive_member", tag, bytes);
    } else if (is_text(bytes)) {
      // Reached only by files that no name or extension above has claimed, so a text file with a
      // known name does not come here.
      seed("dir_file", tag, bytes);
      seed("desc_lists", tag, bytes);
      seed("desc_file", tag, bytes);
      seed("browse", tag, std::string(1, '\0') + bytes.substr(0, 4000));
      // The upload's name is taken from the same file, so the search in the target has an entry to
      // find. A file without an entry line gives no upload_entry seed.
      const std::string first = first_entry_name(bytes);
      if (!first.empty()) seed("upload_entry", tag, "C:\\PCB\\UPLOAD\\" + first + "\n" + bytes);
    }
  }
}

// A tar archive (ustar) of one member.
std::string tar_of(const std::string& name, const std::string& data) {
  // The header is one block of 512 zero bytes, and each replace below puts in as many bytes as it
  // takes out, so later offsets hold. The name must fit its field of 100 bytes.
  std::string h(512, '\0');
  h.replace(0, name.size(), name);
  // Writes width - 1 octal digits with leading zeros and leaves the field's last byte zero as its
  // end. A size of 32 in a field of 12 becomes 00000000040.
  auto octal = [&h](size_t at, size_t width, unsigned long v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*lo", static_cast<int>(width - 1), v);
    h.replace(at, width - 1, buf);
  };
  octal(100, 8, 0644);
  octal(108, 8, 0);
  octal(116, 8, 0);
  octal(124, 12, data.size());
  octal(136, 12, 830000000);
  h[156] = '0';
  h.replace(257, 6, std::string("ustar\0", 6));
  h.replace(263, 2, "00");
  // The checksum is the sum of all header bytes with its own field counted as eight blanks. It
  // must therefore come after every other field; a change made later would spoil it.
  h.replace(148, 8, "        ");
  unsigned long sum = 0;
  for (unsigned char c : h) sum += c;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06lo", sum);
  h.replace(148, 7, std::string(buf, 6) + '\0');
  std::string out = h + data;
  // Fills the data up to a whole block and adds the two zero blocks that end an archive. With 32
  // bytes of data, 544 is rounded up to 1024 and the result is 2048 bytes.
  out.resize((out.size() + 511) / 512 * 512 + 1024, '\0');
  return out;
}

void encoder_seeds(const std::string& help_file, const std::string& help_sources) {
  // Database lines of every kind of entry, and a pair for the merge.
  std::vector<AdbEntry> entries(3);
  entries[0].name = "FOO";
  entries[0].ext = "ZIP";
  entries[0].size = 123456;
  entries[0].date = 0x2A21;
  entries[0].text = "First line\nSecond line";
  entries[1].type = kAdbPercent;
  entries[1].text = "%C:\\PCB\\GEN\\HEADER";
  entries[2].type = kAdbText;
  entries[2].text = "---- A text line of the listing ----";
  std::string db;
  unsigned char lines[kAdbGroupBytes];
  for (size_t i = 0; i < entries.size(); ++i) {
    // Each entry gets its own number so that neighbours do not join into one group. Only the first
    // r.count lines of the buffer belong to this entry.
    const AdbEncoded r = adb_encode(entries[i], static_cast<uint16_t>(i + 1), lines);
    db.append(reinterpret_cast<const char*>(lines), static_cast<size_t>(r.count) * kAdbLineSize);
  }
  seed("adb_line", "entries", db);
  // Reuses the buffer, whose lines db already holds as copies. The mark names FOO.ZIP, the first
  // entry of db, so the second part of the pair replaces an entry and then brings it.
  adb_put_replace_mark(lines, 9, "FOO", "ZIP");
  const std::string mark(reinterpret_cast<const char*>(lines), kAdbLineSize);
  // Half of the database, rounded down to whole lines so that no line is cut: five lines would
  // give two.
  const std::string half = db.substr(0, db.size() / 2 / kAdbLineSize * kAdbLineSize);
  // The length of the first part, stored low byte first as split_input expects it. It is smaller
  // than the rest of the input, so the remainder taken there leaves it unchanged.
  const uint16_t at = static_cast<uint16_t>(half.size());
  seed("adb_merge", "pair",
       std::string{static_cast<char>(at & 0xff), static_cast<char>(at >> 8)} + half + mark + db);

  std::vector<conflist> confs(2);
  confs[0].index_name = "C:\\PCB\\MAIN\\INDEX";
  confs[0].use_indexing = 1;
  const std::vector<uint8_t> ci = encode_confinfo(confs);
  seed("confinfo", "two", std::string(1, '\x02') + std::string(ci.begin(), ci.end()));

  std::vector<HashRecord> hashes(2);
  hashes[0].path = "/srv/bbs/dl1/FOO.ZIP";
  hashes[0].size = 123456;
  hashes[0].mtime_ns = 830000000000000000;
  hashes[1].path = "/srv/bbs/dl2/BAR.ARJ";
  seed("hash_cache", "two", encode_hash_cache(hashes));

  std::map<std::string, WrittenRecord> recs;
  recs["C:\\PCB\\GEN\\DIR.LST"] = {7584, content_hash("x"), kWrittenByYorl};
  recs["C:\\PCB\\GEN\\DLDIR1"] = {20798, content_hash("y"), kWrittenImported};
  seed("written_list", "two", WrittenList::format(recs));
  // The map is filled further, so this second seed holds four records: the two above and two that
  // also carry a layout or an extra named field.
  recs["C:\\PCB\\GEN\\DIR"] = {4805, content_hash("z"), kWrittenByYorl, FileLayout{true, true}};
  recs["C:\\PCB\\GEN\\DLDIR2"] = {10, content_hash("w"), kWrittenHeld};
  recs["C:\\PCB\\GEN\\DLDIR2"].other_fields = {{"inode", "42"}};
  seed("written_list", "fields", WrittenList::format(recs));

  // The upload_check target gives every input to all of its readers, so requests, descriptions and
  // archives share one folder. This line has a token of eight hex digits and 120 seconds, within
  // the 1 to 3600 that the target checks.
  seed("upload_check", "request",
       "/TEST 0000ABCD 120 C:\\PCB\\UPLOAD\\FOO.ZIP C:\\PCB\\WORK\\UPDESC.1 --no-dupes\r\n");
  seed("upload_check", "diz", "  A program\r\nof two lines\r\n\r\n\x1a");
  // An ARJ archive's headers: the main header, a member CON.TXT with its
  // three bytes, the end; each header with its CRC-32, as ARJ writes them.
  {
    const auto crc32 = [](const std::string& b) {
      uint32_t c = 0xFFFFFFFFu;
      for (unsigned char x : b) {
        c ^= x;
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
      }
      return ~c;
    };
    // The lowest n bytes of v, low byte first: le(39, 2) gives 27 00 in hex.
    const auto le = [](uint32_t v, int n) {
      std::string o;
      for (int i = 0; i < n; ++i) o.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
      return o;
    };
    const auto header = [&](int type, const std::string& name, const std::string& data) {
      // The fixed part is 30 bytes, which its first byte, 0x1e, states; a field added here must
      // change that byte too. The name and an empty comment follow, each with its zero byte. For
      // CON.TXT the whole is 39 bytes, the size written in front and the range its CRC covers.
      std::string basic = std::string("\x1e\x0b\x01\x02\x00\x00", 6) + static_cast<char>(type) +
                          '\0' + le(0x5D930000, 4) + le(static_cast<uint32_t>(data.size()), 4) +
                          le(static_cast<uint32_t>(data.size()), 4) + le(crc32(data), 4) +
                          std::string(6, '\0') + name + '\0' + '\0';
      return "\x60\xEA" + le(static_cast<uint32_t>(basic.size()), 2) + basic + le(crc32(basic), 4) +
             le(0, 2) + data;
    };
    // Type 2 marks the main header and 0 a member. A header size of zero ends the archive. CON is
    // a device name in DOS, which gives the name check such a case.
    seed("upload_check", "arj",
         header(2, "T.ARJ", "") + header(0, "CON.TXT", "abc") + std::string("\x60\xEA\0\0", 4));
  }
  seed("upload_queue", "queue", "C:\\PCB\\UPLOAD\\FOO.ZIP\r\nBAR.ZIP   \r\n\x1a");
  QueueRecord q;
  q.taken_size = 24;
  q.taken_hash = content_hash("C:\\PCB\\UPLOAD\\FOO.ZIP\r\n");
  q.lines.push_back({830000000, "C:\\PCB\\UPLOAD\\FOO.ZIP"});
  seed("upload_queue", "record", format_queue_record(q));

  // Four keys, as the target takes two bytes for each. The length is explicit because the bytes
  // include zeros.
  seed("key_macro", "keys", std::string("\x0d\x00\x44\x01\x1b\x00q\x00", 8));
  // The d after ESC is written as \x64 because a plain d is a hex digit and would become part of
  // the escape before it.
  const char* sequences[] = {"\x1b[A\x1b[1;5D\x1bOP", "\x1b\x1b[12~\x1b\x64",
                             "\x1b[<0;10;5M\x1b[<0;10;5m", "\xc3\xa9\x7f\x08\x03",
                             "\x1b[23~\x1bOA\x1b[[A"};
  // The index becomes the first byte, which the target reads as options, so the order of the
  // sequences matters: number 3 sets bits 0 and 1, which turns UTF-8 on for the two-byte character
  // in that sequence.
  for (int i = 0; i < 5; ++i)
    seed("key_decode", "seq" + std::to_string(i),
         std::string(1, static_cast<char>(i)) + sequences[i]);

  // Has an empty first line, leading blanks, a tab, a line past 45 characters and text behind the
  // 0x1A. The literal is split before "after" because a and f are hex digits and would lengthen
  // the escape.
  seed("diz", "diz",
       "\r\n  DIRSORT 2.0 - sorts directories on disk\r\n\tBy a sysop, for sysops. A long line "
       "that runs on past the forty-five characters a line holds\r\n\r\n\x1a"
       "after");
  seed("archive_member", "tar", tar_of("FILE_ID.DIZ", "A tool for sysops\r\nsecond line\r\n"));
  seed("archive_member", "tar-sub", tar_of("docs/desc.sdi", "Described in a folder\r\n"));
  seed("desc_lists", "files.bbs", write_files_bbs(entries));
  seed("desc_lists", "descript.ion", write_descript_ion(entries));
  seed("desc_file", "desc",
       "FOO.ZIP       A description from the description file\nBAR      ARJ  Another\n");
  seed("browse", "directives",
       std::string(1, '\x05') +
           "@ /title=\"Matches found for:  FOO\"/winL=5/winR=70-winT=3-align=center\n"
           "@ \\color=A1\\color=E14\\color=O15\n\nText\tline\n");

  // Both help arguments may be left out, and a help file that is missing or empty just gives no
  // seed.
  if (!help_file.empty()) {
    const std::string hlp = read_file(help_file);
    if (!hlp.empty()) seed("help", "YORL.HLP", hlp);
  }
  if (!help_sources.empty() && fs::is_directory(help_sources)) {
    for (const auto& e : fs::directory_iterator(help_sources))
      if (e.is_regular_file())
        seed("browse", e.path().filename().string(), std::string(1, '\0') + read_file(e.path()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_seeds OUT [HELP_FILE] [HELP_SOURCES]\n");
    return 2;
  }
  g_out = fs::absolute(argv[1]);
  std::error_code ec;
  // Everything in OUT is deleted first, including inputs added since the last run, so the folder
  // must hold nothing else worth keeping.
  fs::remove_all(g_out, ec);
  fs::create_directories(g_out);
  demo::DemoOptions opt;
  // The board is built inside OUT only for as long as board_seeds reads it, and is removed
  // afterwards so that just the targets' folders remain. No target may be called board.
  opt.host_root = (g_out / "board").string();
  std::string err;
  if (demo::make_demo_board(opt, &err) != demo::kDemoOk) {
    std::fprintf(stderr, "make_seeds: the demo board: %s\n", err.c_str());
    return 1;
  }
  board_seeds(g_out / "board");
  fs::remove_all(g_out / "board", ec);
  encoder_seeds(argc > 2 ? argv[2] : "", argc > 3 ? argv[3] : "");
  std::printf("make_seeds: %d seeds in %s\n", g_count, g_out.c_str());
  return 0;
}
