// PCBoard's conferences: PCBOARD.DAT and CNAMES read at start-up into the
// conference table (with the index settings of CONFINFO.DAT), CONFINFO.DAT
// written back at the end, and the conference chooser.
#include "config/conferences.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/confinfo.h"
#include "core/fileutil.h"
#include "db/state.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/heap.h"
#include "platform/startup.h"
#include "ui/chooser.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/write_failure.h"

namespace yorl {

conflist* Conf[kMaxConfs] = {};
int16_t Number_Confs = 0;
char SysOp[21] = "";
char BBS_Name[31] = "";

namespace {

constexpr int kRetryWaitMs = 3000;

void show(ConfReadEvent ev) { error(kConfReadMessages[ev].popup, kConfReadMessages[ev].popup_ms); }

void copy_cut(char* dst, size_t size, const std::string& src) {
  size_t n = src.size() < size - 1 ? src.size() : size - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// One conference record on the far heap, so an exhausted heap reaches the
// allocation message as it would on DOS.
conflist* alloc_conf() {
  void* p = platform::far_malloc(sizeof(conflist));
  if (p == nullptr) return nullptr;
  return new (p) conflist();
}

void release_conf(conflist* c) {
  if (c == nullptr) return;
  c->~conflist();
  platform::far_free(c);
}

std::string confinfo_path() {
  std::string dir = YORL_Dir;
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  return dir + "\\CONFINFO.DAT";
}

// The whole of CONFINFO.DAT, or nothing when it is missing or unreadable
// (then every conference starts without index settings).
std::vector<uint8_t> read_confinfo() {
  std::vector<uint8_t> bytes;
  platform::DosFile f;
  if (f.open(confinfo_path(), platform::kOpenRead, false, platform::kDenyNone) != 0) return bytes;
  uint8_t chunk[4096];
  long n;
  while ((n = f.read(chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  f.close();
  return bytes;
}

}  // namespace

int16_t readconf() {
  const char* pcbdat = platform::dos_getenv("PCBDAT");
  if (pcbdat == nullptr || pcbdat[0] == '\0' || !fexist(pcbdat)) {
    show(kConfPcbDatMissing);
    pushkeybuffer(K_ESC);
    return -1;
  }

  PcbDat dat;
  for (int attempt = 0;; ++attempt) {
    if (read_pcboard_dat(pcbdat, &dat) == 0) break;
    show(kConfPcbDatOpenFail);
    platform::con_delay(kRetryWaitMs);
    if (attempt + 1 >= kPcbDatOpenAttempts) return -2;
  }
  copy_cut(SysOp, sizeof SysOp, dat.sysop);
  copy_cut(BBS_Name, sizeof BBS_Name, dat.bbs_name);

  if (dat.cnames_path.empty() || !fexist(dat.cnames_path.c_str())) {
    show(kConfCnamesMissing);
    return -2;
  }

  const std::vector<uint8_t> confinfo = read_confinfo();

  std::vector<conflist> confs;
  for (int attempt = 0;; ++attempt) {
    if (read_cnames(dat.cnames_path, &confs) >= 0) break;
    show(kConfCnamesOpenFail);
    platform::con_delay(kRetryWaitMs);
    if (attempt + 1 >= kCnamesOpenAttempts) return -3;
  }
  apply_confinfo(confinfo, confs);

  // Records of an earlier read are replaced.
  for (conflist*& c : Conf) {
    release_conf(c);
    c = nullptr;
  }
  for (size_t i = 0; i < confs.size(); ++i) {
    conflist* c = alloc_conf();
    if (c == nullptr) {
      // The records read so far stay; Number_Confs keeps its old value.
      show(kConfAllocFail);
      return -10;
    }
    *c = std::move(confs[i]);
    c->lists_changed = 0;
    Conf[i] = c;
  }
  Number_Confs = static_cast<int16_t>(confs.size());
  return 0;
}

int16_t freeconf() {
  // Without a successful read there is nothing to write back: writing the
  // records of zero conferences would wipe every conference's index settings.
  if (Number_Confs > 0) {
    std::vector<conflist> confs;
    confs.reserve(static_cast<size_t>(Number_Confs));
    for (int i = 0; i < Number_Confs; ++i) {
      if (Conf[i] == nullptr) break;
      Conf[i]->use_indexing &= 1;  // the record follows the file
      confs.push_back(*Conf[i]);
    }
    const std::vector<uint8_t> image = encode_confinfo(confs);
    platform::clear_file_failure();
    platform::SafeWriter w;
    if (w.open(confinfo_path(), false) != 0 ||
        w.file().write(image.data(), image.size()) != static_cast<long>(image.size()) ||
        w.commit() != 0) {
      w.abort();
      write_failure("File Creation Error", "YORL could not save the conference index settings",
                    confinfo_path(), "The file keeps the settings it had.");
    }
  }
  for (conflist*& c : Conf) {
    release_conf(c);
    c = nullptr;
  }
  Number_Confs = 0;
  return 0;
}

int16_t selectconf() {
  const int count = Number_Confs;
  if (count <= 0) return -1;
  std::unique_ptr<chooseritem[]> items(new chooseritem[static_cast<size_t>(count)]);
  for (int i = 0; i < count; ++i) {
    const std::string name = Conf[i] ? Conf[i]->name.substr(0, kConfNameWidth) : std::string();
    std::snprintf(items[i], kChooserItem, "%3i %s", i, name.c_str());
  }
  // While no conference is loaded (-1) the cursor starts on the main board.
  const int16_t current = Conference >= 0 && Conference < count ? Conference : 0;
  return choose("Select New Conference", items.get(), static_cast<int16_t>(count), current);
}

}  // namespace yorl
