// primer's report of a conference.
#include "primer/report.h"

#include <cstdio>
#include <map>

#include "core/written_list.h"

namespace yorl::primer {
namespace {

// Takes area indexes from 0 and writes the numbers from 1 that the sysop sees: {0, 2, 4} gives "1,
// 3 and 5". One index gives its number alone, none gives "".
std::string area_list(const std::vector<int>& areas) {
  std::string out;
  for (size_t i = 0; i < areas.size(); ++i) {
    if (i > 0) out += i + 1 == areas.size() ? " and " : ", ";
    out += std::to_string(areas[i] + 1);
  }
  return out;
}

// The number goes in front of the word chosen for it; 0 takes the plural form, as in "0 lines". A
// verb can travel inside the words, as the "line ends" and "lines end" call in line_notes does.
std::string plural(int n, const char* one, const char* more) {
  return std::to_string(n) + " " + (n == 1 ? one : more);
}

// The notes of a DIR file's lines, grouped by what becomes of them.
std::vector<std::string> line_notes(const DirFileNotes& f, bool shared, Totals* t) {
  // Returns the sentences and also adds the file's figures to *t, so a second call for the same
  // DIR file would count its lines twice. Grouping by kind lets one sentence carry all line
  // numbers of a kind, in the order f.lines gives them.
  std::map<DirNoteKind, std::vector<int>> by_kind;
  for (const DirNote& n : f.lines) by_kind[n.kind].push_back(n.line);
  std::vector<std::string> out;
  // "1 line ... was" or "N lines ... were", the numbers after it.
  auto add = [&](DirNoteKind kind, const std::string& one, const std::string& more) {
    auto it = by_kind.find(kind);
    // A kind without lines gets no sentence, rather than one about 0 lines.
    if (it == by_kind.end()) return;
    const int n = static_cast<int>(it->second.size());
    out.push_back(std::to_string(n) + (n == 1 ? " line " + one : " lines " + more) + " (" +
                  (n == 1 ? "line " : "lines ") + line_list(it->second) + ")");
  };
  // The order of these calls sets the order of the sentences in the report; the order of the
  // enum's values plays no part.
  add(DirNoteKind::kSplit,
      "did not fit and was split: over 45 characters of a description or 78 of a text line, it "
      "goes on in the next line, cut at a blank",
      "did not fit and were split: over 45 characters of a description or 78 of a text line, "
      "they go on in the next line, cut at a blank");
  add(DirNoteKind::kLayout, "stands in another layout and will be written in the standard one",
      "stand in another layout and will be written in the standard one");
  add(DirNoteKind::kZeroByte, "holds a zero byte, kept as a blank",
      "hold a zero byte, kept as a blank");
  add(DirNoteKind::kBlanksDropped,
      "ends in blanks past the 45 or 78 characters a line holds, which are dropped",
      "end in blanks past the 45 or 78 characters a line holds, which are dropped");
  add(DirNoteKind::kAsTextLine,
      "is a description line past the 49 an entry holds, kept as a text line (a sort moves it "
      "away from its entry)",
      "are description lines past the 49 an entry holds, kept as text lines (a sort moves them "
      "away from their entry)");
  // Counts from the map itself, not in add, so a kind that has no sentence above still reaches the
  // totals, under other_lines.
  for (const auto& [kind, lines] : by_kind) {
    if (kind == DirNoteKind::kSplit)
      t->not_fitting += static_cast<int>(lines.size());
    else if (kind == DirNoteKind::kLayout)
      t->reformatted += static_cast<int>(lines.size());
    else
      t->other_lines += static_cast<int>(lines.size());
  }
  // Moved lines come in a list of their own, apart from f.lines: a line that stands in both counts
  // in moved as well as in its kind's total.
  if (!f.moved.empty()) {
    out.push_back(std::string(shared ? "written from its areas in area order, each sorted, "
                                     : "the area is sorted: a re-sort ") +
                  "moves " + plural(static_cast<int>(f.moved.size()), "line", "lines") +
                  " (comment lines go before the entries of a sorted area): lines " +
                  line_list(f.moved));
    t->moved += static_cast<int>(f.moved.size());
  }
  if (!f.line_ends.empty()) {
    out.push_back(plural(static_cast<int>(f.line_ends.size()), "line ends", "lines end") +
                  " otherwise than the file's others, which YORL keeps (" +
                  (f.layout.lf ? "a bare LF" : "CR LF") + "): lines " + line_list(f.line_ends));
    t->other_lines += static_cast<int>(f.line_ends.size());
  }
  if (f.ctrl_z_dropped)
    out.push_back(
        "the Ctrl-Z that ends the file is dropped: PCBoard appends its uploads after it, where a "
        "reader no longer looks");
  // 0 stands for no such mark. The mark adds one to other_lines; the lines after it are read like
  // the rest and add nothing here.
  if (f.eof_mark_line > 0) {
    out.push_back("an end-of-file mark (Ctrl-Z) stands within the file, with " +
                  plural(f.lines_after_eof, "line", "lines") +
                  " after it (appended after the mark): they are read too, and the mark is "
                  "dropped (line " +
                  std::to_string(f.eof_mark_line) + ")");
    ++t->other_lines;
  }
  if (f.bytes_after_eof > 0)
    out.push_back(std::to_string(f.bytes_after_eof) +
                  " bytes after an end-of-file mark were not read");
  return out;
}

}  // namespace

// Cuts the text piece by piece, at moving from the start of one output line to the next. The
// indent must not be negative, since it is cast to an unsigned length. Empty text gives "",
// without a line end.
std::string wrapped(int indent, const std::string& text) {
  constexpr size_t kWidth = 79;
  std::string pad(static_cast<size_t>(indent), ' ');
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    // The fallback of 20 keeps the unsigned subtraction from wrapping round, and the loop moving,
    // when the indent fills the whole width.
    const size_t room = kWidth > pad.size() ? kWidth - pad.size() : 20;
    size_t end = at + room;
    if (end >= text.size()) {
      end = text.size();
    } else {
      // The search starts at end itself, one past the room, because a blank there means the words
      // before it fit exactly. With indent 2 the room is 77: a blank at offset 77 gives a full
      // line of 79 columns.
      const size_t blank = text.rfind(' ', end);
      // A blank at the very start would give an empty piece and no progress, so it does not count.
      // A word longer than the room is cut at the room's end.
      if (blank != std::string::npos && blank > at) end = blank;
    }
    out += pad + text.substr(at, end - at) + "\n";
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
    // True for the first line alone: the pad grows once by two blanks, and its new size then fails
    // this test.
    if (pad.size() == static_cast<size_t>(indent)) pad += "  ";
  }
  return out;
}

// Writes the numbers as they are, so they must already count from 1, unlike the indexes area_list
// takes.
std::string line_list(const std::vector<int>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? ", " : "") + std::to_string(lines[i]);
  return out;
}

// Builds the text and adds to *t as it goes, so it must run once for each conference with the same
// Totals. Needs ci.notes to run parallel to ci.areas: both are read with the same index,
// unchecked.
std::string conference_report(const ConferenceImport& ci, Totals* t) {
  std::string out;
  auto say = [&out](int indent, const std::string& text) { out += wrapped(indent, text); };
  // The last two areas are the upload areas: 10 areas are reported as 8 and the two.
  const int regular = static_cast<int>(ci.areas.size()) - 2;
  out += "\n";
  say(0, "Conference " + std::to_string(ci.number) + " (" + ci.name +
             "): " + std::to_string(regular) + " areas and the two upload areas");
  if (ci.dirlst_missing) say(2, "DIR.LST was not found: the conference has no areas");
  if (ci.areas_dropped > 0)
    say(2, "DIR.LST names " + std::to_string(ci.areas_dropped) +
               " areas more than an area list holds (498): they were left out");
  if (ci.dlpath_missing) say(2, "DLPATH.LST was not found");
  // Maps a path to the index from 0 of the area that has it already. It is consulted just for the
  // paths in extra_paths, to tell a repeated path from one that is in no area.
  std::map<std::string, int> repeated;
  for (const auto& [p, a] : ci.repeated_paths) repeated[p] = a;
  for (const std::string& p : ci.extra_paths) {
    auto it = repeated.find(p);
    if (it != repeated.end())
      say(2, "DLPATH.LST names the download path " + p + " of area " +
                 std::to_string(it->second + 1) +
                 " once more: kept as an additional path, so DLPATH.LST stays as it is");
    else
      say(2, "additional download path (in no area): " + p);
  }
  for (const std::string& p : ci.extra_paths_dropped)
    say(2, "download path not kept (more than 10 additional paths, or too long): " + p);
  for (const std::string& p : ci.paths_shared)
    say(2, "the additional path " + p +
               " holds files of more than one area and is now a download path of each: "
               "DLPATH.LST will name it once for each");
  if (!ci.index_name.empty()) say(2, "indexing on, index file " + ci.index_name);
  for (const std::string& m : ci.messages) say(2, m);
  // One of three sentences is given, and a missing menu comes first: the other two speak of
  // keeping a menu that must exist.
  if (ci.menu_missing) {
    say(2,
        "the board has no conference DIR menu: YORL writes none until a DIR format or a header "
        "file is set (Set DIR Format)");
  } else if (ci.menu_not_kept) {
    say(2,
        "the conference DIR menu cannot be kept as a header file (no path fits the 30 "
        "characters of the setting): a DIR format of area numbers and names is set instead, "
        "which rewrites the menu");
  } else {
    say(2, "the conference DIR menu is kept as the header file " + ci.header_path +
               " with an empty DIR format: YORL writes the same menu");
  }
  if (!ci.menu_line_ends.empty()) {
    say(2, "menu lines " + line_list(ci.menu_line_ends) +
               " end otherwise than its other lines, which YORL keeps (" +
               (ci.menu_layout.lf ? "a bare LF" : "CR LF") + ")");
    t->other_lines += static_cast<int>(ci.menu_line_ends.size());
  }
  // Walks the upload areas too, so their entries and notes are in the report and in the totals.
  for (size_t i = 0; i < ci.areas.size(); ++i) {
    const AreaNotes& n = ci.notes[i];
    const std::string name = ci.areas[i].name();
    const int number = static_cast<int>(i) + 1;
    t->entries += n.entries;
    t->comments += n.comments;
    t->missing += n.missing_on_disk;
    t->unlisted += n.unlisted_on_disk;
    t->dates_differ += n.dates_differ;
    std::vector<std::string> notes;
    // A dir_index below 0 or past the list means the area has no DIR file notes; f is then null
    // and each use below is guarded.
    const DirFileNotes* f =
        n.dir_index >= 0 && static_cast<size_t>(n.dir_index) < ci.dir_files.size()
            ? &ci.dir_files[n.dir_index]
            : nullptr;
    const bool shared = f != nullptr && f->areas.size() > 1;
    // With f->areas {2, 5}, area 3 tells of the sharing and carries the file's line notes, while
    // area 6 refers to area 3. Without this the file's lines would be reported and counted once
    // for each area.
    const bool first_of_file =
        f == nullptr || f->areas.empty() || f->areas[0] == static_cast<int>(i);
    if (n.dir_missing) notes.push_back("DIR file " + n.dir_file + " not found: the area is empty");
    if (shared && first_of_file) {
      std::vector<int> others(f->areas.begin() + 1, f->areas.end());
      notes.push_back("shares its DIR file " + f->path + " with area" +
                      (others.size() > 1 ? "s " : " ") + area_list(others) +
                      ": each entry went to the area whose download path holds its file (" +
                      std::to_string(f->entries_by_disk) + "), the others to this area (" +
                      std::to_string(f->entries_to_first) +
                      "); YORL writes the file from these areas, in area order");
    } else if (shared) {
      notes.push_back("shares its DIR file " + f->path + " with area " +
                      std::to_string(f->areas[0] + 1) + " (see there)");
    }
    // The number printed counts from 1, as ReleaseRequest::area does.
    if (n.held)
      notes.push_back(
          "more entries than an area database holds: " + std::to_string(n.items_dropped) +
          " left out, and YORL keeps this DIR file as it is until it is released (yorl-primer "
          "--release-held " +
          std::to_string(i + 1) + " [--to AREA]: see the README, \"An area too large\")");
    for (const auto& [p, files] : n.paths_added)
      notes.push_back("download path " + p + " added: " + plural(files, "file", "files") +
                      (files == 1 ? " it lists lies" : " it lists lie") +
                      " there (DLPATH.LST names the path, in no area)");
    if (n.missing_on_disk > 0)
      notes.push_back(std::to_string(n.missing_on_disk) + " entries whose file is missing on disk");
    if (n.unlisted_on_disk > 0)
      notes.push_back(std::to_string(n.unlisted_on_disk) + " files on disk that no listing names");
    // Names the first five files and ends in ", ..." when there are more, but the count covers
    // them all. 4294967295 is the largest size 32 bits hold.
    if (!n.too_large.empty()) {
      std::string names;
      for (size_t k = 0; k < n.too_large.size() && k < 5; ++k)
        names += (k > 0 ? ", " : "") + n.too_large[k];
      if (n.too_large.size() > 5) names += ", ...";
      notes.push_back(std::to_string(n.too_large.size()) + " files of 4 GB or more (" + names +
                      "): an area database holds sizes below 4 GB, so they are listed as "
                      "4294967295 bytes");
    }
    if (n.dates_differ > 0)
      notes.push_back(plural(n.dates_differ, "entry", "entries") +
                      " whose file on disk has another date than the listed one: the File "
                      "Manager's disk check takes the file's date (primer --set-file-dates "
                      "sets the files' dates to the listed ones)");
    if (f != nullptr && first_of_file)
      for (const std::string& s : line_notes(*f, shared, t)) notes.push_back(s);
    // The name is cut and padded to 35 characters, so the longest line, with three 11-character
    // numbers, takes 96 characters and fits the buffer.
    char head[120];
    std::snprintf(head, sizeof head, "  area %3d %-35.35s %5d entries %4d comments\n", number,
                  name.c_str(), n.entries, n.comments);
    out += head;
    // Column 11 is where the area's name starts in the line above, so the notes stand under it.
    for (const std::string& note : notes) say(11, note);
  }
  // Includes the two upload areas, unlike the number in the conference's first line.
  t->areas += static_cast<int>(ci.areas.size());
  ++t->conferences;
  return out;
}

std::string totals_report(const Totals& t) {
  return "Total: " + std::to_string(t.conferences) + " conferences, " + std::to_string(t.areas) +
         " areas, " + std::to_string(t.entries) + " entries, " + std::to_string(t.comments) +
         " comment lines; " + std::to_string(t.missing) +
         " entries whose file is missing on disk, " + std::to_string(t.unlisted) +
         " files on disk that no listing names, " + std::to_string(t.dates_differ) +
         " entries whose file has another date, " + std::to_string(t.not_fitting) +
         " lines that did not fit, " + std::to_string(t.reformatted) + " lines reformatted, " +
         std::to_string(t.moved) + " lines a sort moves, " + std::to_string(t.other_lines) +
         " other lines that change.";
}

// Finds sharing between conferences; sharing within one is told by conference_report. Files are
// matched by written_key, not by the path as spelled, and the paragraphs come in the order of
// those keys.
std::string shared_across_conferences(const std::vector<ConferenceImport>& imports) {
  std::map<std::string, std::vector<std::string>> named;  // file -> "conference C area A"
  std::map<std::string, std::vector<int>> conferences;
  for (const ConferenceImport& ci : imports)
    for (const DirFileNotes& f : ci.dir_files) {
      if (f.path.empty()) continue;
      const std::string key = written_key(f.path);
      auto& confs = conferences[key];
      // Comparing with the last number is enough, as the files of one import are walked together.
      // A conference with two notes for the same key is thus named once, by the first area of the
      // first.
      if (!confs.empty() && confs.back() == ci.number) continue;
      confs.push_back(ci.number);
      named[key].push_back("area " + std::to_string(f.areas.empty() ? 0 : f.areas[0] + 1) +
                           " of conference " + std::to_string(ci.number));
    }
  std::string out;
  for (const auto& [key, where] : named) {
    if (where.size() < 2) continue;
    std::string list;
    for (size_t i = 0; i < where.size(); ++i)
      list += (i ? (i + 1 == where.size() ? " and " : ", ") : "") + where[i];
    out += wrapped(0, "The DIR file " + key + " is named by " + list +
                          ": each conference writes it from its own areas, so the one written "
                          "last stands there; give each conference a DIR file of its own.");
  }
  return out;
}

}  // namespace yorl::primer
