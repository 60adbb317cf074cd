// Reading one small member out of an archive in the program itself, through
// libarchive (ZIP, 7z, RAR, LZH, CAB, TAR and its compressed forms, CPIO,
// ISO 9660, XAR), without unpacking anything to disk and without running
// another program: the description files (FILE_ID.DIZ, DESC.SDI) inside
// uploaded archives. Outside input is read here, so every way it can go
// wrong ends in a result, never in a hang: an archive that is not one, a
// damaged one, an encrypted member, a member too large, a reading that
// takes too long.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace yorl::platform {

// Results of read_archive_member besides 0.
enum ArchiveResult {
  kArchiveFound = 0,
  kArchiveNoMember = -1,     // a readable archive without such a member
  kArchiveTooLarge = -2,     // the member is there, but larger than allowed
  kArchiveDamaged = -3,      // a known kind of archive that cannot be read
  kArchiveEncrypted = -4,    // the member (or the whole archive) is encrypted
  kArchiveUnknown = -5,      // not a kind of archive libarchive reads
  kArchiveTimedOut = -6,     // reading took longer than the time limit
  kArchiveNoFile = -7,       // no regular file at that path, or not readable
  kArchiveUnsupported = -8,  // the member is packed in a way libarchive lacks
                             // (old ZIP methods such as implode or shrink)
};

// Reads from the archive at archive_host the member whose file name (the
// part after the last '/' or '\') equals one of `names` without regard to
// case. A member in the archive's root is taken before one in a sub-folder;
// at the same depth an earlier name of `names` before a later one, and for
// the same name the first in the archive. Only plain file members count
// (no links, directories or devices). A member over max_bytes is not read.
// Reading stops with kArchiveTimedOut after timeout_ms. Returns 0 with the
// member's bytes in *out (and its path in the archive in *member when that
// is not null), else a negative ArchiveResult; when members match but none
// could be read, the result says why: kArchiveEncrypted before
// kArchiveUnsupported before kArchiveTooLarge before kArchiveDamaged.
int read_archive_member(const std::string& archive_host, const std::vector<std::string>& names,
                        size_t max_bytes, int timeout_ms, std::string* out,
                        std::string* member = nullptr);

}  // namespace yorl::platform
