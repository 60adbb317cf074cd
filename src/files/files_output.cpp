// Text, JSON and CSV output of yorl-files.
#include "files/files_output.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "board/session.h"
#include "config/conferences.h"
#include "core/area_record.h"
#include "core/desc_lists.h"
#include "core/dir_line.h"
#include "core/fields.h"
#include "core/fileutil.h"
#include "core/text.h"
#include "db/area_db.h"
#include "platform/cli_text.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"

namespace yorl::files {

namespace {

using nlohmann::ordered_json;

// The database's CP437 text as UTF-8, a control byte (a tab) kept as
// itself: JSON writes it as an escape (\t), CSV as it is, and the text
// listing as a visible escape when it is printed (locale_text).
std::string utf8(std::string_view cp437) { return platform::cp437_data_utf8(cp437); }

// The label is cut from a padded table of six; a key outside 0 to 5 comes out as its number, so a
// stray value in an area record stays visible and never indexes past the table.
std::string sort_key_name(int key) {
  return key >= 0 && key < 6 ? trim_right(Sort_Options[key]) : std::to_string(key);
}
// Works as sort_key_name does, with a table of two: order 2 gives "2".
std::string sort_order_name(int order) {
  return order >= 0 && order < 2 ? trim_right(Sort_Order[order]) : std::to_string(order);
}

// Any type that is neither header nor percent is reported as "text", so the result is never null.
const char* type_name(int type) {
  return type == kAdbHeader ? "file" : type == kAdbPercent ? "percent" : "text";
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string csv(const std::string& s) {
  // Most fields leave here unchanged. One that needs quoting has its inner quotes doubled below: a
  // "b" becomes "a ""b""".
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The comma goes before each field but the first, so a row never ends in a stray one; an empty
// list gives a bare line feed.
std::string csv_row(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t k = 0; k < fields.size(); ++k) out += (k > 0 ? "," : "") + csv(fields[k]);
  return out + "\n";
}

// Entries wait in the area's pending file (an empty one only marks its DIR
// file as due).
bool has_pending(Session& s, int a) {
  // A failed dos_stat counts as nothing pending, the same as a file of size 0.
  platform::FindData d;
  return platform::dos_stat(area_pending_path(s, s.Conference, a), &d) == 0 && d.size > 0;
}

// An empty conference slot gives an empty name, which the callers print as it is.
std::string conference_name(Session& s) {
  return s.Conf[s.Conference] != nullptr ? utf8(s.Conf[s.Conference]->name) : std::string();
}

// The order of the assignments matters: ordered_json keeps it, and format_areas takes its CSV
// columns from this object too, so a key added or moved here changes both formats. The caller must
// have checked that s.area[a] is not null.
ordered_json area_json(Session& s, int a) {
  const arealist& r = *s.area[a];
  ordered_json j;
  // Areas are counted from 0 in memory and from 1 in everything printed.
  j["area"] = a + 1;
  j["name"] = utf8(r.name());
  j["description"] = utf8(r.description());
  j["path1"] = utf8(r.path(1));
  j["path2"] = utf8(r.path(2));
  j["path3"] = utf8(r.path(3));
  j["dirfile"] = utf8(r.dirfile());
  j["newest_date"] = iso_date(r.newest_date());
  j["num_files"] = r.num_files();
  j["total_bytes"] = r.total_bytes();
  j["sort_key1"] = sort_key_name(r.sort_key1());
  j["sort_order1"] = sort_order_name(r.sort_order1());
  j["sort_key2"] = sort_key_name(r.sort_key2());
  j["sort_order2"] = sort_order_name(r.sort_order2());
  j["update_flag"] = r.update_flag();
  j["pending"] = has_pending(s, a);
  return j;
}

ordered_json entry_json(const AreaEntry& ae) {
  const AdbEntry& e = ae.entry;
  ordered_json j;
  j["type"] = type_name(e.type);
  // The two kinds of entry have different keys: only a header has a name, size, date and a
  // description array, one element per line. Readers must look at "type" first.
  if (e.type == kAdbHeader) {
    j["name"] = utf8(e.name);
    j["ext"] = utf8(e.ext);
    j["size"] = e.size;
    j["date"] = iso_date(e.date);
    ordered_json lines = ordered_json::array();
    for (const std::string& l : split_lines(e.text)) lines.push_back(utf8(l));
    j["description"] = lines;
  } else {
    j["text"] = utf8(e.text);
  }
  j["pending"] = ae.pending;
  return j;
}

}  // namespace

void print_output(Format f, const std::string& utf8) {
  std::string out;
  // Only text is converted for the locale. CSV has its control characters made visible on a
  // terminal alone, so a redirected file keeps the exact data; JSON goes out untouched.
  if (f == Format::kText)
    out = platform::locale_text(utf8, true);
  else if (f == Format::kCsv && platform::standard_output_is_terminal())
    out = platform::visible_controls(utf8, true);
  else
    out = utf8;
  // Written by length, so a NUL byte inside the data does not end the output early.
  std::fwrite(out.data(), 1, out.size(), stdout);
}

// The packed date holds the day in bits 0-4, the month in bits 5-8 and the years since 1980 above
// them: 10273 is 20 * 512 + 1 * 32 + 1, which gives 2000-01-01.
std::string iso_date(uint16_t packed) {
  // Zero means no date and gives an empty string, which format_areas tests for.
  if (packed == 0) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", 1980 + (packed >> 9), (packed >> 5) & 15,
                packed & 31);
  return buf;
}

std::string entry_text(const AdbEntry& e) {
  std::string out;
  if (e.type != kAdbHeader) return utf8(e.text) + "\n";
  const std::vector<std::string> lines = split_lines(e.text);
  std::string line;
  // The first description line shares its line with the name, size and date; the loop below puts
  // each further one on a line of its own.
  append_dir_entry_line(line, e.name, e.ext, e.size, e.date, lines[0]);
  out += utf8(trim_right(line)) + "\n";
  for (size_t k = 1; k < lines.size(); ++k) {
    // The buffer is reused and the helper appends to it, so it must be emptied for each line.
    line.clear();
    append_dir_desc_line(line, lines[k], true);
    out += utf8(trim_right(line)) + "\n";
  }
  return out;
}

std::string format_areas(Session& s, Format f) {
  if (f == Format::kJson) {
    ordered_json doc;
    doc["conference"] = s.Conference;
    doc["conference_name"] = conference_name(s);
    doc["areas"] = ordered_json::array();
    for (int a = 0; a < s.Number_Areas; ++a)
      if (s.area[a] != nullptr) doc["areas"].push_back(area_json(s, a));
    return doc.dump(2) + "\n";
  }
  if (f == Format::kCsv) {
    std::string out;
    bool header = true;
    for (int a = 0; a < s.Number_Areas; ++a) {
      // Empty slots are skipped but the numbering is not closed up, so the printed area numbers
      // can have gaps.
      if (s.area[a] == nullptr) continue;
      const ordered_json j = area_json(s, a);
      std::vector<std::string> names, values;
      for (const auto& [k, v] : j.items()) {
        names.push_back(k);
        // A string is taken raw, because dump() would add JSON quotes and escapes before csv_row
        // does its own quoting; numbers and booleans have no such trouble.
        values.push_back(v.is_string() ? v.get<std::string>() : v.dump());
      }
      // The heading comes from the first area's keys, so a conference with no areas gives empty
      // output without a heading.
      if (header) out += csv_row(names);
      header = false;
      out += csv_row(values);
    }
    return out;
  }
  std::string out = "Conference " + std::to_string(s.Conference) + ": " + conference_name(s) + "\n";
  out += "Area  Name                                 Files          Bytes  Newest    Path\n";
  for (int a = 0; a < s.Number_Areas; ++a) {
    if (s.area[a] == nullptr) continue;
    const arealist& r = *s.area[a];
    char bytes[16], date[16];
    std::snprintf(bytes, sizeof bytes, "%s", total_bytes_text(r.total_bytes()).c_str());
    const std::string iso = iso_date(r.newest_date());
    // The date is rearranged from its ISO form by position: 2000-01-31 becomes 01-31-00.
    std::snprintf(
        date, sizeof date, "%s",
        iso.empty() ? ""
                    : (iso.substr(5, 2) + "-" + iso.substr(8, 2) + "-" + iso.substr(2, 2)).c_str());
    char line[300];
    std::snprintf(line, sizeof line, "%4d  %-35s %6d %14s  %-8s  %s%s", a + 1,
                  utf8(trim_right(r.name())).c_str(), r.num_files(), bytes, date,
                  utf8(r.path(1)).c_str(), has_pending(s, a) ? "  (entries pending)" : "");
    out += trim_right(line) + "\n";
  }
  return out;
}

// Gives code outside this unit the same quoting as the listings, since csv_row is local to it.
std::string csv_line(const std::vector<std::string>& fields) { return csv_row(fields); }

// The caller has already chosen the entries: since is only printed, never compared here. The int
// of each pair is an area index from 0, and that area must be loaded.
std::string format_new_entries(Session& s, Format f, uint16_t since,
                               const std::vector<std::pair<int, std::vector<AreaEntry>>>& areas) {
  if (f == Format::kJson) {
    ordered_json doc;
    doc["conference"] = s.Conference;
    doc["since"] = iso_date(since);
    doc["areas"] = ordered_json::array();
    for (const auto& [a, entries] : areas) {
      ordered_json j;
      j["area"] = a + 1;
      j["name"] = utf8(s.area[a]->name());
      j["entries"] = ordered_json::array();
      for (const AreaEntry& e : entries) j["entries"].push_back(entry_json(e));
      doc["areas"].push_back(j);
    }
    return doc.dump(2) + "\n";
  }
  if (f == Format::kCsv) {
    std::string out =
        csv_row({"area", "type", "name", "ext", "size", "date", "description", "pending"});
    for (const auto& [a, entries] : areas)
      for (const AreaEntry& ae : entries)
        out += csv_row({std::to_string(a + 1), type_name(ae.entry.type), utf8(ae.entry.name),
                        utf8(ae.entry.ext), std::to_string(ae.entry.size), iso_date(ae.entry.date),
                        utf8(ae.entry.text), ae.pending ? "true" : "false"});
    return out;
  }
  std::string out;
  // An area whose entry list is empty still gets its heading.
  for (const auto& [a, entries] : areas) {
    out += "Area " + std::to_string(a + 1) + " (" + utf8(trim_right(s.area[a]->name())) +
           "), new since " + iso_date(since) + ":\n";
    for (const AreaEntry& e : entries) out += entry_text(e.entry);
  }
  return out;
}

std::string format_entries(Session& s, Format f, int a, const std::vector<AreaEntry>& entries) {
  if (f == Format::kJson) {
    ordered_json doc;
    doc["conference"] = s.Conference;
    doc["area"] = a + 1;
    doc["name"] = utf8(s.area[a]->name());
    doc["entries"] = ordered_json::array();
    for (const AreaEntry& e : entries) doc["entries"].push_back(entry_json(e));
    return doc.dump(2) + "\n";
  }
  if (f == Format::kCsv) {
    std::string out = csv_row({"type", "name", "ext", "size", "date", "description", "pending"});
    for (const AreaEntry& ae : entries) {
      const AdbEntry& e = ae.entry;
      // Entries other than headers leave name, ext, size and date blank, keeping all rows at seven
      // columns.
      if (e.type == kAdbHeader)
        out += csv_row({type_name(e.type), utf8(e.name), utf8(e.ext), std::to_string(e.size),
                        iso_date(e.date), utf8(e.text), ae.pending ? "true" : "false"});
      else
        out += csv_row(
            {type_name(e.type), "", "", "", "", utf8(e.text), ae.pending ? "true" : "false"});
    }
    return out;
  }
  std::string out, waiting;
  // Text output moves pending entries to the end, each group in its given order; JSON and CSV keep
  // the order and flag each entry instead.
  for (const AreaEntry& e : entries) (e.pending ? waiting : out) += entry_text(e.entry);
  if (!waiting.empty()) out += "-- pending: taken in when the area is next loaded --\n" + waiting;
  return out;
}

}  // namespace yorl::files
