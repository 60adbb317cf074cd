// The contents of host files compared by their SHA-256 digest (nettle),
// read as a stream so a file of any size costs one buffer; the stamp (size
// and modification time) that tells whether a digest taken earlier still
// holds for a file; and a file's identity (the stamp and its inode).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace yorl::platform {

using Sha256 = std::array<uint8_t, 32>;

// What a cached digest is checked against.
struct FileStamp {
  uint64_t size = 0;
  int64_t mtime_ns = 0;  // modification time, nanoseconds since 1970
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the regular file at host (links followed, as a download
// may be one). 0; -1 when it is missing; -2 when it is no regular file.
int file_stamp(const std::string& host, FileStamp* out);

// A file's size, modification time and inode: while all three are as they
// were, the file was neither rewritten in place with another size or at
// another time, nor replaced by another file.
struct FileIdentity {
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at host (links followed). 0; -1 when
// it is missing; -2 when it is no regular file.
int file_identity(const std::string& host, FileIdentity* out);
// The same of an open file.
int file_identity_of(int fd, FileIdentity* out);

// Reads the whole regular file at host and puts its digest into *digest
// and its stamp, taken when it was opened, into *stamp. 0; -1 when it
// cannot be opened or read, with the cause (the system's text, "Permission
// denied") in *cause; -2 when it changed while it was read (its stamp
// afterwards is another), which a caller may take as a reason to read it
// again.
int hash_file(const std::string& host, Sha256* digest, FileStamp* stamp, std::string* cause);

// Whether two host paths name the same file (the same device and inode,
// links followed): the upload itself, met again in a download folder. False
// when either cannot be looked at.
bool same_file(const std::string& a_host, const std::string& b_host);

}  // namespace yorl::platform
