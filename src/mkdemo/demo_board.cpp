// The demo board: its contents (conferences, areas, files and descriptions)
// and the writer that puts PCBoard's files and YORL's database on disk.
#include "mkdemo/demo_board.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/adb_line.h"
#include "core/area_record.h"
#include "core/areainfo.h"
#include "core/confinfo.h"
#include "core/dir_lst.h"
#include "core/pcboard_dat.h"
#include "core/version.h"
#include "core/written_list.h"
#include "core/yorl_cfg.h"
#include "mkdemo/demo_formats.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace yorl::demo {
namespace {

namespace pf = yorl::platform;

// ---- The board's contents ---------------------------------------------------

struct Entry {
  // The kind decides which fields count: kFile uses the name, contents, stamp, description and
  // path, the other two only `text`. adb_entry and dir_listing branch on it and totals counts
  // kFile alone, so comment lines reach the database and the listing but not the file count.
  enum Kind { kFile, kPercent, kText } kind = kFile;
  // Files: 8.3 name split, contents, stamp, description lines, and the index
  // of the area's download path that holds the file.
  std::string name, ext, data;
  uint16_t date = 0, time = 0;
  // The size listed when no contents are made (a benchmark entry); 0: the
  // contents' size.
  uint32_t size = 0;
  // One element per listed line. file_entry cuts each to kAdbDescTextMax; lines pushed on
  // afterwards, such as the "Uploaded by" ones, are not cut and must fit by themselves.
  std::vector<std::string> desc;
  int path = 0;
  // Comment lines: the whole line (a percent line with its "%").
  std::string text;
};

// write_conference turns an area into its files on disk, its .ADB database, its DIR file and its
// record in AREAS.LST. Paths that are not used stay empty; they are skipped when directories are
// made and when DLPATH.LST is built.
struct Area {
  std::string name, desc;
  std::string path[3];
  std::string dirfile;
  int key1 = kSortFilename, ord1 = kSortAscending, key2 = kSortNone, ord2 = kSortAscending;
  std::vector<Entry> entries;
  // A benchmark area whose entries are made only when it is written (a
  // board of 1.5 million entries is never held whole): their number, the
  // area's 1-based number, and whether its files go on disk.
  int generated = 0;
  int number = 0;
  bool on_disk = false;
};

// The upload lists end up in different places: `pub` and `priv` on disk, in their databases and in
// the listings; `pending` on disk, in the public DIR file and in PUBDIR.ADB, but not in the
// database; `unlisted` on disk alone. The upload areas have no record here, since
// place_upload_areas adds theirs when the conference is written.
struct Conference {
  conflist conf;
  std::vector<Area> areas;      // the regular areas
  Area pub, priv;               // the upload areas' database contents
  std::vector<Entry> pending;   // uploads the upload processor has logged, not yet merged
  std::vector<Entry> unlisted;  // uploads on disk that no listing names yet
  std::string gen;              // PCBoard's directory of this conference's lists
};

// Lines joined as a DOS text file: CR LF after every line.
std::string dos_text(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Splits the name at the first dot: DISKMAP.ZIP gives DISKMAP and ZIP. The description is taken by
// value, so a caller can hand the same `diz` to diz_zip and to this function.
Entry file_entry(std::string name83, std::string data, uint16_t date, uint16_t time,
                 std::vector<std::string> desc, int path = 0) {
  Entry e;
  e.kind = Entry::kFile;
  // Without a dot find returns npos, and substr(0, npos) then takes the whole name; README gets an
  // empty extension this way.
  const size_t dot = name83.find('.');
  e.name = name83.substr(0, dot);
  e.ext = dot == std::string::npos ? "" : name83.substr(dot + 1);
  e.data = std::move(data);
  e.date = date;
  e.time = time;
  // The minimum keeps resize from lengthening a short line with zero bytes.
  for (std::string& l : desc) l.resize(std::min<size_t>(l.size(), kAdbDescTextMax));
  e.desc = std::move(desc);
  e.path = path;
  return e;
}

// Callers pass the bare path; the "%" added here makes `text` the full line as it goes into the
// database and the DIR file.
Entry percent_line(std::string text) {
  Entry e;
  e.kind = Entry::kPercent;
  e.text = "%" + text;
  return e;
}

Entry text_line(std::string text) {
  Entry e;
  e.kind = Entry::kText;
  e.text = std::move(text);
  return e;
}

// A ZIP archive holding a FILE_ID.DIZ made of the description and the
// program's own text files; its members carry the archive's stamp.
std::string diz_zip(const std::vector<std::string>& diz,
                    const std::vector<std::pair<std::string, std::string>>& files, uint16_t date,
                    uint16_t time) {
  std::vector<ZipMember> members;
  members.push_back({"FILE_ID.DIZ", dos_text(diz), date, time});
  for (const auto& [name, text] : files) members.push_back({name, text, date, time});
  return zip_stored(members);
}

// A README or NOTES text that looks like what came with a shareware
// program of the time.
std::string readme(std::string_view title, std::string_view body) {
  // The title, a row of equal signs of the same length and a blank line come first; for "UNDEL
  // 3.0" the row has 9 signs. The body is then split at each LF, so that dos_text can end every
  // line with CR LF.
  std::vector<std::string> lines = {std::string(title), std::string(title.size(), '='), ""};
  std::string cur;
  for (char c : body) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // A body that ends in LF leaves nothing over, so no extra blank line follows; one without a
  // final LF still keeps its last line.
  if (!cur.empty()) lines.push_back(cur);
  return dos_text(lines);
}

uint16_t T(int h, int m) { return dos_time(h, m, 0); }
uint16_t D(int y, int m, int d) { return dos_date(y, m, d); }

// The fields of a conference as PCBoard's CNAMES block holds them.
conflist make_conf(const std::string& name, const std::string& gen, const std::string& upload,
                   int pub_sort, int priv_sort) {
  conflist c;
  c.name = name;
  c.pub_sort = static_cast<uint8_t>(pub_sort);
  c.pub_dir_file = gen + "\\UPLOAD";
  c.pub_upload_dir = upload + "\\";
  c.priv_sort = static_cast<uint8_t>(priv_sort);
  c.priv_dir_file = gen + "\\PRIVUPL";
  c.priv_upload_dir = upload + "P\\";
  c.conf_dir_file = gen + "\\DIR";
  c.dir_lst = gen + "\\DIR.LST";
  c.dlpath_lst = gen + "\\DLPATH.LST";
  return c;
}

// Sets the first download path only; an area with more directories fills path[1] or path[2]
// afterwards, as Communications does. Each area needs its own `dirfile`, because every DIR file is
// written whole and would replace an earlier one of the same name.
Area make_area(std::string name, std::string desc, std::string path1, std::string dirfile,
               int key1 = kSortFilename, int ord1 = kSortAscending, int key2 = kSortNone,
               int ord2 = kSortAscending) {
  Area a;
  a.name = std::move(name);
  a.desc = std::move(desc);
  a.path[0] = std::move(path1);
  a.dirfile = std::move(dirfile);
  a.key1 = key1;
  a.ord1 = ord1;
  a.key2 = key2;
  a.ord2 = ord2;
  return a;
}

// ---- Conference 0: the main board ---------------------------------------------

Conference main_board() {
  // This is the one conference with pending, unlisted and private uploads, so merging PUBDIR.ADB
  // and finding files that no listing names can be tried here.
  Conference c;
  c.gen = "C:\\PCB\\GEN";
  c.conf = make_conf("Main Board", c.gen, "C:\\PCB\\UPLOAD\\MAIN", 0, 0);

  Area util = make_area("General Utilities", "Disk, file and system utilities for MS-DOS",
                        "C:\\PCB\\DL\\UTIL", "C:\\PCB\\GEN\\DIR1");
  // make_demo_board writes this file from kUtilHead. Change both places together, or the percent
  // line names a file that is not there.
  util.entries.push_back(percent_line("C:\\PCB\\GEN\\UTILHEAD"));
  util.entries.push_back(
      text_line("All files in this area were checked with a current virus "
                "scanner."));
  {
    // One stamp serves the archive's members, the file on disk and the database entry. In the same
    // way one `diz` becomes both FILE_ID.DIZ and the listed description, so the archive and its
    // listing agree.
    const uint16_t d = D(1995, 3, 14), t = T(21, 40);
    std::vector<std::string> diz = {
        "DISKMAP v2.1 - Shows which files sit on", "which clusters of a floppy or hard disk.",
        "Colour map, fragmentation count, report", "to a text file.  Freeware."};
    util.entries.push_back(file_entry(
        "DISKMAP.ZIP",
        diz_zip(diz,
                {{"DISKMAP.DOC",
                  readme("DISKMAP 2.1",
                         "DISKMAP reads the file allocation table of a drive and draws one\n"
                         "cell per cluster.  Free clusters are dark, used ones are coloured\n"
                         "by the file they belong to.\n\nUsage: DISKMAP [drive:] [/R report]\n")}},
                d, t),
        d, t, diz));
  }
  {
    const uint16_t d = D(1994, 11, 2), t = T(8, 5);
    std::vector<std::string> diz = {
        "LISTFIX 1.3 - repairs text files with bare", "LF or CR line ends and strips trailing",
        "blanks and Ctrl-Z marks.  Handy before", "uploading listings to a BBS."};
    util.entries.push_back(file_entry(
        "LISTFIX.ZIP",
        diz_zip(diz,
                {{"LISTFIX.TXT", readme("LISTFIX 1.3",
                                        "LISTFIX file [file ...]\n\nEvery line end becomes CR LF; "
                                        "blanks at the end of a line\nand a Ctrl-Z at the end of "
                                        "the file are removed.\n")},
                 {"WHATSNEW.TXT", readme("What is new in 1.3",
                                         "- wildcards on the command line\n"
                                         "- keeps the file's date\n")}},
                d, t),
        d, t, diz));
  }
  {
    const uint16_t d = D(1996, 1, 20), t = T(13, 12);
    std::vector<std::string> diz = {"UNDEL 3.0 - brings back deleted files",
                                    "while their clusters are still free."};
    util.entries.push_back(
        file_entry("UNDEL30.ZIP",
                   diz_zip(diz,
                           {{"UNDEL.DOC", readme("UNDEL 3.0",
                                                 "Run UNDEL right after a file was deleted,\n"
                                                 "before anything new is written to the "
                                                 "drive.\n")}},
                           d, t),
                   d, t, diz));
  }
  c.areas.push_back(std::move(util));

  Area text = make_area("Text Files & Guides", "Guides, FAQs and lists for BBS callers",
                        "C:\\PCB\\DL\\TEXT", "C:\\PCB\\GEN\\DIR2");
  text.entries.push_back(file_entry(
      "MODEMFAQ.TXT",
      readme("Modem questions, answered",
             "Q: My modem connects at 2400 only.\nA: Check the init string: AT&F&C1&D2 is a good "
             "start.\n\nQ: What does ATZ do?\nA: It resets the modem to its stored "
             "profile.\n\nQ: Why do I see garbage after connecting?\nA: Terminal and BBS disagree "
             "about the data bits: use 8N1.\n"),
      D(1994, 6, 9), T(19, 30),
      {"Frequently asked questions about modems:", "init strings, speeds, flow control and",
       "the most common connection problems."}));
  text.entries.push_back(file_entry(
      "BBSLIST.TXT",
      readme("Boards in the 555 area",
             "Harbor Light BBS     555-0142  24h  PCBoard 15.2\nNorth Pier Exchange  555-0177  "
             "22-06 Wildcat!\nLantern Room         555-0190  24h  RemoteAccess\n"),
      D(1996, 2, 1), T(7, 45), {"Local BBS list, updated February 1996"}));
  text.entries.push_back(file_entry(
      "NEWUSER.TXT",
      readme("Welcome, new caller",
             "Please fill in the questionnaire (Q at the main menu).\nUploads earn you "
             "download credit: 1 KB up gives 3 KB down.\nBe polite on the message boards.\n"),
      D(1995, 9, 30), T(10, 0),
      {"Read this first: how the board works, the", "upload ratio and the house rules."}));
  // A name without a dot, so that the board also has an entry with an empty extension.
  text.entries.push_back(file_entry(
      "README",
      readme("About this area", "Text files here may be viewed on line with the (V)iew command.\n"),
      D(1995, 9, 30), T(10, 5), {"About this area (no extension)"}));
  c.areas.push_back(std::move(text));

  Area gifs = make_area("Pictures (GIF)", "Photos and drawings of the coast, GIF format",
                        "C:\\PCB\\DL\\GIFS", "C:\\PCB\\GEN\\DIR3", kSortDate, kSortDescending,
                        kSortFilename, kSortAscending);
  // The third argument of gif87a is the bits per pixel: 8 gives 256 colours, 4 gives 16. The last
  // one differs for every picture of the board.
  gifs.entries.push_back(file_entry("HARBOR.GIF", gif87a(800, 600, 8, 1), D(1996, 4, 2), T(22, 10),
                                    {"The harbour at dusk, seen from the pier"}));
  gifs.entries.push_back(
      file_entry("LIGHTHSE.GIF", gif87a(640, 480, 4, 2), D(1995, 8, 17), T(18, 0),
                 {"640x480x16 - The lighthouse on the point,", "drawn by the sysop"}));
  gifs.entries.push_back(file_entry("SUNSET.GIF", gif87a(320, 200, 8, 3), D(1994, 7, 4), T(20, 55),
                                    {"Sunset over the bay"}));
  gifs.entries.push_back(file_entry("COASTMAP.GIF", gif87a(1024, 768, 4, 4), D(1996, 3, 11),
                                    T(9, 20), {"Map of the coast with every beach marked"}));
  c.areas.push_back(std::move(gifs));

  Area comm = make_area("Communications", "Terminal programs, protocols and modem tools",
                        "C:\\PCB\\DL\\COMM", "C:\\PCB\\GEN\\DIR4");
  // A second download directory. The closing argument 1 of ZMODEM.TXT below is the index into
  // `path`, so that file lies in COMMOLD while TERMKIT.ZIP, with the default 0, lies in COMM.
  comm.path[1] = "C:\\PCB\\DL\\COMMOLD";
  comm.entries.push_back(text_line("---- Terminal programs ----"));
  {
    const uint16_t d = D(1995, 12, 5), t = T(23, 0);
    std::vector<std::string> diz = {"TERMKIT 1.0 - a small ANSI terminal with",
                                    "a dialing directory, ZMODEM downloads",
                                    "and a script language.  Shareware."};
    comm.entries.push_back(
        file_entry("TERMKIT.ZIP",
                   diz_zip(diz,
                           {{"TERMKIT.DOC", readme("TERMKIT 1.0",
                                                   "Alt-D opens the dialing directory, "
                                                   "PgDn starts a download.\n")}},
                           d, t),
                   d, t, diz));
  }
  comm.entries.push_back(file_entry(
      "ZMODEM.TXT",
      readme("ZMODEM in short",
             "ZMODEM sends files in frames with a CRC-32 each and can resume\n"
             "a transfer that was cut off.  Start it with the Z command.\n"),
      D(1993, 5, 22), T(16, 40), {"How ZMODEM works and why it resumes broken", "downloads"}, 1));
  c.areas.push_back(std::move(comm));

  Area info = make_area("BBS Information", "Rules, news and the sysop's notes",
                        "C:\\PCB\\DL\\BBSINFO", "C:\\PCB\\GEN\\DIR5");
  info.entries.push_back(file_entry("RULES.TXT",
                                    readme("House rules",
                                           "1. One account per caller.\n2. No pirated software.\n"
                                           "3. Keep the message boards friendly.\n"),
                                    D(1995, 1, 1), T(0, 10),
                                    {"The house rules of Harbor Light BBS"}));
  info.entries.push_back(file_entry("NEWS0396.TXT",
                                    readme("News, March 1996",
                                           "A second line was added: 555-0143.\n"
                                           "The Graphics & Art conference is open to everyone.\n"),
                                    D(1996, 3, 1), T(12, 0), {"Board news for March 1996"}));
  c.areas.push_back(std::move(info));

  // Uploads: two already in the database, one logged by the upload
  // processor and waiting to be merged, one on disk with no listing yet.
  {
    const uint16_t d = D(1996, 4, 10), t = T(2, 15);
    std::vector<std::string> diz = {"DIRSORT 2.0 - sorts directories on disk",
                                    "by name, extension, date or size."};
    Entry e = file_entry(
        "DIRSORT2.ZIP",
        diz_zip(diz, {{"DIRSORT.DOC", readme("DIRSORT 2.0", "DIRSORT [path] /N /E /D /S\n")}}, d,
                t),
        d, t, diz);
    // Added after the archive was built, so the uploader's line appears in the listing but not in
    // FILE_ID.DIZ.
    e.desc.push_back("Uploaded by: Marta Kowalski");
    c.pub.entries.push_back(std::move(e));
  }
  c.pub.entries.push_back(file_entry(
      "PIERFISH.TXT", readme("Fishing off the north pier", "Best at high tide, early morning.\n"),
      D(1996, 4, 12), T(6, 30), {"Notes on fishing off the north pier", "Uploaded by: Tom Reyes"}));
  {
    const uint16_t d = D(1996, 4, 15), t = T(23, 50);
    std::vector<std::string> diz = {"QCOPY 1.1 - copies files and checks them",
                                    "afterwards with a CRC-32."};
    Entry e = file_entry(
        "QCOPY11.ZIP",
        diz_zip(diz, {{"QCOPY.TXT", readme("QCOPY 1.1", "QCOPY source target\n")}}, d, t), d, t,
        diz);
    e.desc.push_back("Uploaded by: Lee Anders");
    // Kept out of c.pub on purpose of the merge: the public area's database and totals must not
    // count this file yet, while PCBoard's own DIR file already shows it.
    c.pending.push_back(std::move(e));
  }
  // The description is empty because nothing lists the file. description_file has a line for
  // TIDES96.TXT, so the name must be spelled the same in both places.
  c.unlisted.push_back(file_entry(
      "TIDES96.TXT",
      readme("Tide table 1996", "Jan 01  high 04:12  low 10:31\nJan 02  high 05:01  low 11:20\n"),
      D(1996, 4, 16), T(8, 0), {}));
  c.priv.entries.push_back(file_entry(
      "FORSYSOP.ZIP",
      diz_zip({"Logs of the node 2 crash, for the sysop."},
              {{"NODE2.LOG", readme("Node 2", "04-14-96 03:12  carrier lost, modem hung\n")}},
              D(1996, 4, 14), T(9, 0)),
      D(1996, 4, 14), T(9, 0),
      {"Logs of the node 2 crash, for the sysop.", "Uploaded by: Lee Anders"}));
  return c;
}

// ---- Conference 1: programming ------------------------------------------------

Conference programming() {
  // The `priv` area stays empty here, so its database and its DIR file are written as files of no
  // bytes and its record shows no files.
  Conference c;
  c.gen = "C:\\PCB\\PROG";
  c.conf = make_conf("Programming", c.gen, "C:\\PCB\\UPLOAD\\PROG", 2, 2);

  Area csrc = make_area("C and C++ Sources", "Libraries, examples and tools in C and C++",
                        "C:\\PCB\\DL\\PROG\\CSRC", "C:\\PCB\\PROG\\DIR1");
  csrc.entries.push_back(text_line("Sources only: compile them yourself with Turbo C or DJGPP."));
  {
    const uint16_t d = D(1995, 10, 8), t = T(14, 0);
    std::vector<std::string> diz = {"CRC32.C - table-driven CRC-32 in portable",
                                    "C, with a test program.  Public domain."};
    csrc.entries.push_back(file_entry(
        "CRC32.ZIP",
        diz_zip(diz,
                {{"CRC32.C", dos_text({"/* Table-driven CRC-32 (public domain). */",
                                       "unsigned long crc32(const unsigned char *p, int n);"})}},
                d, t),
        d, t, diz));
  }
  {
    const uint16_t d = D(1996, 2, 27), t = T(1, 30);
    std::vector<std::string> diz = {"HASHLIB 0.9 - open hashing for C: string",
                                    "keys, growing tables, iteration.",
                                    "Includes a word-count example."};
    csrc.entries.push_back(file_entry(
        "HASHLIB.ZIP",
        diz_zip(diz,
                {{"HASH.H", dos_text({"/* hashlib 0.9 */", "typedef struct hashtab hashtab;"})},
                 {"WORDS.C", dos_text({"#include \"hash.h\"", "int main(void) { return 0; }"})}},
                d, t),
        d, t, diz));
  }
  csrc.entries.push_back(file_entry("PTRTIPS.TXT",
                                    readme("Pointer tips",
                                           "Near pointers are 16 bits, far pointers 32.\n"
                                           "Huge pointers are normalised on every step.\n"),
                                    D(1994, 4, 18), T(11, 11),
                                    {"Near, far and huge pointers explained for", "16-bit C"}));
  c.areas.push_back(std::move(csrc));

  Area pas = make_area("Pascal Corner", "Turbo Pascal units and programs",
                       "C:\\PCB\\DL\\PROG\\PASCAL", "C:\\PCB\\PROG\\DIR2");
  {
    const uint16_t d = D(1995, 6, 30), t = T(17, 45);
    std::vector<std::string> diz = {"WINUNIT 2.2 - text windows, menus and",
                                    "pop-up boxes for Turbo Pascal 6 and 7."};
    pas.entries.push_back(file_entry(
        "WINUNIT.ZIP",
        diz_zip(
            diz,
            {{"WINUNIT.PAS", dos_text({"unit WinUnit;", "interface", "implementation", "end."})}},
            d, t),
        d, t, diz));
  }
  pas.entries.push_back(
      file_entry("TPHINTS.TXT", readme("Turbo Pascal hints", "{$R-} switches range checks off.\n"),
                 D(1993, 12, 12), T(15, 0),
                 {"Compiler switches every Turbo Pascal", "programmer should know"}));
  c.areas.push_back(std::move(pas));

  Area asmb = make_area("Assembly Language", "x86 assembly: sources, tutorials, references",
                        "C:\\PCB\\DL\\PROG\\ASM", "C:\\PCB\\PROG\\DIR3");
  asmb.entries.push_back(file_entry(
      "INT21REF.TXT",
      readme("INT 21h quick reference",
             "AH=3Dh  open file\nAH=3Eh  close file\n"
             "AH=3Fh  read file\nAH=40h  write file\n"),
      D(1994, 2, 3), T(20, 20), {"Quick reference of the DOS INT 21h calls", "most programs use"}));
  {
    const uint16_t d = D(1996, 3, 30), t = T(22, 22);
    std::vector<std::string> diz = {
        "TSRKIT - how to write a TSR that behaves:", "hooking INT 8 and INT 16h, checking",
        "InDOS, unloading cleanly.  Tutorial", "with MASM and TASM sources."};
    asmb.entries.push_back(
        file_entry("TSRKIT.ZIP",
                   diz_zip(diz,
                           {{"TSR.ASM", dos_text({"; TSR skeleton", "        .model tiny",
                                                  "        .code", "        end"})}},
                           d, t),
                   d, t, diz));
  }
  c.areas.push_back(std::move(asmb));

  // The single upload is public and already merged. With `pending` empty, write_conference makes
  // no PUBDIR.ADB for this conference.
  c.pub.entries.push_back(file_entry(
      "QSORTASM.TXT", readme("Quicksort in assembly", "; sorts words in place\n"), D(1996, 4, 8),
      T(19, 5), {"Quicksort of 16-bit words in 8086 assembly", "Uploaded by: Ana Li"}));
  return c;
}

// ---- Conference 2: graphics ---------------------------------------------------

Conference graphics() {
  Conference c;
  c.gen = "C:\\PCB\\ART";
  c.conf = make_conf("Graphics & Art", c.gen, "C:\\PCB\\UPLOAD\\ART", 4, 4);

  Area land = make_area("Landscapes", "Scanned and painted landscapes", "C:\\PCB\\DL\\ART\\LAND",
                        "C:\\PCB\\ART\\DIR1");
  land.entries.push_back(file_entry("DUNES.GIF", gif87a(640, 400, 8, 5), D(1995, 7, 7), T(7, 7),
                                    {"Sand dunes in morning light"}));
  // A description that states the size repeats the gif87a arguments by hand: 800, 600 and 4 bits
  // are 800x600x16. Keep the two in step when a picture changes.
  land.entries.push_back(file_entry("FJORD.GIF", gif87a(800, 600, 4, 6), D(1996, 1, 9), T(12, 34),
                                    {"800x600x16 - A fjord under low clouds"}));
  land.entries.push_back(file_entry("MEADOW.GIF", gif87a(320, 200, 4, 7), D(1994, 5, 5), T(5, 5),
                                    {"A summer meadow, painted with a mouse"}));
  c.areas.push_back(std::move(land));

  Area frac = make_area("Fractals", "Mandelbrot, Julia and other fractals",
                        "C:\\PCB\\DL\\ART\\FRACTAL", "C:\\PCB\\ART\\DIR2");
  frac.entries.push_back(file_entry("MANDEL1.GIF", gif87a(1024, 768, 8, 8), D(1995, 11, 11),
                                    T(11, 11), {"The whole Mandelbrot set, 256 colours"}));
  frac.entries.push_back(file_entry("JULIA.GIF", gif87a(640, 480, 8, 9), D(1995, 11, 12), T(12, 12),
                                    {"A Julia set near c = -0.8 + 0.156i"}));
  c.areas.push_back(std::move(frac));

  Area tools = make_area("Paint Programs", "Painting and conversion tools",
                         "C:\\PCB\\DL\\ART\\TOOLS", "C:\\PCB\\ART\\DIR3");
  {
    const uint16_t d = D(1996, 2, 14), t = T(14, 2);
    std::vector<std::string> diz = {"GIFINFO 1.2 - prints size, colours and",
                                    "comments of GIF pictures."};
    tools.entries.push_back(
        file_entry("GIFINFO.ZIP",
                   diz_zip(diz, {{"GIFINFO.TXT", readme("GIFINFO 1.2", "GIFINFO *.GIF\n")}}, d, t),
                   d, t, diz));
  }
  c.areas.push_back(std::move(tools));

  c.pub.entries.push_back(file_entry("GULLS.GIF", gif87a(640, 480, 4, 10), D(1996, 4, 13),
                                     T(16, 16),
                                     {"Gulls over the breakwater", "Uploaded by: Tom Reyes"}));
  return c;
}

// ---- Benchmark board: one conference of many areas ------------------------------

// A made-up name part of `len` capital letters, the same for the same seed.
std::string bench_word(uint64_t seed, int len) {
  std::string w;
  for (int i = 0; i < len; ++i) {
    // One step of a 64-bit linear congruential generator for each letter, wrapping at 2^64 as
    // unsigned arithmetic does. The low bits of such a generator repeat after few steps, so the
    // letter is taken from bit 33 upwards, reduced to 0-25 and added to 'A'.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    w += static_cast<char>('A' + (seed >> 33) % 26);
  }
  return w;
}

// The entries of a generated benchmark area: names as boards hold them
// (letters, then often a version number), a third of them drawn from a pool
// of 4000 that every area shares (1000 programs in four versions each, so
// the duplicate finder has real work), sizes, dates from 1990 on and three
// description lines. The same numbers give the same entries.
std::vector<Entry> bench_entries(int area_no, int count, bool on_disk) {
  static const char* const kExts[] = {"ZIP", "ARJ", "LZH", "EXE", "TXT", "GIF", ""};
  static const char* const kWords[] = {
      "shareware", "utility", "version", "graphics", "sound",  "blaster", "modem",      "terminal",
      "fast",      "small",   "archive", "viewer",   "editor", "game",    "adventure",  "support",
      "VGA",       "EGA",     "mouse",   "network",  "door",   "player",  "registered", "demo"};
  // The area number is mixed into the start value, so each area of the board follows a sequence of
  // its own and needs nothing from the areas before it.
  uint64_t seed = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(area_no) << 20);
  // Returns 0 to n - 1, so n must not be 0, and moves the shared `seed` on. Adding, dropping or
  // moving one call changes all later entries of the area.
  auto next = [&seed](uint32_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((seed >> 33) % n);
  };
  std::vector<Entry> out;
  out.reserve(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    std::string n83;
    if (next(3) == 0) {
      // pick / 4 chooses the program and pick % 4 its version. A pick of 10 gives program 2: 4 + 2
      // = 6 letters, version 2 + 1 = 3 and the extension kExts[2], LZH. The name depends on the
      // pick alone, so every area that draws 10 gets the same one. Six letters and a digit are the
      // most, which fits the 8 characters of a DOS name.
      const uint32_t pick = next(4000), program = pick / 4;
      n83 = bench_word(program, 4 + static_cast<int>(program % 3)) + std::to_string(pick % 4 + 1);
      if (*kExts[program % 6] != 0) n83 += std::string(".") + kExts[program % 6];
    } else {
      // The area number and the index occupy separate bits, as an area has at most 3000 entries,
      // so no two entries share this value: area 2, entry 5 gives 131072 + 5 + 7 = 131084.
      // Different seeds make equal names unlikely but do not rule them out.
      const uint64_t own = (static_cast<uint64_t>(area_no) << 16) + static_cast<uint64_t>(k) + 7;
      // 5 to 7 letters and, for about half of the names, one digit: never more than 8 characters.
      n83 = bench_word(own * 2654435761u, 5 + static_cast<int>(next(3)));
      if (next(2) == 0) n83 += std::to_string(next(10));
      // next(7) can also pick the empty last element; the name then gets no dot at all.
      const char* ext = kExts[next(7)];
      if (*ext != 0) n83 += std::string(".") + ext;
    }
    std::vector<std::string> desc;
    for (int l = 0; l < 3; ++l) {
      std::string line;
      // The limit is drawn again on each pass, from 30 to 43, so line lengths vary but never fall
      // below 30. The longest word has 10 letters, so no line grows past 42 + 1 + 10 = 53
      // characters.
      while (line.size() < 30 + next(14)) {
        if (!line.empty()) line += ' ';
        line += kWords[next(24)];
      }
      desc.push_back(line);
    }
    // Files that really go on disk stay small, 100 to 2099 bytes; the others are only listed and
    // claim 1000 to 2000999 bytes without holding any contents. The day drawn below ends at 28, so
    // it exists in every month.
    const uint32_t size = on_disk ? 100 + next(2000) : 1000 + next(2000000);
    const uint16_t date = D(1990 + static_cast<int>(next(37)), 1 + static_cast<int>(next(12)),
                            1 + static_cast<int>(next(28)));
    out.push_back(file_entry(n83, on_disk ? std::string(size, 'x') : std::string(), date, T(12, 0),
                             std::move(desc)));
    // Needed for the entries without contents: listed_size would otherwise fall back to
    // data.size() and list them with 0 bytes.
    out.back().size = size;
  }
  return out;
}

// `areas` includes the two upload areas, so areas - 2 regular ones are made: 3 gives one, 500
// gives 498. The uploads stay empty. make_demo_board checks both numbers before calling.
Conference bench_board(int areas, int entries) {
  Conference c;
  c.gen = "C:\\PCB\\GEN";
  c.conf = make_conf("Main Board", c.gen, "C:\\PCB\\UPLOAD\\MAIN", 0, 0);
  for (int i = 1; i <= areas - 2; ++i) {
    char name[40], desc[70], path[31], dirfile[31];
    std::snprintf(name, sizeof name, "Files Area %03d", i);
    std::snprintf(desc, sizeof desc, "Files of area %d of %d", i, areas - 2);
    std::snprintf(path, sizeof path, "C:\\PCB\\DL\\A%03d", i);
    std::snprintf(dirfile, sizeof dirfile, "C:\\PCB\\GEN\\DIR%d", i);
    Area a = make_area(name, desc, path, dirfile);
    if (entries > 0) {
      // Only the numbers are kept here; write_conference makes the entries from them when the
      // area's turn comes. Area 1 alone gets real files, the others just database and listing
      // lines.
      a.generated = entries;
      a.number = i;
      a.on_disk = i == 1;
      c.areas.push_back(std::move(a));
      continue;
    }
    char file[24];
    std::snprintf(file, sizeof file, "NOTE%04d.TXT", i % 10000);
    // Month and day follow the area number and stay valid: area 12 gives month 1 + 12 % 12 = 1 and
    // day 1 + 12 % 28 = 13. No day passes 28.
    a.entries.push_back(file_entry(file, readme(name, "A note.\n"), D(1995, 1 + i % 12, 1 + i % 28),
                                   T(12, 0), {std::string("Note of ") + name}));
    c.areas.push_back(std::move(a));
  }
  return c;
}

// ---- Writing ----------------------------------------------------------------

// Writes files by DOS path through the host layer, like the programs do.
class Writer {
 public:
  // After a failure mkdirs and write return at once, so a whole board can be written without
  // testing each call; make_demo_board asks once at the end and reports error().
  bool ok() const { return err_.empty(); }
  const std::string& error() const { return err_; }

  void mkdirs(std::string_view dos_dir) {
    if (!ok()) return;
    std::string cur;
    size_t i = 0;
    // Makes one level after another, because a directory can only be created below an existing
    // one: C:\PCB\GEN is taken as C:, C:\PCB and C:\PCB\GEN. After the last part i is size() + 1,
    // which ends the loop; an empty path makes one pass and creates nothing.
    while (i <= dos_dir.size()) {
      size_t j = dos_dir.find('\\', i);
      if (j == std::string_view::npos) j = dos_dir.size();
      cur = std::string(dos_dir.substr(0, j));
      // Must come before the `continue` lines below, or the loop would stay on the drive for ever.
      i = j + 1;
      if (cur.size() <= 2) continue;  // the drive itself
      pf::FindData fd;
      // A name that exists already is passed over, so asking for the same directory again does no
      // harm.
      if (pf::dos_stat(cur, &fd) == 0) continue;
      if (pf::dos_mkdir(cur) != 0) {
        err_ = "cannot create directory " + cur;
        return;
      }
    }
  }

  // Writes the bytes as the whole file (binary); with a date, the file gets
  // that modification stamp.
  void write(std::string_view dos_path, std::string_view bytes, uint16_t date = 0,
             uint16_t time = 0) {
    if (!ok()) return;
    const size_t slash = dos_path.rfind('\\');
    if (slash != std::string_view::npos) mkdirs(dos_path.substr(0, slash));
    pf::DosFile f;
    // The tests run from left to right and stop at the first failure: nothing is written unless
    // the file opened, and a short write counts as an error just as a failed close does.
    if (f.open(dos_path, pf::kOpenWrite, false) != pf::kFileOk ||
        f.write(bytes.data(), bytes.size()) != static_cast<long>(bytes.size()) || f.close() != 0) {
      err_ = "cannot write " + std::string(dos_path);
      return;
    }
    // The stamp is set once the file is closed, so that no later write of the contents renews it.
    // Date 0 leaves the file with the time of writing.
    if (date != 0 && pf::dos_set_ftime(dos_path, date, time) != 0) {
      err_ = "cannot set the date of " + std::string(dos_path);
    }
  }

  // Writes one of PCBoard's files and records it in WRITTEN.LST as what
  // YORL wrote: the demo board stands as YORL left it.
  void write_pcb(std::string_view dos_path, std::string_view bytes) {
    // The contents are recorded even when the write failed. That does not matter in the end,
    // because make_demo_board calls save_written only when no error was met.
    write(dos_path, bytes);
    written_.set(dos_path, bytes);
  }
  int save_written() { return written_.save(); }
  // save_written names no directory, so the list has to be given its root here first.
  void load_written(std::string_view root) { written_.load(root); }

  template <typename Bytes>
  void write_bytes(std::string_view dos_path, const Bytes& b) {
    write(dos_path, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  }

 private:
  std::string err_;
  WrittenList written_;
};

// The full host name of a file of an area: its download path, "\", name.
std::string entry_path(const Area& a, const Entry& e) {
  // e.path must be 0 to 2 and name a path that is set. For ZMODEM.TXT index 1 leads to
  // C:\PCB\DL\COMMOLD.
  return a.path[e.path] + "\\" + adb_file_name(e.name, e.ext);
}

uint32_t listed_size(const Entry& e) {
  return e.size != 0 ? e.size : static_cast<uint32_t>(e.data.size());
}

AdbEntry adb_entry(const Entry& e) {
  AdbEntry out;
  switch (e.kind) {
    case Entry::kFile: {
      out.type = kAdbHeader;
      out.name = e.name;
      out.ext = e.ext;
      out.size = listed_size(e);
      out.date = e.date;
      // The lines are joined with LF between them and none at the end, so the lines "a" and "b"
      // become a, LF, b. An entry without a description keeps an empty text.
      for (size_t i = 0; i < e.desc.size(); ++i) {
        if (i) out.text += '\n';
        out.text += e.desc[i];
      }
      break;
    }
    // Percent and text lines leave name, size and date at their defaults; the whole line is in
    // `text`.
    case Entry::kPercent:
      out.type = kAdbPercent;
      out.text = e.text;
      break;
    case Entry::kText:
      out.type = kAdbText;
      out.text = e.text;
      break;
  }
  return out;
}

// The database image of entries, numbered from first_seq as a save numbers
// them (every line of an entry carries its number).
std::string adb_image(const std::vector<Entry>& entries, uint16_t first_seq) {
  std::string out;
  // One buffer serves all entries. Only the enc.count lines just encoded are appended, so the
  // remains of a longer entry before it never reach the image.
  std::vector<unsigned char> buf(kAdbGroupBytes);
  uint16_t seq = first_seq;
  for (const Entry& e : entries) {
    AdbEncoded enc = adb_encode(adb_entry(e), seq, buf.data());
    out.append(reinterpret_cast<const char*>(buf.data()),
               static_cast<size_t>(enc.count) * kAdbLineSize);
    ++seq;
  }
  return out;
}

// The listing PCBoard shows for a database: what the DIR file writer makes
// of its lines.
std::string dir_listing(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& e : entries) {
    // Size and date come from the same sources as in adb_entry, so the listing and the database
    // show the same values. Comment lines are copied as they stand, a percent line with its "%".
    if (e.kind == Entry::kFile) {
      out += pcb_dir_entry(e.name, e.ext, listed_size(e), e.date, e.desc);
    } else {
      out += e.text + "\r\n";
    }
  }
  return out;
}

struct AreaTotals {
  uint16_t newest = 0;
  int16_t files = 0;
  int32_t bytes = 0;
};

AreaTotals totals(const std::vector<Entry>& entries) {
  AreaTotals t;
  for (const Entry& e : entries) {
    if (e.kind != Entry::kFile) continue;
    // A packed DOS date has the year in its high bits, then the month, then the day, so the larger
    // number is the later date. April 2, 1996 is 16 * 512 + 4 * 32 + 2 = 8322 and August 17, 1995
    // is 15 * 512 + 8 * 32 + 17 = 7953.
    t.newest = std::max(t.newest, e.date);
    ++t.files;
    t.bytes += static_cast<int32_t>(listed_size(e));
  }
  return t;
}

// The entries must be present, since the newest date and the counts are taken from them. For a
// generated area write_conference therefore passes the filled copy; the original has an empty list
// and would give a record with no files.
arealist area_record(const Area& a) {
  arealist r;
  r.set_text(AreaField::kName, a.name);
  r.set_text(AreaField::kDescription, a.desc);
  r.set_text(AreaField::kPath1, a.path[0]);
  r.set_text(AreaField::kPath2, a.path[1]);
  r.set_text(AreaField::kPath3, a.path[2]);
  r.set_text(AreaField::kDirFile, a.dirfile);
  const AreaTotals t = totals(a.entries);
  r.set_newest_date(t.newest);
  r.set_num_files(t.files);
  r.set_total_bytes(t.bytes);
  r.set_sort(a.key1, a.ord1, a.key2, a.ord2);
  // Up to date: sorted, and PCBoard's DIR file written.
  r.set_update_flag(kAreaUpToDate);
  return r;
}

// The DIR format of the conference menu: number, name, file count, newest
// date, one area a line.
void set_dir_format(AreaInfo* info) {
  // The arguments are the record's index, width, type and text. The widths repeat the format
  // string in menu_file: 3, 2 blanks, 35 left-aligned (the negative width), 6, the 9 characters of
  // the files label and 8 for the date. Change both together, or the menu written here differs
  // from the one these records describe.
  info->set_dirinfo(0, 3, 2, "");
  info->set_dirinfo(1, 2, 1, "  ");
  info->set_dirinfo(2, -35, 3, "");
  info->set_dirinfo(3, 6, 5, "");
  info->set_dirinfo(4, 9, 1, " files   ");
  info->set_dirinfo(5, 8, 7, "");
  info->set_dirinfo(6, 1, 8, "");
}

std::string menu_header(const std::string& board, const std::string& conf) {
  return dos_text({"", "  " + board + " -- " + conf + " -- File Areas", "",
                   "  #   Area                                  Files   Newest",
                   "  --  ------------------------------------  -----   --------"});
}

// The conference menu as the DIR file writer makes it from the header and
// the DIR format above (every header line gains a blank before its line end).
std::string menu_file(const std::string& header, const std::vector<arealist>& list) {
  std::string out;
  // The blank takes the place of the CR, and the LF then brings a full CR LF: "Newest", CR, LF
  // becomes "Newest", blank, CR, LF.
  for (char ch : header) {
    if (ch == '\r') {
      out += ' ';
    } else if (ch == '\n') {
      out += "\r\n";
    } else {
      out += ch;
    }
  }
  // Leaves out the last area, the private uploads, but keeps the public ones. Adding to i instead
  // of taking from size() avoids the unsigned wrap that an empty list would cause.
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    const arealist& a = list[i];
    char date[16];
    const uint16_t d = a.newest_date();
    // Takes month, day and year out of the packed date: 8322 gives (8322 >> 5) & 15 = 4, 8322 & 31
    // = 2 and 16 + 80 = 96, printed as 04/02/96.
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", (d >> 5) & 15, d & 31, (d >> 9) + 80);
    char line[160];
    // The name is padded when shorter than 35 characters and cut when longer, so the columns after
    // it stay in line. Areas are numbered from 1, in list order.
    std::snprintf(line, sizeof line, "%3d  %-35.35s%6d files   %8s\r\n", static_cast<int>(i + 1),
                  a.name().c_str(), a.num_files(), date);
    out += line;
  }
  return out;
}

// PCBoard's DIR.LST: a 96-byte record per area but the upload areas.
std::string dir_lst(const std::vector<arealist>& list) {
  std::string out;
  // Stops before the last two records, which are the upload areas; a list that holds only those
  // gives an empty file.
  for (size_t i = 0; i + 2 < list.size(); ++i) {
    const auto rec = dirlst_record(list[i]);
    out.append(reinterpret_cast<const char*>(rec.data()), rec.size());
  }
  return out;
}

// PCBoard's DLPATH.LST: every download path of every area but the upload
// areas.
std::string dlpath_lst(const std::vector<arealist>& list) {
  std::string out;
  for (size_t i = 0; i + 2 < list.size(); ++i) {
    // arealist numbers its paths from 1, while Area::path starts at 0. An empty path gives no
    // line; the others get a closing backslash, such as C:\PCB\DL\COMMOLD\.
    for (int p = 1; p <= 3; ++p) {
      if (!list[i].path(p).empty()) out += list[i].path(p) + "\\\r\n";
    }
  }
  return out;
}

// CNAMES: 33 lines per conference; the ones PCBoard's other tools use get
// plausible values.
std::string cnames_block(const Conference& c, int number) {
  const conflist& f = c.conf;
  // Conference 0 gets C:\PCB\MSGS\MAIN, the others CONF with their number, so conference 2 gets
  // C:\PCB\MSGS\CONF2.
  const std::string msgs = "C:\\PCB\\MSGS\\" + std::string(number == 0 ? "MAIN" : "CONF") +
                           (number == 0 ? "" : std::to_string(number));
  // A field is known by its position alone. Values may change, but a line added or dropped would
  // shift the rest of this block and all blocks after it. The upload and list paths come from the
  // same conflist that goes into CONFINFO.DAT, so the two files cannot disagree about them.
  std::vector<std::string> l = {
      f.name,                       // 1 name
      "-1",                         // 2 public conference
      "0",                          // 3 auto rejoin
      "-1",                         // 4 view conference members
      "0",                          // 5 make uploads private
      "0",                          // 6 make all messages private
      "0",                          // 7 echo mail
      "10",                         // 8 required security
      "0",                          // 9 additional security
      "0",                          // 10 additional time
      "8",                          // 11 message blocks
      msgs,                         // 12 message base
      "C:\\PCB\\MAIN\\USERS",       // 13 users file
      std::to_string(f.pub_sort),   // 14 public upload sort
      f.pub_dir_file,               // 15 public upload DIR file
      f.pub_upload_dir,             // 16 public upload directory
      std::to_string(f.priv_sort),  // 17 private upload sort
      f.priv_dir_file,              // 18 private upload DIR file
      f.priv_upload_dir,            // 19 private upload directory
      c.gen + "\\DOORS",            // 20 doors menu
      c.gen + "\\DOORS.LST",        // 21 doors list
      c.gen + "\\BLT",              // 22 bulletin menu
      c.gen + "\\BLT.LST",          // 23 bulletin list
      c.gen + "\\SCRIPT",           // 24 questionnaire menu
      c.gen + "\\SCRIPT.LST",       // 25 questionnaire list
      c.gen + "\\NEWS",             // 26 conference news
      c.gen + "\\INTRO",            // 27 join message
      "C:\\PCB\\ATTACH\\",          // 28 attachments
      "",                           // 29 command file
      f.conf_dir_file,              // 30 DIR menu
      f.dir_lst,                    // 31 DIR.LST
      "0",                          // 32 reserved
      f.dlpath_lst,                 // 33 DLPATH.LST
  };
  return dos_text(l);
}

std::string pcboard_dat(const std::string& sysop, const std::string& board, int high_conf) {
  // The element l[i] is line i + 1 of the file. All 140 lines exist from the start as "0" and are
  // then set by index, so the count stays fixed whatever is filled in; an empty string still
  // writes its line.
  std::vector<std::string> l(140, "0");
  l[0] = "*** PCBoard Version 15.0 data file ***";
  l[1] = sysop;
  l[2] = "";  // sysop password
  l[3] = "-1";
  l[4] = "-1";
  for (int i = 5; i < 23; ++i) l[i] = (i % 3 == 0) ? "110" : "100";
  l[23] = "C:\\PCB\\HELP\\";
  l[24] = "";
  l[25] = "C:\\PCB\\MAIN\\";
  l[26] = "C:\\PCB\\GEN\\";
  l[27] = "C:\\PCB\\MAIN\\INDEX\\";
  l[28] = "C:\\PCB\\MAIN\\USERS";
  l[29] = "C:\\PCB\\MAIN\\CALLERS";
  l[30] = "C:\\PCB\\CNAMES";
  l[31] = "C:\\PCB\\MAIN\\PWRD";
  l[32] = "C:\\PCB\\MAIN\\FSEC";
  l[33] = "C:\\PCB\\MAIN\\UPSEC";
  l[34] = "C:\\PCB\\MAIN\\TCAN";
  l[35] = "C:\\PCB\\GEN\\WELCOME";
  l[36] = "C:\\PCB\\GEN\\NEWUSER";
  l[37] = "C:\\PCB\\GEN\\CLOSED";
  l[38] = "C:\\PCB\\GEN\\WARNING";
  l[39] = "C:\\PCB\\GEN\\EXPIRED";
  l[40] = "C:\\PCB\\MAIN\\USERNET.XXX";
  l[41] = "C:\\PCB\\GEN\\CNFN";
  l[44] = "C:\\PCB\\PCBPROT.DAT";
  l[48] = "C:\\PCB\\PCBML.DAT";
  l[49] = "C:\\PCB\\GEN\\GROUP";
  l[50] = "20";
  l[51] = "COM2";
  l[52] = "38400";
  l[53] = "-1";
  l[54] = "AT&F&C1&D2S0=0M0";
  l[55] = "";
  l[65] = "02:00";
  l[66] = "03:00";
  for (int i : {67, 69, 70, 72, 74, 78, 80, 83, 86, 89}) l[i] = "-1";
  l[90] = "1";
  l[91] = "30";
  l[92] = "4";
  l[93] = board;
  l[94] = "PCBVIEW.BAT";
  l[95] = ".ZIP";
  l[96] = "";
  l[97] = "";
  l[105] = "C:\\PCB\\MAIN\\NODES";
  // The highest conference number and not their count: three conferences give 2.
  l[107] = std::to_string(high_conf);
  l[108] = "400";
  l[109] = "36";
  l[112] = "23:30";
  return dos_text(l);
}

// Header files named by percent lines and the conference menu header.
const char* const kUtilHead[] = {
    "--------------------------------------------------------------------------",
    "  General Utilities -- all programs run under MS-DOS 3.3 or later",
    "--------------------------------------------------------------------------",
};

std::string description_file() {
  std::vector<std::string> l;
  l.push_back(std::string(27, ' ') + "YORL Description File");
  l.push_back(std::string(86, '-'));
  l.push_back("");
  l.push_back("FILENAME.EXT  DESCRIPTION (Up to 72 Characters -- Truncated otherwise)");
  // 12 signs, two blanks and 72 signs make 86 characters, as long as the row of dashes above. The
  // names below are padded to 14 characters, so each description starts under the second group of
  // signs.
  l.push_back(std::string(12, '=') + "  " + std::string(72, '='));
  l.push_back("TIDES96.TXT   Tide table for the bay, all of 1996");
  // No entry of the board has this name, so the file holds one line for an upload that is on disk
  // and one for a file that is not.
  l.push_back("BOATS.GIF     Sailing boats at the regatta (not uploaded yet)");
  return dos_text(l);
}

// Works on one growing `list`: the regular areas fill it, place_upload_areas adds the last two
// records, and their totals are set. Only then are AREAS.LST, the conference menu, DIR.LST and
// DLPATH.LST made from it, because each of them depends on the order and the contents of the
// finished list.
void write_conference(Writer* w, const Conference& c, int number, const SortDefaults& defaults,
                      const std::string& board_name) {
  // The database directory is MAIN for conference 0 and CONF with four digits for the others, so
  // conference 1 uses CONF0001.
  const std::string db = std::string(kDemoYorlDir) + (number == 0 ? std::string("\\MAIN") : [&] {
                           char b[16];
                           std::snprintf(b, sizeof b, "\\CONF%04d", number);
                           return std::string(b);
                         }());
  w->mkdirs(db);
  w->mkdirs(c.gen);

  // The regular areas: files on disk, database, PCBoard's DIR file.
  std::vector<arealist> list;
  for (size_t i = 0; i < c.areas.size(); ++i) {
    // The filled copy lives for one pass of the loop, so the entries of no more than one generated
    // area are in memory at a time.
    Area made;
    if (c.areas[i].generated > 0) {
      made = c.areas[i];
      made.entries = bench_entries(made.number, made.generated, made.on_disk);
    }
    // Both choices are existing objects, so the reference binds to one of them and a hand-made
    // area is not copied with all its contents.
    const Area& a = c.areas[i].generated > 0 ? made : c.areas[i];
    // Done even for areas whose files are only listed, so that the directories named in DLPATH.LST
    // exist.
    for (const std::string& p : a.path) {
      if (!p.empty()) w->mkdirs(p);
    }
    for (const Entry& e : a.entries) {
      // Comment lines have no file, and a generated area has contents only when on_disk is set;
      // without the test its other areas would fill the disk with empty files.
      if (e.kind == Entry::kFile && (a.generated == 0 || a.on_disk))
        w->write(entry_path(a, e), e.data, e.date, e.time);
    }
    char adb[64];
    // Databases are numbered from 0 by position in the list, while the DIR files of the board
    // start at 1: the first area of the main board has DIR0000.ADB and C:\PCB\GEN\DIR1.
    std::snprintf(adb, sizeof adb, "%s\\DIR%04d.ADB", db.c_str(), static_cast<int>(i));
    w->write(adb, adb_image(a.entries, 0));
    w->write_pcb(a.dirfile, dir_listing(a.entries));
    // Record i must belong to database number i, so each pass adds exactly one record and none may
    // be skipped.
    list.push_back(area_record(a));
  }

  // The upload areas: their records as loading rebuilds them, their
  // databases, the files in the upload directories, PCBoard's upload DIR
  // files (which also log the upload still waiting to be merged) and the
  // upload processor's file of that upload.
  place_upload_areas(&list, c.conf, defaults);
  // These references point into `list`. Nothing may be added to it from here on, since a
  // reallocation would leave them dangling.
  arealist& pub = list[list.size() - 2];
  arealist& priv = list[list.size() - 1];
  pub.set_text(AreaField::kDescription, kPublicUploadDesc);
  priv.set_text(AreaField::kDescription, kPrivateUploadDesc);
  const std::string pub_dir = pub.path(1), priv_dir = priv.path(1);
  w->mkdirs(pub_dir);
  w->mkdirs(priv_dir);
  // Copies, because the conference is const and the upload directory has to be put into path[0].
  // entry_path can then place the merged, the pending and the unlisted uploads alike, all of which
  // have path index 0.
  Area pub_area = c.pub, priv_area = c.priv;
  pub_area.path[0] = pub_dir;
  priv_area.path[0] = priv_dir;
  for (const Area* a : {&pub_area, &priv_area}) {
    // There is no test of the kind here, so the upload lists must hold file entries only; a
    // comment line would be written as a file without a name.
    for (const Entry& e : a->entries) w->write(entry_path(*a, e), e.data, e.date, e.time);
  }
  for (const Entry& e : c.pending) w->write(entry_path(pub_area, e), e.data, e.date, e.time);
  for (const Entry& e : c.unlisted) w->write(entry_path(pub_area, e), e.data, e.date, e.time);
  // Counts the merged entries only. In the main board's public area that makes 2 files, the newest
  // of April 12, 1996, although 4 files lie in the directory.
  for (arealist* r : {&pub, &priv}) {
    const AreaTotals t = totals(r == &pub ? pub_area.entries : priv_area.entries);
    r->set_newest_date(t.newest);
    r->set_num_files(t.files);
    r->set_total_bytes(t.bytes);
  }
  char adb[64];
  // The public area is the last but one and the private area the last, so after the five regular
  // areas of the main board they get DIR0005.ADB and DIR0006.ADB.
  std::snprintf(adb, sizeof adb, "%s\\DIR%04d.ADB", db.c_str(), static_cast<int>(list.size() - 2));
  w->write(adb, adb_image(pub_area.entries, 0));
  std::snprintf(adb, sizeof adb, "%s\\DIR%04d.ADB", db.c_str(), static_cast<int>(list.size() - 1));
  w->write(adb, adb_image(priv_area.entries, 0));
  std::vector<Entry> pub_log = pub_area.entries;
  // The merged uploads come first and the pending ones after them, so the main board's public DIR
  // file lists three files while the database holds two.
  pub_log.insert(pub_log.end(), c.pending.begin(), c.pending.end());
  w->write_pcb(pub.dirfile(), dir_listing(pub_log));
  w->write_pcb(priv.dirfile(), dir_listing(priv_area.entries));
  if (!c.pending.empty()) {
    // The upload processor numbers each appended entry with the file's length
    // before the append.
    std::string img;
    // Each entry is encoded alone, and img.size() is read before its bytes are added, so the first
    // one carries the number 0.
    for (const Entry& e : c.pending) img += adb_image({e}, static_cast<uint16_t>(img.size()));
    w->write(db + "\\PUBDIR.ADB", img);
  }

  // Written only now because the two upload records received their descriptions and totals just
  // above.
  w->write_bytes(db + "\\AREAS.LST", encode_area_list(list));

  AreaInfo info;
  set_dir_format(&info);
  info.ConfDirHeader = c.gen + "\\DIRHEAD";
  info.ConfListingName = c.gen + "\\ALLFILES.TXT";
  info.ConfHeaderName = c.gen + "\\LISTHEAD";
  info.LastScanDate = D(1996, 4, 1);
  info.LastAccessDate = D(1996, 4, 16);
  if (number == 0) info.set_dlpath(0, "C:\\PCB\\DL\\CDROM");
  w->mkdirs("C:\\PCB\\DL\\CDROM");
  w->write_bytes(db + "\\AREAINFO.DAT",
                 encode_areainfo(info, pub.description(), priv.description()));

  // The same text goes into the header file and into the menu below, so a menu built later from
  // that file begins with the same lines.
  const std::string header = menu_header(board_name, c.conf.name);
  w->write(info.ConfDirHeader, header);
  w->write(info.ConfHeaderName,
           dos_text({"", "  " + board_name + " -- all files of " + c.conf.name, ""}));
  w->write_pcb(c.conf.conf_dir_file, menu_file(header, list));
  w->write_pcb(c.conf.dir_lst, dir_lst(list));
  w->write_pcb(c.conf.dlpath_lst, dlpath_lst(list) + "C:\\PCB\\DL\\CDROM\\\r\n");
  for (const char* f : {"\\DOORS", "\\BLT", "\\NEWS", "\\INTRO"}) {
    w->write(c.gen + f, dos_text({"", "  " + c.conf.name + std::string(": nothing here yet"), ""}));
  }
}

bool board_present(const std::string& root) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Either directory alone counts as a board. The forms of exists that take an error code do not
  // throw; a path that cannot be examined counts as absent.
  return fs::exists(fs::path(root) / "PCB", ec) || fs::exists(fs::path(root) / "YORL", ec);
}

}  // namespace

// All options are checked before the disk is touched, so a wrong number leaves an existing board
// as it was. Every failure sets *err and returns its own kind of code.
int make_demo_board(const DemoOptions& opt, std::string* err) {
  namespace fs = std::filesystem;
  if (opt.host_root.empty() || opt.host_root[0] != '/') {
    *err = "the board directory must be an absolute host path";
    return kDemoBadOptions;
  }
  // 0 asks for the hand-made board of three conferences. From 3 on, the smallest benchmark board
  // has one regular area besides the two upload areas.
  if (opt.areas != 0 && (opt.areas < 3 || opt.areas > kMaxAreas)) {
    *err = "--areas takes a number from 3 to 500 (the two upload areas included)";
    return kDemoBadOptions;
  }
  // The entry count means something only to bench_board, which is used when `areas` is given. A
  // negative number is caught by the test for less than 1.
  if (opt.entries != 0 && (opt.areas == 0 || opt.entries < 1 || opt.entries > 3000)) {
    *err = "--entries takes a number from 1 to 3000 and needs --areas";
    return kDemoBadOptions;
  }
  // Closing slashes are removed, but a root of "/" alone stays as it is.
  std::string root = opt.host_root;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::error_code ec;
  if (board_present(root)) {
    if (!opt.force) {
      *err = root + " already holds a board (PCB or YORL); give --force to replace it";
      return kDemoExists;
    }
    // Replacing means starting afresh: files the programs wrote into the old
    // board (listings, merged uploads, YORL.CFG) must not survive into the new.
    fs::remove_all(fs::path(root) / "PCB", ec);
    fs::remove_all(fs::path(root) / "YORL", ec);
  }
  fs::create_directories(root, ec);
  if (ec) {
    *err = "cannot create " + root + ": " + ec.message();
    return kDemoWriteFailed;
  }
  // From here on C: stands for the board directory. This must come before the first call of the
  // Writer, as every path it gets is a DOS path on drive C.
  pf::set_drive_map({{'C', root}});

  std::vector<Conference> confs;
  if (opt.areas == 0) {
    confs.push_back(main_board());
    confs.push_back(programming());
    confs.push_back(graphics());
  } else {
    confs.push_back(bench_board(opt.areas, opt.entries));
  }
  const std::string sysop = "Dana Whitfield";
  const std::string board = "Harbor Light BBS";

  YorlConfig cfg;
  // The defaults go in first, so that the demo's own values assigned below take precedence.
  apply_first_run_defaults(&cfg);
  cfg.Desc_File = std::string(kDemoYorlDir) + "\\DESCS.TXT";
  cfg.ListingName = "C:\\PCB\\GEN\\ALLFILES.TXT";
  cfg.HeaderName = "C:\\PCB\\GEN\\LISTHEAD";
  cfg.Def_Desc = "No description given";
  cfg.Def_Op1 = kSortFilename;
  cfg.Def_Or1 = kSortAscending;
  cfg.Def_Op2 = kSortNone;
  cfg.Def_Or2 = kSortAscending;
  cfg.LastVideoMode = 3;
  cfg.DirectVideoWrites = 1;
  cfg.Conference = 0;
  // Viewers that exist on a Linux host: the text ones are shown in the
  // browse window, the archive listing too.
  cfg.viewers.set_entry(0, "TXT", 1, "cat {}");
  cfg.viewers.set_entry(1, "DIZ", 1, "cat {}");
  cfg.viewers.set_entry(2, "ZIP", 1, "unzip -l {}");
  cfg.viewers.set_entry(3, "GIF", 1, "file {}");
  // Taken after the four Def_ fields are set, so the upload areas are built with the same sort
  // defaults that YORL.CFG holds.
  const SortDefaults defaults{cfg.Def_Op1, cfg.Def_Or1, cfg.Def_Op2, cfg.Def_Or2};

  Writer w;
  w.mkdirs(kDemoYorlDir);
  w.load_written(kDemoYorlDir);
  std::string cnames;
  for (size_t i = 0; i < confs.size(); ++i) {
    // The position in `confs` is the conference number. It names the database directory, and the
    // CNAMES blocks and the CONFINFO.DAT records follow the same order, so the conferences must
    // not be sorted differently in one of them.
    write_conference(&w, confs[i], static_cast<int>(i), defaults, board);
    cnames += cnames_block(confs[i], static_cast<int>(i));
  }
  w.write("C:\\PCB\\CNAMES", cnames);
  w.write(kDemoPcbDat, pcboard_dat(sysop, board, static_cast<int>(confs.size()) - 1));
  // UTILHEAD is written for the benchmark board too, although only the hand-made board has a
  // percent line that names it.
  std::vector<std::string> head(std::begin(kUtilHead), std::end(kUtilHead));
  w.write("C:\\PCB\\GEN\\UTILHEAD", dos_text(head));

  std::vector<conflist> records;
  for (const Conference& c : confs) records.push_back(c.conf);
  w.write_bytes(std::string(kDemoYorlDir) + "\\CONFINFO.DAT", encode_confinfo(records));
  w.write_bytes(std::string(kDemoYorlDir) + "\\YORL.CFG", encode_yorl_cfg(cfg, kVersionText));
  w.write(cfg.Desc_File, description_file());
  // Comes last, when every PCBoard file has been recorded, and only if all writes succeeded. After
  // an earlier error the list is not saved, and the test below reports that error instead.
  if (w.ok() && w.save_written() != 0) {
    *err = "cannot write WRITTEN.LST";
    return kDemoWriteFailed;
  }
  if (!w.ok()) {
    *err = w.error();
    return kDemoWriteFailed;
  }
  return kDemoOk;
}

}  // namespace yorl::demo
