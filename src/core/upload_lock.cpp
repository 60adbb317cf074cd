// The lock protocol of the upload files, shared by the upload processor and
// the upload-area merge.
#include "core/upload_lock.h"

#include <chrono>
#include <thread>

#include "core/adb_line.h"
#include "core/adb_merge.h"
#include "core/adb_recover.h"
#include "core/fileutil.h"

namespace yorl {

namespace {

int g_append_tries = kUploadAppendTries;
int g_merge_tries = kUploadMergeTries;
int g_pause_ms = kUploadPauseMs;
void (*g_append_hook)() = nullptr;

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(g_pause_ms)); }

}  // namespace

void set_upload_lock_retry(int append_tries, int merge_tries, int pause_ms) {
  g_append_tries = append_tries < 1 ? 1 : append_tries;
  g_merge_tries = merge_tries < 1 ? 1 : merge_tries;
  g_pause_ms = pause_ms < 0 ? 0 : pause_ms;
}

void set_upload_append_hook(void (*hook)()) { g_append_hook = hook; }

int open_upload_for_append(std::string_view dos_path, platform::DosFile* out) {
  int shared = 0;
  // A file that vanished under the lock is opened again at once; that can
  // happen only once per merge, but a bound keeps a broken host from looping.
  for (int vanished = 0; vanished < 1000;) {
    int r = out->open(dos_path, platform::kOpenAppend, false, platform::kDenyWrite);
    if (r == platform::kFileShared) {
      if (++shared >= g_append_tries) return platform::kFileShared;
      pause();
      continue;
    }
    if (r != platform::kFileOk) return r;
    if (g_append_hook != nullptr) g_append_hook();
    if (out->still_at_path()) return platform::kFileOk;
    out->close();
    ++vanished;
  }
  return platform::kFileNotFound;
}

long trim_upload_file(platform::DosFile* file) {
  const long length = file->size();
  if (length < 0) return -1;
  const long cut = length % kAdbLineSize;
  if (cut == 0) return 0;
  return file->truncate(length - cut) == 0 ? cut : -1;
}

int append_upload_lines(platform::DosFile* file, long length, const void* lines, size_t bytes) {
  bool ok = bytes == 0 || file->write(lines, bytes) == static_cast<long>(bytes);
  ok = file->flush() == 0 && ok;
  if (!ok) {
    // The cause of the write is what the caller reports; cutting back is
    // only the repair.
    const platform::FileFailure failure = platform::last_file_failure();
    file->truncate(length);
    file->close();
    platform::restore_file_failure(failure);
    return -1;
  }
  return file->close() == 0 ? 0 : -1;
}

int open_upload_for_merge(std::string_view dos_path, platform::DosFile* out) {
  for (int attempt = 1;; ++attempt) {
    int r = out->open(dos_path, platform::kOpenUpdate, false, platform::kDenyWrite);
    if (r == platform::kFileNotFound) {
      // A read-only upload file: a deny-write reader still keeps the
      // appenders out, and deleting it needs only the directory.
      platform::FindData fd;
      if (platform::dos_stat(dos_path, &fd) == 0 && (fd.attrib & platform::kAttrDirectory) == 0)
        r = out->open(dos_path, platform::kOpenRead, false, platform::kDenyWrite);
    }
    if (r == platform::kFileShared) {
      if (attempt >= g_merge_tries) return platform::kFileShared;
      pause();
      continue;
    }
    if (r != platform::kFileOk) return r;
    if (out->still_at_path()) return platform::kFileOk;
    // Another merge finished with it while this one waited.
    out->close();
    return platform::kFileNotFound;
  }
}

int finish_upload_merge(std::string_view dos_path, platform::DosFile* file) {
  int r = platform::dos_unlink(dos_path) == 0 ? 0 : -1;
  // A file that cannot be deleted (read-only, say) is emptied instead, still
  // under the lock: left whole, its entries would be merged again at every
  // later load. Why the delete failed is what a message tells.
  const platform::FileFailure why = platform::last_file_failure();
  if (r != 0 && file->truncate(0) == 0 && file->flush() == 0) r = 0;
  file->close();
  if (r != 0) platform::restore_file_failure(why);
  return r;
}

int keep_upload_rest(std::string_view dos_path, platform::DosFile* file, std::string_view rest) {
  // The held file keeps its lock until the new one is in place.
  platform::SafeWriter out;
  int r = out.open(dos_path, false) == platform::kFileOk ? 0 : -1;
  if (r == 0 && !rest.empty() &&
      out.file().write(rest.data(), rest.size()) != static_cast<long>(rest.size()))
    r = -1;
  if (r == 0 && out.commit() != 0) r = -1;
  if (r != 0) out.abort();
  const platform::FileFailure why = platform::last_file_failure();
  file->close();
  if (r != 0) platform::restore_file_failure(why);
  return r;
}

bool adb_image_holds(std::string_view image, const std::string& key) {
  const auto* data = reinterpret_cast<const unsigned char*>(image.data());
  const size_t size = image.size() - image.size() % kAdbLineSize;
  for (const AdbGroup& g : adb_split_groups(data, size)) {
    if (static_cast<size_t>(g.count) * kAdbLineSize != key.size()) continue;
    if (adb_group_key(data + g.first * kAdbLineSize, g.count) == key) return true;
  }
  return false;
}

UploadAppendResult append_upload_entry(std::string_view upload_path, std::string_view area_db_path,
                                       const std::function<std::string(uint16_t seq)>& make_lines) {
  UploadAppendResult res;
  platform::DosFile out;
  if (open_upload_for_append(upload_path, &out) != platform::kFileOk) return res;
  res.what = UploadAppend::kWriteFailed;
  long length = out.size();
  if (length < 0) return res;
  // The entries waiting, read past damage through a second, unlocked handle
  // (the append handle writes only). Only an incomplete piece after the
  // last line is cut off: a file that damage in its middle put off the
  // line grid ends in a whole line all the same, which a cut by the grid
  // would damage.
  std::string held;
  AdbRecovered pending;
  const bool read = length > 0 && read_whole_file(std::string(upload_path), &held) == 0;
  if (read) {
    pending = adb_recover_upload(held);
    if (pending.tail > 0) {
      if (out.truncate(length - static_cast<long>(pending.tail)) != 0) return res;
      res.cut = static_cast<long>(pending.tail);
      length -= res.cut;
    }
  } else if (length > 0) {
    res.cut = trim_upload_file(&out);
    length = out.size();
    if (res.cut < 0 || length < 0) {
      res.cut = res.cut < 0 ? 0 : res.cut;
      return res;
    }
  }
  std::string lines = make_lines(static_cast<uint16_t>(length & 0xFFFF));
  // The file ends in this entry cut short (a run of the same upload killed
  // in the middle of its append, core/adb_merge.h): cut back to where that
  // run began, and the whole entry goes there.
  if (read && !pending.groups.empty()) {
    const std::string& last = pending.groups.back();
    const size_t end = pending.ends.back();
    if (end == static_cast<size_t>(length) && end >= last.size() &&
        held.compare(end - last.size(), last.size(), last) == 0 && adb_torn_from(last, lines)) {
      const long start = static_cast<long>(end - last.size());
      if (out.truncate(start) != 0) return res;
      res.torn = length - start;
      length = start;
      pending.groups.pop_back();
      lines = make_lines(static_cast<uint16_t>(length & 0xFFFF));
    }
  }
  const std::string key = adb_group_key(reinterpret_cast<const unsigned char*>(lines.data()),
                                        static_cast<int>(lines.size() / kAdbLineSize));
  for (const std::string& g : pending.groups) {
    if (g.size() == key.size() && adb_group_key(reinterpret_cast<const unsigned char*>(g.data()),
                                                static_cast<int>(g.size() / kAdbLineSize)) == key) {
      res.what = UploadAppend::kAlreadyPending;
      return res;
    }
  }
  if (!area_db_path.empty() && read_whole_file(std::string(area_db_path), &held) == 0 &&
      adb_image_holds(held, key)) {
    res.what = UploadAppend::kAlreadyInArea;
    // An upload file the open made goes again, still under the lock.
    if (length == 0) platform::dos_unlink(upload_path);
    return res;
  }
  if (append_upload_lines(&out, length, lines.data(), lines.size()) != 0) return res;
  res.what = UploadAppend::kAppended;
  return res;
}

}  // namespace yorl
