// The plain file listing of a conference.
#include "listing/file_list.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "board/report.h"
#include "board/session.h"
#include "config/conf_config.h"
#include "config/conferences.h"
#include "core/area_record.h"
#include "core/areainfo.h"
#include "core/conf_paths.h"
#include "core/dates.h"
#include "core/fields.h"
#include "core/fileutil.h"
#include "listing/pcb_files.h"

namespace yorl {
namespace {

// Writes one text file listing a conference's areas: a centred title, an optional header file,
// then the areas within a number range whose names hold no excluded keyword. makelist saves the
// settings, reads them back from AREAINFO.DAT and walks AREAS.LST in file order. Output goes
// through the shared MakeFilePtr and MakeFileCrLf, which are pointed at the listing for the run
// and put back before it is committed. It returns 0 once the commit succeeds and -1 when settings,
// file name, opening or commit fail.
constexpr int kListingOpenAttempts = 6;

// Ends in a backslash, so file names can be appended directly.
std::string conference_dir(const Session& s, int16_t conference) {
  return conference_folder(s.YORL_Dir, conference) + "\\";
}

void write_text(const std::string& s) { make_write(s.data(), s.size()); }

}  // namespace

std::string listing_head(const char* bbs_name, const char* date, const char* time) {
  std::string out(32, ' ');
  out += "File Listing for\n";
  std::string name = bbs_name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // Centres on column 40: a 10-character name gets 40 - 5 = 35 blanks. From 82 characters on the
  // result is negative, and the check below keeps it from becoming a huge count.
  const int lead = 40 - static_cast<int>(name.size()) / 2;
  out.append(lead > 0 ? lead : 0, ' ');
  out += name + "\n\n";
  char gen[80];
  std::snprintf(gen, sizeof gen, "Generated on %s at %s\n\n", date, time);
  const int len = static_cast<int>(std::strlen(gen));
  // `len` includes the two line feeds. A 30-character text has len 32, so (32 - 1) / 2 = 15 and 25
  // blanks go before it.
  const int lead2 = 40 - (len - 1) / 2;
  out.append(lead2 > 0 ? lead2 : 0, ' ');
  out += gen;
  return out;
}

// Matches a keyword anywhere in the name, with case significant. Empty keywords are passed over
// because find would match them in every name, excluding all areas.
bool excluded_by_keyword(const std::string& name, const std::vector<std::string>& keywords) {
  for (const auto& k : keywords)
    if (!k.empty() && name.find(k) != std::string::npos) return true;
  return false;
}

int16_t makelist(Session& s, int16_t conference) {
  // The settings are read back from the file, so it must hold those in force.
  save_conf_config(s);
  gendir(s);

  const std::string dir = conference_dir(s, conference);
  AreaInfo info;
  {
    platform::DosFile f;
    if (f.open(dir + "AREAINFO.DAT", platform::kOpenRead, false) != platform::kFileOk) {
      s.report().error("File open error,,Couldn't open areainfo.dat,", 5000);
      return -1;
    }
    std::vector<uint8_t> image(kAreaInfoSize);
    const long n = f.read(image.data(), image.size());
    // A failed or empty read leaves an empty image rather than turning a negative count into a
    // size.
    image.resize(n > 0 ? static_cast<size_t>(n) : 0);
    // A file shorter than the fields read gives them their empty defaults.
    AreaInfoUploads uploads;
    decode_areainfo(std::span<const uint8_t>(image), datecode(), &info, &uploads);
  }
  std::vector<std::string> keywords;
  for (int k = 0; k < kKeywordSlots; ++k) keywords.push_back(info.keyword_text(k));

  // Checked before any output is opened, so nothing is written without a name.
  if (info.ConfListingName.empty()) {
    s.report().error(
        "Filename Not Specified,,,The filename for the Listing File,is not specified.,,Please "
        "set by pressing F10,",
        3000);
    return -1;
  }
  platform::SafeWriter w;
  bool open = false;
  for (int attempt = 1; attempt <= kListingOpenAttempts && !open; ++attempt) {
    platform::clear_file_failure();
    // Binary: the writers put in the DOS line ends themselves.
    open = w.open(info.ConfListingName, false, platform::kDenyWrite) == platform::kFileOk;
    if (!open) {
      listing_retry_notify(info.ConfListingName, attempt);
      s.report().error("File Open Error,,,Could not open the Listing file.,Retrying Operation...,",
                       2000);
    }
  }
  if (!open) {
    s.report().file_failure("Listing File Error", "Could not open listing file.",
                            info.ConfListingName, "Please check the filename and try again.");
    return -1;
  }
  // The returns above come before this redirection and have nothing to restore; from here on the
  // code must reach the restore below.
  platform::DosFile* const saved_ptr = MakeFilePtr;
  const int16_t saved_crlf = MakeFileCrLf;
  MakeFilePtr = &w.file();
  MakeFileCrLf = 1;

  Progress progress;
  progress.activity = Activity::kFileList;
  s.report().begin(progress);

  char date[12], time[12];
  decode_date(date, datecode());
  decode_time(time, timecode());
  write_text(listing_head(s.BBS_Name, date, time));

  const std::string& header = info.ConfHeaderName;
  // The header is optional: without a name or an existing file the listing simply goes on.
  if (!header.empty() && fexist(header.c_str()) != 0) {
    f_noeof(header.c_str());
    platform::DosFile in;
    if (in.open(header, platform::kOpenRead, true) == platform::kFileOk) {
      char buf[80];
      for (;;) {
        const long n = in.read(buf, sizeof buf);
        // Ends the copy at the end of the file and on a read error alike.
        if (n <= 0) break;
        make_write(buf, static_cast<size_t>(n));
      }
    }
  }
  write_text("\n\n");

  platform::DosFile list;
  if (list.open(dir + "AREAS.LST", platform::kOpenRead, false) != platform::kFileOk) {
    s.report().error("File open error,,Couldn't open AREAS.LST file", 5000);
  } else {
    arealist rec;
    bool stop = false;
    for (int j = 0; !stop; ++j) {
      // A short read ends the list, so an incomplete record at the end is not used.
      if (list.read(rec.bytes.data(), kAreaRecordSize) != kAreaRecordSize) break;
      const std::string name = rec.name();
      bool skip = excluded_by_keyword(name, keywords) || j + 1 < info.listmin;
      // Area numbers start at 1 and both limits are included. With listmin 3 and listmax 5, areas
      // 1 and 2 are skipped, 3 to 5 are written, and area 6 is reported as skipped and ends the
      // loop.
      if (j + 1 > info.listmax) {
        skip = true;
        stop = true;
      }
      progress.area = j;
      progress.name = name;
      progress.files = rec.num_files();
      progress.skipped = skip;
      s.report().step(progress);
      if (skip) continue;
      makedir(s, conference, static_cast<int16_t>(j), 0);
      // Looked at only after an area is written, so that area stays complete and the listing so
      // far is still committed.
      if (s.report().escape_pressed(Activity::kFileList)) stop = true;
      write_text("\n\n");
    }
  }
  list.close();
  MakeFilePtr = saved_ptr;
  MakeFileCrLf = saved_crlf;
  // The result is kept until the progress display has ended, so that happens on success and
  // failure alike.
  const bool written = w.commit() == 0;
  s.report().end(Activity::kFileList);
  if (!written) {
    // The old listing stays whole; say so rather than report success.
    s.report().file_failure("Listing File Error", "Could not write the listing file.",
                            info.ConfListingName, "The old listing stays as it was.");
    return -1;
  }
  return 0;
}

}  // namespace yorl
