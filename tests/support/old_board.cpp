// The old board of the takeover tests (see old_board.h).
#include "support/old_board.h"

#include <cstdio>
#include <vector>

#include "support/dos_text.h"

namespace yorl::test {
namespace {

const std::string k31(31, ' ');

// An entry line in PCBoard's own layout.
std::string entry(const std::string& file, unsigned size, const std::string& date,
                  const std::string& desc) {
  char head[64];
  std::snprintf(head, sizeof head, "%-12s %8u  %s  ", file.c_str(), size, date.c_str());
  return head + desc;
}
std::string bar(const std::string& text) { return k31 + (text.empty() ? "|" : "| " + text); }

uint16_t packed(const std::string& mmddyy) {
  const int m = std::stoi(mmddyy.substr(0, 2)), d = std::stoi(mmddyy.substr(3, 2));
  const int y = std::stoi(mmddyy.substr(6, 2));
  return dos_date(y < 80 ? 2000 + y : 1900 + y, m, d);
}

// Lines joined with a line end; the file ends in one (and a Ctrl-Z when
// asked).
std::string join(const std::vector<std::string>& lines, const char* eol, bool ctrl_z = false) {
  std::string out;
  for (const std::string& l : lines) out += l + eol;
  if (ctrl_z) out += '\x1a';
  return out;
}

// 33 CNAMES lines of one conference.
std::string cnames_block(const std::string& name, const std::string& folder,
                         const std::string& menu) {
  std::vector<std::string> l(33);
  l[0] = name;
  l[13] = "0";
  l[14] = folder + "\\UPLOAD";
  l[15] = "C:\\UPLOAD\\";
  l[16] = "0";
  l[17] = folder + "\\PRIVATE";
  l[18] = "C:\\PRIVUP\\";
  l[29] = menu;
  l[30] = folder + "\\DIR.LST";
  l[32] = folder + "\\DLPATH.LST";
  return join(l, "\r\n");
}

// A DIR.LST record: DIR file, first download path, name, sort byte.
std::string dirlst_record(const std::string& dir, const std::string& path, const std::string& name,
                          int sort) {
  std::string rec(96, ' ');
  rec.replace(0, dir.size(), dir);
  rec.replace(30, path.size(), path);
  rec.replace(60, name.size(), name);
  rec[95] = static_cast<char>(sort);
  return rec;
}

struct Writer {
  const TempBoard& board;
  OldBoard* out;
  bool ok = true;
  // A file of PCBoard's, remembered as written.
  void pcb(const std::string& rel, const std::string& bytes) {
    ok = board.write(rel, bytes) && ok;
    out->pcb_files[rel] = bytes;
  }
  // A file on disk of the size its entry lists, with the date it lists or
  // another one.
  void disk(const std::string& rel, unsigned size, const std::string& listed,
            const std::string& actual = "") {
    ok = board.write(rel, std::string(size, 'x')) && ok;
    ok = board.set_dos_date(rel, packed(actual.empty() ? listed : actual)) && ok;
    if (!actual.empty()) out->misdated[rel] = packed(listed);
  }
};

}  // namespace

bool write_old_board(const TempBoard& board, OldBoard* out) {
  *out = OldBoard{};
  Writer w{board, out};
  out->env = {{"YORL_DIR", "C:\\YORL"}, {"PCBDAT", "C:\\PCB\\PCBOARD.DAT"}};
  w.ok = board.mkdirs("YORL") && w.ok;

  std::vector<std::string> dat(120);
  dat[0] = "*** PCBoard Version 15.0 data file ***";
  dat[1] = "The Sysop";
  dat[30] = "C:\\PCB\\CNAMES";
  dat[93] =
      "\xae Harbour \x81"
      "ber BBS \xaf";  // CP437: guillemets, u-umlaut
  w.ok = board.write("PCB/PCBOARD.DAT", join(dat, "\r\n")) && w.ok;
  w.ok = board.write("PCB/CNAMES",
                     cnames_block("Main Board", "C:\\PCB\\GEN", "C:\\PCB\\GEN\\DIR") +
                         cnames_block("Programming", "C:\\PCB\\PROG", "C:\\PCB\\PROG\\DIR") +
                         cnames_block("Art", "C:\\PCB\\ART", "C:\\PCB\\ART\\DIR")) &&
         w.ok;
  for (const char* d : {"UPLOAD", "PRIVUP"}) w.ok = board.mkdirs(d) && w.ok;

  // ---- Conference 0: five areas, two of them sharing a DIR file ----------
  w.pcb("PCB/GEN/DIR.LST",
        dirlst_record("C:\\PCB\\GEN\\DIR1", "C:\\DL\\UTIL\\", "Utilities", 0) +
            dirlst_record("C:\\PCB\\GEN\\DIR2", "C:\\DL\\GAMES\\", "Games", 1) +
            dirlst_record("C:\\PCB\\GEN\\DIR3", "C:\\DL\\CD1\\", "CD-ROM Disc 1", 0) +
            dirlst_record("C:\\PCB\\GEN\\DIR3", "C:\\DL\\CD2\\", "CD-ROM Disc 2", 0) +
            dirlst_record("C:\\PCB\\GEN\\DIR5", "C:\\DL\\TEXT\\", "Text Files", 4));
  for (int a = 1; a <= 5; ++a)
    out->dir_file_of[{0, a}] = "PCB/GEN/DIR" + std::to_string(a == 4 ? 3 : a);
  // In no order (as the set-up program left it after years of edits),
  // with a path of no area that holds files area 1 lists, and area 2's
  // path twice.
  w.pcb("PCB/GEN/DLPATH.LST",
        join({"C:\\DL\\TEXT\\", "C:\\UPLOAD\\", "C:\\DL\\CD2\\", "C:\\DL\\OLDUTIL\\",
              "C:\\DL\\GAMES\\", "C:\\DL\\CD1\\", "C:\\DL\\UTIL\\", "C:\\DL\\GAMES\\"},
             "\r\n"));
  w.pcb("PCB/GEN/DIR",
        join({"\xc9\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbb",
              "\xba  1  Utilities \xba", "\xba  2  Games     \xba", "\xba  3  CD-ROM 1  \xba",
              "\xba  4  CD-ROM 2  \xba", "\xba  5  Text      \xba",
              "\xc8\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbc"},
             "\r\n"));
  // Unsorted, CR LF, a final Ctrl-Z: headings, a separator, a percent
  // line, a DELETED marker and a closing note between and after the
  // entries; an empty closing continuation; blanks that end a line.
  w.pcb("PCB/GEN/DIR1",
        join({"", "            Utilities for your PC",
              "============  =======  ========  =============================================",
              entry("ARCHIVE.ZIP", 12345, "03-04-93", "Archive tool"), bar(""),
              entry("PKUNZIP.EXE", 29378, "02-01-93", "Unzip it all"),
              bar("with blanks at the end   "), "--- Older utilities below ---",
              "%C:\\PCB\\GEN\\UTILNOTE.TXT", entry("OLDTOOL.ZIP", 4242, "07-07-91", "An old tool"),
              "OLDTHING.ZIP        0  DELETED   Old thing",
              entry("LAST.ZIP", 1, "12-31-95", "Last"), "End of the list.  Thank you for calling."},
             "\r\n", true));
  w.disk("DL/UTIL/ARCHIVE.ZIP", 12345, "03-04-93");
  w.disk("DL/UTIL/PKUNZIP.EXE", 29378, "02-01-93");
  w.disk("DL/UTIL/LAST.ZIP", 1, "12-31-95");
  w.disk("DL/OLDUTIL/OLDTOOL.ZIP", 4242, "07-07-91");
  // Sorted by name, LF line ends (the sysop's Linux editor): a name without
  // extension, a tab, an overlong description (split at a blank), a name
  // written with a dot and no extension (written without it).
  w.pcb(
      "PCB/GEN/DIR2",
      join({"Games of all kinds", "", entry("ADVENT", 77000, "01-01-90", "Colossal\tCave"),
            entry("CHESS.ZIP", 5000, "02-02-91",
                  "Probably the best chess program ever written for the PC"),
            entry("DOOM.ZIP", 20000, "12-10-93", "Shareware episode"),
            "TETRIS.          1234  05-05-92  Blocks",
            entry("ZORK.ZIP", 90000, "03-03-88", "The great underground empire"), bar("Part one")},
           "\n"));
  out->changing_lines["PCB/GEN/DIR2"] = {4, 6};
  w.disk("DL/GAMES/ADVENT", 77000, "01-01-90");
  w.disk("DL/GAMES/CHESS.ZIP", 5000, "02-02-91");
  w.disk("DL/GAMES/DOOM.ZIP", 20000, "12-10-93");
  w.disk("DL/GAMES/TETRIS", 1234, "05-05-92");
  w.disk("DL/GAMES/ZORK.ZIP", 90000, "03-03-88");
  // One DIR file for two areas: the first disc's files, then the second's.
  w.pcb("PCB/GEN/DIR3",
        join({"CD-ROM collection", entry("ONE.ZIP", 1, "01-01-95", "Disc one, first"),
              entry("TWO.ZIP", 2, "01-02-95", "Disc one, second"), "--- Disc 2 ---",
              entry("THREE.ZIP", 3, "01-03-95", "Disc two, first"),
              entry("FOUR.ZIP", 4, "01-04-95", "Disc two, second")},
             "\r\n"));
  w.disk("DL/CD1/ONE.ZIP", 1, "01-01-95");
  w.disk("DL/CD1/TWO.ZIP", 2, "01-02-95");
  w.disk("DL/CD2/THREE.ZIP", 3, "01-03-95");
  w.disk("DL/CD2/FOUR.ZIP", 4, "01-04-95", "06-15-99");  // copied without its date
  // Sorted by date, newest first: CP437 text, a zero byte, a text line over
  // 78 characters and a note after the entries (a sort moves both before
  // them).
  w.pcb("PCB/GEN/DIR5",
        join({"Text files",
              entry("NEWEST.TXT", 100, "01-01-96",
                    "\x9a"
                    "ber alles: CP437 text"),
              entry("MIDDLE.TXT", 200, "06-06-94", std::string("with a zero\0byte", 16)),
              entry("OLDEST.TXT", 300, "01-01-90", "The oldest"),
              "A note that runs on past the seventy-eight characters a text line holds, cut at "
              "a blank",
              "A trailing comment"},
             "\r\n"));
  out->changing_lines["PCB/GEN/DIR5"] = {3, 5, 6};
  w.disk("DL/TEXT/NEWEST.TXT", 100, "01-01-96");
  w.disk("DL/TEXT/MIDDLE.TXT", 200, "06-06-94");
  w.disk("DL/TEXT/OLDEST.TXT", 300, "01-01-90");
  // The upload DIR files as PCBoard appends to them: uploads of one day.
  w.pcb("PCB/GEN/UPLOAD",
        join({entry("NEW1.ZIP", 11, "12-01-96", "First upload"),
              entry("NEW2.ZIP", 22, "12-01-96", "Second upload"), bar("Uploaded by: A Caller"),
              entry("NEW3.ZIP", 33, "12-01-96", "Third upload")},
             "\r\n"));
  out->dir_file_of[{0, 6}] = "PCB/GEN/UPLOAD";
  w.disk("UPLOAD/NEW1.ZIP", 11, "12-01-96");
  w.disk("UPLOAD/NEW2.ZIP", 22, "12-01-96");
  w.disk("UPLOAD/NEW3.ZIP", 33, "12-01-96");
  w.pcb("PCB/GEN/PRIVATE", "");
  out->dir_file_of[{0, 7}] = "PCB/GEN/PRIVATE";

  // ---- Conference 1: kept with a Linux editor ------------------------------
  w.pcb("PCB/PROG/DIR.LST",
        dirlst_record("C:\\PCB\\PROG\\PDIR1", "C:\\DL\\CSRC\\", "C Sources", 2));
  out->dir_file_of[{1, 1}] = "PCB/PROG/PDIR1";
  w.pcb("PCB/PROG/DLPATH.LST", join({"C:\\DL\\CSRC\\"}, "\n"));
  w.pcb("PCB/PROG/DIR", join({"Programming areas:", "  1  C Sources"}, "\n", true));
  // Sorted by date; LF line ends; a continuation of the bar and a blank.
  w.pcb("PCB/PROG/PDIR1", join({entry("HELLO.C", 120, "01-01-89", "Hello, world"),
                                entry("QSORT.C", 900, "05-05-90", "A quicksort"), k31 + "| ",
                                entry("MAKE.ZIP", 50000, "07-07-91", "make")},
                               "\n"));
  out->changing_lines["PCB/PROG/PDIR1"] = {3};
  w.disk("DL/CSRC/HELLO.C", 120, "01-01-89");
  w.disk("DL/CSRC/QSORT.C", 900, "05-05-90");
  w.disk("DL/CSRC/MAKE.ZIP", 50000, "07-07-91");
  w.pcb("PCB/PROG/UPLOAD", "");
  w.pcb("PCB/PROG/PRIVATE", "");

  // ---- Conference 2: no DIR menu ---------------------------------------------
  w.pcb("PCB/ART/DIR.LST", dirlst_record("C:\\PCB\\ART\\ADIR1", "C:\\DL\\ART\\", "Pictures", 0));
  out->dir_file_of[{2, 1}] = "PCB/ART/ADIR1";
  w.pcb("PCB/ART/DLPATH.LST", join({"C:\\DL\\ART\\"}, "\r\n"));
  w.pcb("PCB/ART/ADIR1", join({entry("SUNSET.GIF", 64000, "08-08-92", "A sunset")}, "\r\n"));
  w.disk("DL/ART/SUNSET.GIF", 64000, "08-08-92");
  w.pcb("PCB/ART/UPLOAD", "");
  w.pcb("PCB/ART/PRIVATE", "");
  out->conferences = 3;
  return w.ok;
}

}  // namespace yorl::test
