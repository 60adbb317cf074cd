// PCBoard's conferences read with their retries (see conf_reader.h).
#include "core/conf_reader.h"

#include <cctype>
#include <new>
#include <utility>
#include <vector>

#include "core/confinfo.h"
#include "core/fileutil.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/heap.h"
#include "platform/startup.h"

namespace yorl {

namespace {

// Loads the conference table from PCBoard's files and words the messages for what can go wrong.
// read_conferences finds PCBOARD.DAT through PCBDAT, takes the CNAMES path from it, reads the
// conferences into a temporary vector and only then replaces the caller's table. conf_read_line
// turns an event into a sentence, using host_note and setup_host_path to show where a DOS path
// leads on the host. The table owns its blocks until release_conferences or the next successful
// read frees them.
void release(conflist*& c) {
  if (c == nullptr) return;
  // The object was built with placement new in a far_malloc block, so it is destroyed by hand
  // before its memory goes back. Clearing the slot through the reference makes a second release do
  // nothing.
  c->~conflist();
  platform::far_free(c);
  c = nullptr;
}

}  // namespace

// Slots of table must be null or hold blocks made here, since each is released before refilling.
// The returns before that point leave table and *count as they were, though names may already be
// filled.
int16_t read_conferences(const ConfReporter& reporter, std::span<const uint8_t> confinfo,
                         conflist* (&table)[kMaxConfs], int16_t* count, PcbNames* names) {
  const char* pcbdat = platform::dos_getenv("PCBDAT");
  if (pcbdat == nullptr || *pcbdat == '\0' || !fexist(pcbdat)) {
    reporter.tell(kConfPcbDatMissing, 0, pcbdat != nullptr ? pcbdat : "");
    return kConfNoPcbDat;
  }
  PcbDat dat;
  // Attempts count from 0. The report and the pause follow the last failed attempt too, before the
  // function gives up.
  for (int attempt = 0;; ++attempt) {
    if (read_pcboard_dat(pcbdat, &dat) == 0) break;
    reporter.tell(kConfPcbDatOpenFail, attempt, pcbdat);
    platform::pause_ms(reporter.retry_wait_ms);
    if (attempt + 1 >= kPcbDatOpenAttempts) return kConfSetupFailed;
  }
  if (names != nullptr) {
    names->read = true;
    names->sysop = dat.sysop.substr(0, kSysOpWidth);
    names->bbs_name = dat.bbs_name.substr(0, kBbsNameWidth);
  }
  if (dat.cnames_path.empty() || !fexist(dat.cnames_path.c_str())) {
    reporter.tell(kConfCnamesMissing, 0, dat.cnames_path);
    return kConfSetupFailed;
  }
  std::vector<conflist> confs;
  for (int attempt = 0;; ++attempt) {
    if (read_cnames(dat.cnames_path, &confs) >= 0) break;
    reporter.tell(kConfCnamesOpenFail, attempt, dat.cnames_path);
    platform::pause_ms(reporter.retry_wait_ms);
    if (attempt + 1 >= kCnamesOpenAttempts) return kConfCnamesFailed;
  }
  // Has to run while the conferences are still in the vector, because the loop below moves them
  // out.
  apply_confinfo(confinfo, confs);

  // Left until both files have been read, so a failed read does not cost the caller the
  // conferences already loaded.
  for (conflist*& c : table) release(c);
  for (size_t i = 0; i < confs.size(); ++i) {
    void* block = platform::far_malloc(sizeof(conflist));
    if (block == nullptr) {
      reporter.tell(kConfAllocFail, 0, dat.cnames_path);
      return kConfNoMemory;
    }
    table[i] = new (block) conflist(std::move(confs[i]));
    table[i]->lists_changed = 0;
  }
  *count = static_cast<int16_t>(confs.size());
  return kConfReadOk;
}

// An empty *why means the path resolved. An empty result means there is no host path and *why
// tells the reason; when only a folder is missing, both are filled.
std::string setup_host_path(std::string_view dos, std::string* why) {
  why->clear();
  std::string host;
  const int r = platform::dos_to_host(dos, &host);
  if (r == platform::kPathOk) return host;
  // A path without a drive letter is judged by the current drive.
  const char letter = dos.size() >= 2 && dos[1] == ':'
                          ? static_cast<char>(std::toupper(static_cast<unsigned char>(dos[0])))
                          : platform::get_current_drive();
  if (r == platform::kPathInvalidDrive || platform::drive_host(letter) == nullptr) {
    *why = "a drive YORL_DRIVES does not map";
    return "";
  }
  std::string full;
  if (platform::dos_fullpath(dos, &full) != platform::kPathOk || full.size() < 3) {
    *why = "no valid DOS path";
    return "";
  }
  const std::string* drive = platform::drive_host(full[0]);
  if (r == platform::kPathOutside) {
    *why = "a path that leads through a link out of the drives";
    return "";
  }
  // A folder on the way is missing: where it would be, as written.
  std::string at = *drive == "/" ? "" : *drive;
  // Starts at index 2 to skip the drive letter and colon: C:\PCB\X on a drive at /srv/dos gives
  // /srv/dos/PCB/X. A drive mapped to "/" starts from an empty string, which avoids a double
  // slash.
  for (size_t i = 2; i < full.size(); ++i) at += full[i] == '\\' ? '/' : full[i];
  *why = "a folder of which does not exist";
  return at;
}

std::string host_note(std::string_view dos) {
  std::string why;
  const std::string host = setup_host_path(dos, &why);
  if (host.empty()) return why;
  return "host path " + host + (why.empty() ? "" : ", " + why);
}

std::string conf_read_line(ConfReadEvent event, int attempt, std::string_view path) {
  const std::string p(path);
  const std::string example =
      "a DOS path such as PCBDAT='C:\\PCB\\PCBOARD.DAT', or its host path inside a drive of "
      "YORL_DRIVES, in the program's environment (the shell, the crontab, the systemd unit)";
  // Copied before host_note does its own path lookups, so the text kept is the one from before
  // them.
  const std::string cause = platform::last_file_failure_text();
  switch (event) {
    case kConfPcbDatMissing:
      // An empty path stands for a variable that is unset or empty, which gets its own wording.
      if (p.empty()) return "PCBDAT is not set: set it to PCBoard's PCBOARD.DAT, " + example;
      return "PCBoard's PCBOARD.DAT was not found: PCBDAT is \"" + p + "\" (" + host_note(p) +
             "); set PCBDAT to the file, " + example;
    case kConfPcbDatOpenFail:
      return "cannot open PCBOARD.DAT (PCBDAT is \"" + p + "\", " + host_note(p) + ")" +
             (cause.empty() ? "" : ": " + cause) + "; attempt " + std::to_string(attempt + 1) +
             " of " + std::to_string(kPcbDatOpenAttempts);
    case kConfCnamesMissing:
      return "the CNAMES file that PCBOARD.DAT names on its line 31, \"" + p + "\" (" +
             host_note(p) +
             "), was not found: correct that line with PCBoard's set-up program, or "
             "YORL_DRIVES so that the path leads to the file";
    case kConfCnamesOpenFail:
      return "cannot open CNAMES (\"" + p + "\", " + host_note(p) + ")" +
             (cause.empty() ? "" : ": " + cause) + "; attempt " + std::to_string(attempt + 1) +
             " of " + std::to_string(kCnamesOpenAttempts);
    case kConfAllocFail:
    case kConfEventCount:
      break;
  }
  return "no memory for PCBoard's conferences (YORL_HEAP_KB, when set, limits it)";
}

// Goes through the whole table, not just the first *count slots; empty ones are skipped by
// release.
void release_conferences(conflist* (&table)[kMaxConfs], int16_t* count) {
  for (conflist*& c : table) release(c);
  *count = 0;
}

}  // namespace yorl
