// PCBoard's conferences read with their retries (see conf_reader.h).
#include "core/conf_reader.h"

#include <new>
#include <utility>
#include <vector>

#include "core/confinfo.h"
#include "core/fileutil.h"
#include "platform/clock.h"
#include "platform/heap.h"
#include "platform/startup.h"

namespace yorl {

namespace {

// Loads the conference table in two retried reads: the set-up file first, then the names file it
// points to. The records are gathered in a local vector, given their index settings, and only then
// moved one by one into heap blocks the table owns. Both the next successful read and
// release_conferences free those blocks.
void release(conflist*& c) {
  if (c == nullptr) return;
  // Records are built by placement new, so the destructor must run by hand before the raw block is
  // freed.
  c->~conflist();
  platform::far_free(c);
  c = nullptr;
}

}  // namespace

int16_t read_conferences(const ConfReporter& reporter, std::span<const uint8_t> confinfo,
                         conflist* (&table)[kMaxConfs], int16_t* count, PcbNames* names) {
  const char* pcbdat = platform::dos_getenv("PCBDAT");
  if (pcbdat == nullptr || *pcbdat == '\0' || !fexist(pcbdat)) {
    reporter.tell(kConfPcbDatMissing, 0);
    return kConfNoPcbDat;
  }
  PcbDat dat;
  for (int attempt = 0;; ++attempt) {
    if (read_pcboard_dat(pcbdat, &dat) == 0) break;
    reporter.tell(kConfPcbDatOpenFail, attempt);
    platform::pause_ms(reporter.retry_wait_ms);
    if (attempt + 1 >= kPcbDatOpenAttempts) return kConfSetupFailed;
  }
  // Filled before the names file is tried, so the names are set even when a later step fails.
  if (names != nullptr) {
    names->read = true;
    names->sysop = dat.sysop.substr(0, kSysOpWidth);
    names->bbs_name = dat.bbs_name.substr(0, kBbsNameWidth);
  }
  if (dat.cnames_path.empty() || !fexist(dat.cnames_path.c_str())) {
    reporter.tell(kConfCnamesMissing, 0);
    return kConfSetupFailed;
  }
  std::vector<conflist> confs;
  for (int attempt = 0;; ++attempt) {
    if (read_cnames(dat.cnames_path, &confs) >= 0) break;
    reporter.tell(kConfCnamesOpenFail, attempt);
    platform::pause_ms(reporter.retry_wait_ms);
    if (attempt + 1 >= kCnamesOpenAttempts) return kConfCnamesFailed;
  }
  apply_confinfo(confinfo, confs);

  // Releasing waits until both files are read: an earlier failure leaves the old table and *count
  // usable.
  for (conflist*& c : table) release(c);
  for (size_t i = 0; i < confs.size(); ++i) {
    void* block = platform::far_malloc(sizeof(conflist));
    if (block == nullptr) {
      reporter.tell(kConfAllocFail, 0);
      return kConfNoMemory;
    }
    table[i] = new (block) conflist(std::move(confs[i]));
    table[i]->lists_changed = 0;
  }
  *count = static_cast<int16_t>(confs.size());
  return kConfReadOk;
}

void release_conferences(conflist* (&table)[kMaxConfs], int16_t* count) {
  // Walks the whole table, not *count slots, because a read that ran out of memory leaves records
  // that *count does not cover.
  for (conflist*& c : table) release(c);
  *count = 0;
}

}  // namespace yorl
