// PCBoard's listing files of the current conference: DLPATH.LST, DIR.LST,
// the conference DIR file and the area DIR files.
#include "listing/pcb_files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "config/conf_config.h"
#include "config/conferences.h"
#include "core/adb_line.h"
#include "core/fileutil.h"
#include "db/state.h"
#include "listing/dir_format.h"
#include "listing/dir_lines.h"
#include "platform/console.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "db/area_db.h"

namespace yorl {

platform::DosFile* MakeFilePtr = nullptr;
int16_t MakeFileCrLf = 0;

void make_write(const char* text, size_t n) {
  if (MakeFilePtr == nullptr || n == 0) return;
  if (MakeFileCrLf == 0) {
    MakeFilePtr->write(text, n);
    return;
  }
  std::string out;
  out.reserve(n + n / 16 + 2);
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '\n') out += '\r';
    out += text[i];
  }
  MakeFilePtr->write(out.data(), out.size());
}

namespace {

namespace con = platform;

std::function<void(const std::string&, int)>& retry_hook() {
  static std::function<void(const std::string&, int)> hook;
  return hook;
}

conflist* current_conf() {
  if (Conference < 0 || Conference >= Number_Confs) return nullptr;
  return Conf[Conference];
}

// A failure that retrying cannot cure (a missing directory, an invalid
// drive, a bad name, a read-only file) is retried only this many times,
// so a misconfigured path never holds the program in an endless loop; a
// sharing violation is retried for as long as the popups say.
constexpr int kHopelessAttempts = 5;

// Opens `path` through the safe replacement with deny-write sharing, retrying
// after `popup` (shown for popup_ms, then a wait of wait_ms) for as long as
// another node holds the file, or max_attempts times (0: no limit for
// sharing violations). Returns true when the file is open.
bool open_retrying(platform::SafeWriter* w, const std::string& path, bool text, const char* popup,
                   int popup_ms, int wait_ms, int max_attempts) {
  int hopeless = 0;
  for (int attempt = 1;; ++attempt) {
    const int r = w->open(path, text, platform::kDenyWrite);
    if (r == platform::kFileOk) return true;
    listing_retry_notify(path, attempt);
    error(popup, popup_ms);
    if (wait_ms > 0) con::con_delay(wait_ms);
    if (r != platform::kFileShared) ++hopeless;
    if (max_attempts > 0 && attempt >= max_attempts) return false;
    if (hopeless >= kHopelessAttempts) return false;
  }
}

void write_text(platform::DosFile& f, const std::string& s) { f.write(s.data(), s.size()); }

// Copies a file named by a percent line into the plain listing: raw bytes,
// every CR a blank, up to the end, a Ctrl-Z or a zero byte.
void copy_named_file(std::string_view name) {
  platform::DosFile in;
  if (in.open(std::string(name), platform::kOpenRead, false, platform::kDenyWrite) !=
      platform::kFileOk) {
    error("makedir", 5000);
    return;
  }
  char buf[8192];
  for (;;) {
    const long n = in.read(buf, sizeof buf);
    if (n <= 0) break;
    long keep = 0;
    bool stop = false;
    for (; keep < n; ++keep) {
      if (buf[keep] == 26 || buf[keep] == 0) {
        stop = true;
        break;
      }
      if (buf[keep] == '\r') buf[keep] = ' ';
    }
    make_write(buf, static_cast<size_t>(keep));
    if (stop) break;
  }
}

}  // namespace

void set_listing_retry_hook(std::function<void(const std::string&, int)> hook) {
  retry_hook() = std::move(hook);
}

void listing_retry_notify(const std::string& path, int attempt) {
  if (retry_hook()) retry_hook()(path, attempt);
}

std::string dlpath_text(const conflist& conf) {
  std::string out;
  if (conf.use_indexing == 0) {
    for (int a = 0; a < Number_Areas - 2; ++a) {
      if (area[a] == nullptr) continue;
      for (int n = 1; n <= 3; ++n) {
        const std::string p = area[a]->path(n);
        if (!p.empty()) out += p + "\\\n";
      }
    }
  }
  for (const auto& slot : dlpathlist) {
    const auto first = static_cast<unsigned char>(slot[0]);
    if (first == 0 || first >= 128) continue;
    out.append(slot, strnlen(slot, sizeof slot));
    out += "\\\n";
  }
  if (conf.use_indexing == 1) out += "%" + conf.index_name + "\n";
  return out;
}

uint8_t dirlst_sort_byte(int key, int order) {
  static constexpr uint8_t kTable[12] = {0, 1, 3, 0, 0, 2, 4, 0, 0, 0, 0, 0};
  if (key < 0 || key > 5 || order < 0 || order > 1) return 0;
  return kTable[key * 2 + order];
}

std::array<uint8_t, 96> dirlst_record(const arealist& rec) {
  std::array<uint8_t, 96> r{};
  // Each field as a zero-terminated string at its offset, cut to its room.
  auto put = [&r](int offset, const std::string& s, size_t room) {
    const size_t n = std::min(s.size(), room);
    std::memcpy(r.data() + offset, s.data(), n);
  };
  put(0, rec.dirfile(), 30);
  put(30, rec.path(1) + "\\", 30);
  put(60, rec.name(), 35);
  r[95] = dirlst_sort_byte(rec.sort_key1(), rec.sort_order1());
  for (auto& b : r)
    if (b == 0) b = ' ';
  return r;
}

int16_t GenPCB_Files() {
  conflist* c = current_conf();
  if (c == nullptr) return 0;
  if (c->lists_changed == 1) {
    bool written = true;
    if (Exclude_DLPATH != 1) {
      platform::SafeWriter w;
      if (!open_retrying(&w, c->dlpath_lst, true,
                         "Error Opening File,,YORL could not open the DLPATH.LST file,for this "
                         "conference.  Check the conference setup,using the PCB tools.,",
                         2000, 3000, 5))
        return -1;
      write_text(w.file(), dlpath_text(*c));
      if (w.commit() != 0) written = false;
    }
    platform::SafeWriter w;
    if (open_retrying(&w, c->dir_lst, false,
                      "Error Opening File,,,YORL could not open the DIR.LST file,for this "
                      "conference.  This is most likely because of file-sharing with,another "
                      "node on the network.,,YORL will retry...,",
                      4000, 1000, 0)) {
      for (int a = 0; a < Number_Areas - 2; ++a) {
        if (area[a] == nullptr) continue;
        const auto rec = dirlst_record(*area[a]);
        w.file().write(rec.data(), rec.size());
      }
      if (w.commit() != 0) written = false;
    } else {
      written = false;
    }
    if (written) c->lists_changed = 0;
  }
  gendir();
  UpdateDIRFiles();
  return 0;
}

int16_t gendir() {
  conflist* c = current_conf();
  if (c == nullptr) return 0;
  char popup[300];
  std::snprintf(popup, sizeof popup,
                "Error Opening File,,,YORL could not open %s for update.  This is most likely "
                "because of file-sharing with,another node on the network.,,YORL will retry...,",
                c->conf_dir_file.c_str());
  platform::SafeWriter w;
  const bool open = open_retrying(&w, c->conf_dir_file, true, popup, 4000, 1000, 0);
  platform::DosFile& f = w.file();

  const bool header_exists = ConfDirHeader[0] != 0 && fexist(ConfDirHeader) != 0;
  if (open) {
    if (ConfDirHeader[0] == 0) {
      f.write("\n", 1);
    } else if (header_exists) {
      // Streamed in blocks: the header ends at its first Ctrl-Z, and every
      // CR becomes a blank (the text output adds its own CR to each LF).
      platform::DosFile in;
      if (in.open(ConfDirHeader, platform::kOpenRead, false) == platform::kFileOk) {
        char buf[8192];
        bool stop = false;
        while (!stop) {
          const long n = in.read(buf, sizeof buf);
          if (n <= 0) break;
          long keep = 0;
          for (; keep < n; ++keep) {
            if (buf[keep] == 26) {
              stop = true;
              break;
            }
            if (buf[keep] == '\r') buf[keep] = ' ';
          }
          f.write(buf, keep);
        }
      }
    }
  }
  const int w_sum = dir_width_sum();
  if (open) {
    std::string line;
    for (int i = 0; i <= Number_Areas - 2; ++i) {
      if (area[i] == nullptr) continue;
      line.clear();
      for (int r = 0; r < kDirInfoRecords; ++r) line += dir_field(r, *area[i], i);
      if (w_sum > 0) line += '\n';
      f.write(line.data(), line.size());
    }
    w.commit();
  }
  if (w_sum == 0 && !header_exists)
    error(
        "Warning,,,YORL has created a 0 length DIR file, for this conference.,Please check the "
        "Set DIR Format settings,to correct this situation.,",
        3000);
  return 0;
}

int16_t UpdateDIRFiles() {
  const int h = ScreenHeight;
  const int top = h / 2 - 3, bottom = h / 2 + 3;
  std::vector<uint8_t> save(static_cast<size_t>(41) * (bottom - top + 1) * 2);
  const int saved =
      M_gettext(20, static_cast<int16_t>(top), 60, static_cast<int16_t>(bottom), save.data());
  int32_t result = 0;
  message(col_AMstartborder, col_AMstartlabel, "YORL Shutdown,,,Updating PCBoard's DIR files,",
          &result, 0, 0);

  constexpr int kRetryMax = 30;
  int retry[kRetryMax];
  int retries = 0;
  auto report = [](int a) {
    char text[300];
    std::snprintf(text, sizeof text,
                  "File open error,,YORL could not open one of the PCB,DIR files because of file "
                  "sharing locks.,YORL has not updated Area #%i.,Please re-edit this area at a "
                  "later time,to update your BBS's records.,",
                  a + 1);
    error(text, 4000);
  };
  // One attempt at area a's DIR file: true when it was written whole.
  auto write_dir = [](int a, int attempt, bool* opened) {
    platform::SafeWriter w;
    const std::string path = area[a]->dirfile();
    // Binary, with the DOS line ends put in by the line writer.
    *opened = w.open(path, false, platform::kDenyWrite) == platform::kFileOk;
    if (!*opened) {
      listing_retry_notify(path, attempt);
      return false;
    }
    MakeFilePtr = &w.file();
    MakeFileCrLf = 1;
    makedir(Conference, static_cast<int16_t>(a), 1);
    MakeFilePtr = nullptr;
    MakeFileCrLf = 0;
    return w.commit() == 0;
  };

  for (int a = 0; a < Number_Areas; ++a) {
    if (area[a] == nullptr || area[a]->update_flag() != kAreaNeedsDirFile) continue;
    bool opened = false;
    const bool ok = write_dir(a, 1, &opened);
    if (opened) {
      // A file that could not be written whole keeps its old contents and
      // its flag, so the next save writes it again.
      if (ok) area[a]->set_update_flag(kAreaUpToDate);
    } else if (retries < kRetryMax) {
      retry[retries++] = a;
    } else {
      report(a);
    }
  }
  for (int k = 0; k < retries; ++k) {
    const int a = retry[k];
    bool opened = false;
    write_dir(a, 2, &opened);
    if (opened) continue;  // the flag stays -1: written again at the next update
    if (retries < kRetryMax)
      retry[retries++] = a;
    else
      report(a);
  }
  if (saved)
    M_puttext(20, static_cast<int16_t>(top), 60, static_cast<int16_t>(bottom), save.data());
  return 0;
}

int16_t makedir(int16_t conference, int16_t area_no, int16_t pcbmode) {
  platform::DosFile db;
  if (db.open(area_database_path(conference, area_no), platform::kOpenRead, false) !=
      platform::kFileOk) {
    error(
        "File Open Error,,,YORL Couldn't open an area database.,Please report this to YORL's "
        "author!.,",
        5000);
    return -1;
  }
  auto flush = [](std::string& out) {
    if (MakeFilePtr != nullptr && !out.empty()) MakeFilePtr->write(out.data(), out.size());
  };
  DirLineConverter conv(pcbmode, flush, copy_named_file, MakeFileCrLf != 0);
  // One streaming pass over the lines, a block at a time; a line that needs
  // the one after it waits at the front of the buffer for the next block.
  constexpr size_t kBlockLines = 1310;
  std::vector<unsigned char> buf(kBlockLines * kAdbLineSize);
  size_t have = 0;
  for (;;) {
    const size_t want = buf.size() - have;
    const long n = db.read(buf.data() + have, want);
    const bool at_end = n <= 0 || static_cast<size_t>(n) < want;
    if (n > 0) have += static_cast<size_t>(n);
    const size_t lines = have / kAdbLineSize;
    const size_t used = conv.feed(buf.data(), lines, at_end);
    if (at_end) break;  // a short piece at the end is ignored
    const size_t rest = have - used * kAdbLineSize;
    std::memmove(buf.data(), buf.data() + used * kAdbLineSize, rest);
    have = rest;
  }
  conv.finish();
  return 0;
}

}  // namespace yorl
