// Reading PCBoard's conferences for the upload processor, with the retries
// and the printed messages of a program that has no screen.
#include "proc/proc_conf.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/fileutil.h"
#include "platform/heap.h"
#include "platform/startup.h"

namespace yorl {

conflist* Conf[kMaxConfs];
int16_t Number_Confs = 0;
char SysOp[21];
char BBS_Name[31];

namespace {

constexpr int kDefaultRetryMs = 3000;

void say(ConfReadEvent event, int attempt = 0) {
  std::printf(kConfReadMessages[event].print, attempt);
  std::fflush(stdout);
}

void wait_before_retry() {
  std::this_thread::sleep_for(std::chrono::milliseconds(conf_retry_wait_ms()));
}

void copy_cut(char* out, const std::string& text, size_t width) {
  size_t n = std::min(text.size(), width);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

int conf_retry_wait_ms() {
  const char* v = platform::dos_getenv("YORL_RETRY_MS");
  if (v == nullptr || *v == '\0') return kDefaultRetryMs;
  char* end = nullptr;
  long ms = std::strtol(v, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 600000) return kDefaultRetryMs;
  return static_cast<int>(ms);
}

int16_t readconf() {
  const char* pcbdat = platform::dos_getenv("PCBDAT");
  if (pcbdat == nullptr || *pcbdat == '\0' || !fexist(pcbdat)) {
    say(kConfPcbDatMissing);
    return -1;
  }
  PcbDat dat;
  int attempt = 0;
  for (; attempt < kPcbDatOpenAttempts; ++attempt) {
    if (read_pcboard_dat(pcbdat, &dat) == 0) break;
    say(kConfPcbDatOpenFail, attempt);
    wait_before_retry();
  }
  if (attempt == kPcbDatOpenAttempts) return -2;
  copy_cut(SysOp, dat.sysop, kSysOpWidth);
  copy_cut(BBS_Name, dat.bbs_name, kBbsNameWidth);

  if (!fexist(dat.cnames_path.c_str())) {
    say(kConfCnamesMissing);
    return -2;
  }
  std::vector<conflist> confs;
  for (attempt = 0; attempt < kCnamesOpenAttempts; ++attempt) {
    if (read_cnames(dat.cnames_path, &confs) >= 0) break;
    say(kConfCnamesOpenFail, attempt);
    wait_before_retry();
  }
  if (attempt == kCnamesOpenAttempts) return -3;

  int16_t n = 0;
  for (conflist& c : confs) {
    void* block = platform::far_malloc(sizeof(conflist));
    if (block == nullptr) {
      say(kConfAllocFail);
      return -10;
    }
    Conf[n] = new (block) conflist(std::move(c));
    ++n;
  }
  Number_Confs = n;
  return 0;
}

void freeconf() {
  // Records a failed read left behind (Number_Confs not updated) go too.
  for (conflist*& c : Conf) {
    if (c == nullptr) continue;
    c->~conflist();
    platform::far_free(c);
    c = nullptr;
  }
  Number_Confs = 0;
}

}  // namespace yorl
