// PCBoard's conferences: PCBOARD.DAT and CNAMES read at start-up into the
// conference table (with the index settings of CONFINFO.DAT), CONFINFO.DAT
// written back at the end.
#include "config/conferences.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "board/report.h"
#include "board/session.h"
#include "core/conf_paths.h"
#include "core/confinfo.h"
#include "core/fileutil.h"
#include "core/text.h"
#include "platform/cli_text.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/heap.h"
#include "platform/host_log.h"
#include "platform/startup.h"

namespace yorl {

namespace {

constexpr int kRetryWaitMs = 3000;

bool g_messages_on_stderr = false;
std::string g_last_failure;

// A popup line of the full screen holds 80 - 6 - 2 columns; a longer path
// keeps its end.
std::string popup_path(std::string p) {
  constexpr size_t kLineMax = 72;
  if (p.size() > kLineMax) p = "..." + p.substr(p.size() - (kLineMax - 3));
  return no_commas(p);
}

// PCBOARD.DAT not found, for the sysop of this host: the variable, its
// value and the file it leads to, and what to set (the DOS-era text told
// to edit AUTOEXEC.BAT and left its example unclosed).
std::string pcbdat_missing_popup(std::string_view value) {
  std::string text = "File not found,,YORL couldn't find the PCBOARD.DAT file.,";
  if (value.empty()) {
    text += "PCBDAT is not set.,";
  } else {
    text += "PCBDAT is " + popup_path("\"" + std::string(value) + "\"") + ",";
    std::string why;
    const std::string host = setup_host_path(value, &why);
    if (host.empty()) {
      text += "(" + no_commas(why) + "),";
    } else {
      text += "(host path " + popup_path(host) + "),";
      if (!why.empty()) text += "A folder of that path does not exist.,";
    }
  }
  text +=
      ",Set PCBDAT to PCBoard's PCBOARD.DAT where yorl,starts (the shell's profile): a DOS path "
      "such as,PCBDAT=C:\\PCB\\PCBOARD.DAT or its host path in a drive,of YORL_DRIVES.,";
  return text;
}

void show(Session& s, ConfReadEvent ev, int attempt, std::string_view path) {
  const std::string line = platform::cp437_data_utf8(conf_read_line(ev, attempt, path));
  if (g_messages_on_stderr) {
    platform::print_error_line(platform::program_name() + ": " + line);
    return;
  }
  g_last_failure = line;
  if (ev == kConfPcbDatMissing) {
    s.report().error(pcbdat_missing_popup(path), kConfReadMessages[ev].popup_ms);
    return;
  }
  s.report().error(kConfReadMessages[ev].popup, kConfReadMessages[ev].popup_ms);
}

void copy_cut(char* dst, size_t size, const std::string& src) {
  size_t n = src.size() < size - 1 ? src.size() : size - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

std::string confinfo_path(const Session& s) {
  std::string dir = s.YORL_Dir;
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  return dir + "\\CONFINFO.DAT";
}

// The whole of CONFINFO.DAT, or nothing when it is missing or unreadable
// (then every conference starts without index settings).
std::vector<uint8_t> read_confinfo(const Session& s) {
  std::vector<uint8_t> bytes;
  platform::DosFile f;
  if (f.open(confinfo_path(s), platform::kOpenRead, false, platform::kDenyNone) != 0) return bytes;
  uint8_t chunk[4096];
  long n;
  while ((n = f.read(chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  f.close();
  return bytes;
}

}  // namespace

void set_conference_messages_on_stderr(bool on) {
  g_messages_on_stderr = on;
  g_last_failure.clear();
}

const std::string& last_conference_failure() { return g_last_failure; }

int16_t readconf(Session& s) {
  PcbNames names;
  const int16_t r =
      // A program without a screen does not wait between the attempts: it
      // has no sysop to read a message meanwhile.
      read_conferences({[&s](ConfReadEvent ev, int attempt, std::string_view path) {
                          show(s, ev, attempt, path);
                        },
                        g_messages_on_stderr ? 0 : kRetryWaitMs},
                       read_confinfo(s), s.Conf, &s.Number_Confs, &names);
  if (names.read) {
    copy_cut(s.SysOp, sizeof s.SysOp, names.sysop);
    copy_cut(s.BBS_Name, sizeof s.BBS_Name, names.bbs_name);
  }
  return r;
}

int16_t freeconf(Session& s) {
  // Without a successful read there is nothing to write back: writing the
  // records of zero conferences would wipe every conference's index settings.
  if (s.Number_Confs > 0) {
    std::vector<conflist> confs;
    confs.reserve(static_cast<size_t>(s.Number_Confs));
    for (int i = 0; i < s.Number_Confs; ++i) {
      if (s.Conf[i] == nullptr) break;
      s.Conf[i]->use_indexing &= 1;  // the record follows the file
      confs.push_back(*s.Conf[i]);
    }
    const std::vector<uint8_t> image = encode_confinfo(confs);
    platform::clear_file_failure();
    platform::SafeWriter w;
    if (w.open(confinfo_path(s), false) != 0 ||
        w.file().write(image.data(), image.size()) != static_cast<long>(image.size()) ||
        w.commit() != 0) {
      w.abort();
      s.report().file_failure("File Creation Error",
                              "YORL could not save the conference index settings", confinfo_path(s),
                              "The file keeps the settings it had.");
    }
  }
  release_conferences(s.Conf, &s.Number_Confs);
  return 0;
}

namespace {

conflist* conference_record(Session& s, int16_t conference) {
  if (conference < 0 || conference >= s.Number_Confs) return nullptr;
  return s.Conf[conference];
}

}  // namespace

std::string lists_mark_path(const Session& s, int16_t conference) {
  return conference_folder(s.YORL_Dir, conference) + "\\LISTS.NEW";
}

void mark_lists_changed(Session& s, int16_t conference) {
  conflist* c = conference_record(s, conference);
  if (c == nullptr) return;
  c->lists_changed = 1;
  settle_lists_mark(s, conference);
}

void load_lists_mark(Session& s, int16_t conference) {
  conflist* c = conference_record(s, conference);
  if (c != nullptr && fexist(lists_mark_path(s, conference).c_str()) != 0) c->lists_changed = 1;
}

void settle_lists_mark(Session& s, int16_t conference) {
  conflist* c = conference_record(s, conference);
  if (c == nullptr) return;
  const std::string mark = lists_mark_path(s, conference);
  const bool there = fexist(mark.c_str()) != 0;
  if (c->lists_changed == 0) {
    if (there) platform::dos_unlink(mark);
    return;
  }
  if (there) return;
  platform::clear_file_failure();
  platform::SafeWriter out;
  if (out.open(mark, false) != platform::kFileOk || out.commit() != 0)
    s.report().file_failure("File Creation Error", "YORL could not keep the mark", mark,
                            "DIR.LST and DLPATH.LST are written at the next save all the same.");
}

}  // namespace yorl
