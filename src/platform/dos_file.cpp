// Open files in DOS terms: the open modes, DOS text mode (CR LF line ends, a
// Ctrl-Z ending the text) over a buffered file descriptor, and the sharing
// modes as non-waiting OFD locks.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/dos_internal.h"
#include "platform/dos_path.h"

namespace yorl::platform {
namespace {

// Reads and writes go to the host in blocks of this size at least: a board's
// databases are read whole, hundreds of megabytes in one run.
constexpr size_t kBufSize = 65536;
// Looked for only when reading in text mode; a binary read passes this byte on as data.
constexpr int kCtrlZ = 26;

}  // namespace

// The result of close() is lost here, so a caller who must know that the last bytes reached the
// file calls close() or flush() first.
DosFile::~DosFile() { close(); }

// The assignment begins with close(), so fd_ must already be negative in a new object.
DosFile::DosFile(DosFile&& other) noexcept { *this = std::move(other); }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  // Without this test, close() would shut the very file that is to be moved.
  if (this == &other) return *this;
  close();
  // The descriptor gets exactly one owner. Its kernel offset is only meaningful together with the
  // buffers and rbuf_filepos_, so all of them move along, unwritten bytes included.
  fd_ = std::exchange(other.fd_, -1);
  text_ = other.text_;
  append_ = other.append_;
  eof_ = other.eof_;
  error_ = other.error_;
  saw_ctrlz_ = other.saw_ctrlz_;
  host_ = std::move(other.host_);
  rbuf_ = std::move(other.rbuf_);
  rpos_ = std::exchange(other.rpos_, 0);
  wbuf_ = std::move(other.wbuf_);
  rbuf_filepos_ = std::exchange(other.rbuf_filepos_, 0);
  safe_ = std::exchange(other.safe_, false);
  // A moved-from string may hold anything, so the source is cleared by hand to look like a closed
  // file.
  other.rbuf_.clear();
  other.wbuf_.clear();
  other.host_.clear();
  other.eof_ = other.error_ = other.saw_ctrlz_ = false;
  return *this;
}

int DosFile::open(std::string_view dos_path, OpenMode mode, bool text, ShareMode share) {
  close();
  detail::DosParts parts;
  int r = detail::split_dos_path(dos_path, &parts);
  if (r != kPathOk) return detail::path_to_file_result(r);
  if (parts.wild || parts.comps.empty()) return kFileBadPath;
  std::string host;
  r = detail::resolve_parts(parts, &host);
  if (r != kPathOk) {
    detail::note_path_failure(r);
    return detail::path_to_file_result(r);
  }
  return open_host(host, mode, text, share);
}

// The descriptor stays in a local variable until every step has succeeded, so a refused open
// leaves the object closed. Whatever was open before is closed even then.
int DosFile::open_host(const std::string& host_path, OpenMode mode, bool text, ShareMode share) {
  close();
  if (host_path.empty() || host_path.find('\0') != std::string::npos) return kFileBadPath;
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // O_NONBLOCK: a FIFO never hangs the open
  bool truncate_after = false;
  switch (mode) {
    case kOpenRead:
      flags |= O_RDONLY;
      break;
    case kOpenWrite:
      flags |= O_WRONLY | O_CREAT;
      truncate_after = true;
      break;
    case kOpenAppend:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      // With O_APPEND the kernel puts each write at the end of the file, which is why
      // sync_for_write() need not seek in this mode.
      break;
    case kOpenUpdate:
      flags |= O_RDWR;
      break;
    case kOpenUpdateCreate:
      flags |= O_RDWR | O_CREAT;
      truncate_after = true;
      break;
    default:
      return kFileNotFound;
  }
  int fd;
  do {
    fd = ::open(host_path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Saved first, because the stat() below may set errno anew.
    const int err = errno;
    // A file that is not there yet was to be made: a denied permission is
    // then the folder's.
    struct stat st;
    detail::note_failure(err, (flags & O_CREAT) != 0 && ::stat(host_path.c_str(), &st) != 0);
    return kFileNotFound;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    detail::note_failure(S_ISDIR(st.st_mode) ? EISDIR : errno);
    ::close(fd);
    return kFileNotFound;
  }
  // Blocking mode comes back for the reads and writes, which retry only on EINTR and would take
  // EAGAIN for a failure.
  int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  if (share == kDenyWrite) {
    // A reader that denies writing takes a shared lock (two such readers may
    // coexist, as on DOS); a writer takes the exclusive one.
    struct flock lk;
    // The zeros matter: an OFD lock requires l_pid to be 0, and l_start and l_len of 0 cover the
    // whole file however far it grows.
    std::memset(&lk, 0, sizeof lk);
    lk.l_type = mode == kOpenRead ? F_RDLCK : F_WRLCK;
    lk.l_whence = SEEK_SET;
    // The lock belongs to this open file description, so it goes when fd is closed, and closing
    // another descriptor of the same file does not drop it.
    if (::fcntl(fd, F_OFD_SETLK, &lk) != 0 && (errno == EAGAIN || errno == EACCES)) {
      ::close(fd);
      detail::note_cause(kCauseShared);
      return kFileShared;
    }
    // Other failures (a file system without locks) leave the file unlocked.
  }
  // Truncation only after the lock, so a refused open never destroys the
  // contents another node holds.
  if (truncate_after && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    detail::note_failure(errno);
    ::close(fd);
    return kFileNotFound;
  }
  fd_ = fd;
  text_ = text;
  append_ = mode == kOpenAppend;
  eof_ = error_ = saw_ctrlz_ = false;
  host_ = host_path;
  rbuf_.clear();
  wbuf_.clear();
  rpos_ = 0;
  rbuf_filepos_ = 0;
  return kFileOk;
}

int DosFile::close() {
  if (fd_ < 0) return 0;
  int r = flush_write();
  // error_ also remembers an earlier failed read or write, so close() returns -1 even when its own
  // flush went well.
  if (error_) r = -1;
  if (::close(fd_) != 0) {
    detail::note_failure(errno);
    r = -1;
  }
  // Given up even when ::close() failed: on Linux the number is already free then, and a second
  // close could hit another file.
  fd_ = -1;
  host_.clear();
  rbuf_.clear();
  wbuf_.clear();
  rpos_ = 0;
  rbuf_filepos_ = 0;
  eof_ = error_ = saw_ctrlz_ = false;
  safe_ = false;
  return r;
}

// Leaves the descriptor where it is, ahead of the reader; a caller that needs the position must
// work it out first and seek.
void DosFile::drop_read() {
  rbuf_.clear();
  rpos_ = 0;
}

int DosFile::write_out(const char* p, size_t size) {
  size_t done = 0;
  while (done < size) {
    // The disk-full seam may leave room for only part of the bytes: they
    // are written, and the next round fails as a full disk does.
    const size_t room = detail::disk_room(size - done, append_);
    ssize_t n = room == 0 ? 0 : ::write(fd_, p + done, room);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      detail::note_failure(n < 0 ? errno : ENOSPC);
      error_ = true;
      return -1;
    }
    detail::disk_used(static_cast<size_t>(n), append_);
    done += static_cast<size_t>(n);
  }
  return 0;
}

int DosFile::flush_write() {
  if (fd_ < 0) return -1;
  const int r = write_out(wbuf_.data(), wbuf_.size());
  wbuf_.clear();
  return r;
}

int DosFile::fill() {
  if (!wbuf_.empty() && flush_write() != 0) return -1;
  if (rpos_ >= rbuf_.size()) {
    if (rbuf_.empty()) {
      off_t cur = ::lseek(fd_, 0, SEEK_CUR);
      rbuf_filepos_ = cur < 0 ? 0 : static_cast<long>(cur);
    } else {
      rbuf_filepos_ += static_cast<long>(rbuf_.size());
    }
    rbuf_.clear();
    rpos_ = 0;
  } else if (rpos_ > 0) {
    rbuf_filepos_ += static_cast<long>(rpos_);
    rbuf_.erase(0, rpos_);
    rpos_ = 0;
  }
  // Read beside the buffer and appended: growing the string first would
  // clear the whole block, which for the many small files a start reads
  // cost more than reading them.
  char block[kBufSize];
  ssize_t n;
  do {
    n = ::read(fd_, block, kBufSize);
  } while (n < 0 && errno == EINTR);
  if (n > 0) rbuf_.append(block, static_cast<size_t>(n));
  if (n < 0) {
    detail::note_failure(errno);
    error_ = true;
    return -1;
  }
  return static_cast<int>(n);
}

// Called before bytes enter wbuf_, as fill() flushes wbuf_ before it reads, so the two buffers
// never both hold data. With 65536 bytes buffered from offset 0 and 10 of them read, the
// descriptor goes back from 65536 to 10.
int DosFile::sync_for_write() {
  if (rbuf_.empty()) return 0;
  // The descriptor is ahead of the reader by what is still buffered.
  long pos = rbuf_filepos_ + static_cast<long>(rpos_);
  drop_read();
  if (!append_ && ::lseek(fd_, pos, SEEK_SET) < 0) return -1;
  return 0;
}

int DosFile::raw_getc() {
  if (rpos_ >= rbuf_.size() && fill() <= 0) return -1;
  // Unsigned, so that a byte 0xFF comes back as 255 and not as the -1 of a failure.
  return static_cast<unsigned char>(rbuf_[rpos_++]);
}

int DosFile::getc() {
  if (fd_ < 0) return -1;
  // Once the mark was met the text stays ended, until seek() or truncate() clears the flag.
  if (saw_ctrlz_) {
    eof_ = true;
    return -1;
  }
  int c = raw_getc();
  if (c < 0) {
    // Set after a failed read as well; error_ tells the two apart.
    eof_ = true;
    return -1;
  }
  if (!text_) return c;
  if (c == kCtrlZ) {
    // The position stays on the mark, so text written in update mode
    // replaces it.
    --rpos_;
    saw_ctrlz_ = true;
    eof_ = true;
    return -1;
  }
  if (c == '\r') {
    // The CR may be the last byte in the buffer, and its LF is then only seen after another read.
    // A CR without LF is returned as it is.
    if (rpos_ >= rbuf_.size()) fill();
    if (rpos_ < rbuf_.size() && rbuf_[rpos_] == '\n') {
      ++rpos_;
      return '\n';
    }
  }
  return c;
}

long DosFile::read(void* buf, size_t n) {
  if (fd_ < 0) return -1;
  char* out = static_cast<char*>(buf);
  size_t got = 0;
  if (text_) {
    // Going through getc() means that n counts converted characters: the four bytes "A\r\nB" fill
    // three.
    while (got < n) {
      int c = getc();
      if (c < 0) break;
      out[got++] = static_cast<char>(c);
    }
  } else {
    while (got < n) {
      if (rpos_ >= rbuf_.size() && n - got >= kBufSize && wbuf_.empty()) {
        // A large read goes straight into the caller's buffer.
        drop_read();
        // With the spent buffer gone, the next fill() asks the kernel for its offset; otherwise it
        // would add the old buffer's size and miss the bytes read here.
        ssize_t r;
        do {
          r = ::read(fd_, out + got, n - got);
        } while (r < 0 && errno == EINTR);
        if (r < 0) {
          detail::note_failure(errno);
          error_ = true;
          break;
        }
        if (r == 0) {
          eof_ = true;
          break;
        }
        got += static_cast<size_t>(r);
        continue;
      }
      if (rpos_ >= rbuf_.size()) {
        int r = fill();
        if (r <= 0) {
          if (r == 0) eof_ = true;
          break;
        }
      }
      size_t take = std::min(n - got, rbuf_.size() - rpos_);
      std::memcpy(out + got, rbuf_.data() + rpos_, take);
      rpos_ += take;
      got += take;
    }
  }
  // Bytes that came before a failure are still handed over; -1 is returned only when there are
  // none.
  if (got == 0 && error_) return -1;
  return static_cast<long>(got);
}

long DosFile::put_bytes(const char* p, size_t n) {
  if (sync_for_write() != 0) {
    error_ = true;
    return -1;
  }
  // A block of the buffer's size or more goes out as it is, not copied.
  if (wbuf_.empty() && n >= kBufSize) return write_out(p, n) != 0 ? -1 : static_cast<long>(n);
  wbuf_.append(p, n);
  if (wbuf_.size() >= kBufSize && flush_write() != 0) return -1;
  return static_cast<long>(n);
}

long DosFile::write(const void* buf, size_t n) {
  if (fd_ < 0) return -1;
  if (safe_ && detail::safe_write_should_fail()) {
    error_ = true;
    detail::note_failure(ENOSPC);
    return -1;
  }
  const char* p = static_cast<const char*>(buf);
  if (!text_) return put_bytes(p, n) < 0 ? -1 : static_cast<long>(n);
  size_t start = 0;
  while (start < n) {
    const void* lf = std::memchr(p + start, '\n', n - start);
    const size_t i = lf == nullptr ? n : static_cast<size_t>(static_cast<const char*>(lf) - p);
    if (put_bytes(p + start, i - start) < 0) return -1;
    if (i == n) break;
    if (put_bytes("\r\n", 2) < 0) return -1;
    start = i + 1;
  }
  return static_cast<long>(n);
}

// Keeps the '\n'. A line longer than size - 1 comes in pieces, and only the last has the line end;
// null means that nothing was read.
char* DosFile::gets(char* buf, int size) {
  if (fd_ < 0 || buf == nullptr || size < 2) return nullptr;
  int i = 0;
  while (i < size - 1) {
    int c = getc();
    if (c < 0) break;
    buf[i++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buf[i] = '\0';
  return i > 0 ? buf : nullptr;
}

int DosFile::puts(std::string_view s) { return write(s.data(), s.size()) < 0 ? -1 : 0; }

int DosFile::printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int r = vprintf(fmt, ap);
  va_end(ap);
  return r;
}

int DosFile::vprintf(const char* fmt, va_list ap) {
  if (fd_ < 0 || fmt == nullptr) return -1;
  va_list ap2;
  // The first vsnprintf uses up ap, so a second pass needs its own copy.
  va_copy(ap2, ap);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  if (n < 0) {
    va_end(ap2);
    return -1;
  }
  std::string big;
  const char* text = small;
  // n leaves out the closing zero: 511 characters still fit in small, 512 do not.
  if (static_cast<size_t>(n) >= sizeof small) {
    big.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, ap2);
    text = big.data();
  }
  va_end(ap2);
  return write(text, static_cast<size_t>(n)) < 0 ? -1 : n;
}

long DosFile::seek(long offset, int whence) {
  if (fd_ < 0) return -1;
  // Waiting bytes belong at the old position, so they must go out before the descriptor moves.
  if (flush_write() != 0) return -1;
  // The caller means the reader's position, not the descriptor's: 10 bytes into a buffer from
  // offset 0, a move by 5 goes to 15.
  if (whence == SEEK_CUR && !rbuf_.empty()) {
    offset += rbuf_filepos_ + static_cast<long>(rpos_);
    whence = SEEK_SET;
  }
  drop_read();
  off_t r = ::lseek(fd_, offset, whence);
  if (r < 0) return -1;
  eof_ = false;
  saw_ctrlz_ = false;
  return static_cast<long>(r);
}

long DosFile::tell() {
  if (fd_ < 0) return -1;
  // Without the flush the kernel's offset would leave out the bytes still waiting in wbuf_.
  if (flush_write() != 0) return -1;
  if (!rbuf_.empty()) return rbuf_filepos_ + static_cast<long>(rpos_);
  off_t r = ::lseek(fd_, 0, SEEK_CUR);
  return r < 0 ? -1 : static_cast<long>(r);
}

// A descriptor keeps its file when the path is renamed, deleted or replaced; comparing device and
// inode shows whether the path still leads to it.
bool DosFile::still_at_path() const {
  if (fd_ < 0) return false;
  struct stat open_st, path_st;
  if (::fstat(fd_, &open_st) != 0 || ::stat(host_.c_str(), &path_st) != 0) return false;
  return open_st.st_dev == path_st.st_dev && open_st.st_ino == path_st.st_ino;
}

long DosFile::size() {
  if (fd_ < 0 || flush_write() != 0) return -1;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

// Hands the bytes to the host system but does not force them onto the disk.
int DosFile::flush() {
  if (fd_ < 0) return -1;
  return flush_write();
}

int DosFile::truncate(long length) {
  if (fd_ < 0 || length < 0 || flush_write() != 0) return -1;
  // Buffered bytes may lie past the new end, so they are dropped and the descriptor returns to the
  // reader's position, which may itself be past that end.
  if (!rbuf_.empty()) {
    long pos = rbuf_filepos_ + static_cast<long>(rpos_);
    drop_read();
    if (::lseek(fd_, pos, SEEK_SET) < 0) return -1;
  }
  // The Ctrl-Z may have been cut off, so the next read looks again.
  saw_ctrlz_ = false;
  if (::ftruncate(fd_, length) == 0) return 0;
  detail::note_failure(errno);
  return -1;
}

}  // namespace yorl::platform
