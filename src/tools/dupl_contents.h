// "Same Contents", the duplicate finder's fifth match method: the files of
// the conference whose size a reference file shares are compared by the
// SHA-256 of their contents, so the same upload under two names is found.
// Files are looked for in their area's download paths (as the File Manager
// finds them). Digests are kept in HASHES.DAT in the YORL folder (path,
// size and modification time with each), so a second scan reads only the
// files that are new or have changed. The finder hands this module its
// reference list and a report to write into; the pairs come back in the
// finder's own order, so the report reads as the other methods' do.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tools/dupfind.h"

namespace yorl {

// The method's number in the method list.
inline constexpr int kDuplSameContents = 4;

// Where the method's findings go.
class DuplContentsReport {
 public:
  virtual ~DuplContentsReport() = default;
  // A file entry (name and extension, its area, its number among the entry
  // headers of that area's database) whose contents equal those of the
  // reference entry. Called in the finder's order: areas in list order,
  // entries in database order, for each the references in list order.
  virtual void match(const char* name, const char* ext, int16_t area, int file,
                     const DuplEntry& ref) = 0;
  // One line of text after the pairs (the files that could not be read,
  // the totals), without its line end.
  virtual void note(const std::string& line) = 0;
  // Called before each area is read and now and then while files are
  // read, with the area being worked on and the pairs found so far.
  // Returns false to stop the scan (ESC): what was compared until then is
  // reported.
  virtual bool progress(int16_t area, int found) = 0;
};

// What a scan did, for the report's totals and for benchmarks.
struct SameContentsStats {
  int compared = 0;  // files whose contents were compared
  int read = 0;      // of those, files read in this scan
  long long bytes_read = 0;
  int cached = 0;        // of those, digests taken from HASHES.DAT
  int unreadable = 0;    // files that could not be read
  int refs_missing = 0;  // reference entries whose file is not on disk
  int not_on_disk = 0;   // file entries whose file is not on disk
};

// Runs the method for the reference list over every file entry of the
// conference. A pair is reported when the two files have the same size and
// the same digest and are not one entry (a reference never matches
// itself). Files that could not be read and reference entries whose file
// is not in its area's download paths are listed by note(), then a line of
// totals. HASHES.DAT is rewritten with the digests of this scan (and those
// of files elsewhere kept; those of files gone from a folder read here
// dropped). When HASHES.DAT cannot be written (a full disk, a folder that
// cannot be written), the report says so after its totals, the popup
// names the file and the cause, and the digests are kept in memory for the
// later scans of the run. Returns the number of pairs reported.
int same_contents(Session& s, std::span<const DuplEntry> refs, DuplContentsReport* report,
                  SameContentsStats* stats = nullptr);

// Forgets the digests kept after a failed write of HASHES.DAT (the layer's
// reset).
void forget_kept_digests();

}  // namespace yorl
