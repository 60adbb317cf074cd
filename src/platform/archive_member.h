// Reading one small member out of an archive in the program itself, through
// libarchive (ZIP, 7z, RAR, LZH, CAB, TAR and its compressed forms, CPIO,
// ISO 9660, XAR), without unpacking anything to disk and without running
// another program: the description files (FILE_ID.DIZ, DESC.SDI) inside
// uploaded archives; and reading every member of an archive through, the
// upload test's integrity check. Outside input is read here, so every way it can go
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
  kArchiveNoLibrary = -9,    // libarchive is not installed (or not usable)
};

// The shared library read_archive_member opens when it is first called (its
// Debian package: kArchivePackage).
inline constexpr const char kArchiveLibrary[] = "libarchive.so.13";
inline constexpr const char kArchivePackage[] = "libarchive13";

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
// The library is opened at the first call; when it cannot be (not
// installed, or lacking an entry point) every call returns
// kArchiveNoLibrary.
int read_archive_member(const std::string& archive_host, const std::vector<std::string>& names,
                        size_t max_bytes, int timeout_ms, std::string* out,
                        std::string* member = nullptr);

// What reading a whole archive through found (test_archive).
struct ArchiveTest {
  // 0 every member read through with its checksum right, else a negative
  // ArchiveResult: kArchiveUnknown (no kind libarchive reads),
  // kArchiveDamaged, kArchiveEncrypted (members or the whole archive, such
  // as a 7z whose names are encrypted), kArchiveUnsupported (a member
  // packed in a way libarchive lacks, such as implode), kArchiveTimedOut,
  // kArchiveNoFile, kArchiveNoLibrary.
  int result = kArchiveNoFile;
  std::string format;  // the kind: "ZIP", "7-Zip", "RAR", "RAR5", "LHA", "CAB", "TAR", ...
  // The path of every entry read (files, folders, links), as the archive
  // stores it, in archive order; up to the failing one.
  std::vector<std::string> members;
  // The members that are encrypted (not read; the others are). When any
  // is and nothing else failed, the result is kArchiveEncrypted.
  std::vector<std::string> encrypted;
  std::string bad_member;  // the member whose reading failed (or the first encrypted)
  std::string error;       // libarchive's message of the failure
  // The first plain file member named (without regard to case, its folder
  // aside) as one of the names asked for, in the order of those names, a
  // member in the archive's root before one in a folder; at most the bytes
  // asked for (a longer one is not taken).
  std::string captured;
  std::string captured_member;
};

// Reads every member of the archive at archive_host through, so that each
// member's checksum is checked, within timeout_ms; takes the description
// member (see ArchiveTest::captured) on the way. Returns out->result.
int test_archive(const std::string& archive_host, const std::vector<std::string>& capture,
                 size_t max_capture, int timeout_ms, ArchiveTest* out);

// The library to open in place of kArchiveLibrary (empty: that one again),
// tried afresh at the next call: tests name one that is not there.
void set_archive_library(std::string_view name);

}  // namespace yorl::platform
