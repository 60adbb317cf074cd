// The drive map and DOS paths: the programs name files as DOS paths
// ("C:\PCB\DIR01"); this module turns them into host paths through a map of
// drive letters to host directories, like DOSBox's "mount", and back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace yorl::platform {

// Longest DOS path accepted, drive and terminator included (DOS MAXPATH).
constexpr int kMaxDosPath = 80;

struct Mount {
  char letter;       // 'A'..'Z'
  std::string host;  // absolute host directory, no trailing '/' (except "/")
};

// Parses a YORL_DRIVES value ("C=/srv/bbs/c;D=/mnt/cd"). Returns false and
// leaves `out` empty for a malformed value (no '=', a letter that is not A-Z,
// a host path that is not absolute, a letter given twice).
bool parse_drive_map(std::string_view value, std::vector<Mount>* out);

// Installs the drive map from YORL_DRIVES (C: = "/" when unset) and the
// current drive and directory from the host working directory. Returns 0, or
// -1 with *err set to a one-line message naming the variable and the expected
// form. Called once at start-up by every program (see startup.h).
int init_drive_map(std::string* err);

// Installs an explicit map (tests). Also resets the current drive and
// directory from the host working directory.
void set_drive_map(const std::vector<Mount>& mounts);
const std::vector<Mount>& drive_map();

// Host directory of a drive letter, or nullptr when the drive is not mapped.
const std::string* drive_host(char letter);

// 8.3 validation of one name component (no path separators): a base of 1-8
// and an optional extension of 1-3 characters from the characters DOS allows
// in names; "." and ".." are not names. Case is not significant.
bool valid_83(std::string_view name);

// Path resolution results.
enum PathResult {
  kPathOk = 0,
  kPathNotFound = -1,      // a directory on the way does not exist
  kPathInvalidDrive = -2,  // unmapped drive letter
  kPathTooLong = -3,       // longer than DOS allows
  kPathBadName = -4,       // a component that is not a valid DOS name
  // A symbolic link on the way (or the file itself, a link) leads to a place
  // outside every drive of the map: the drives are the programs' whole
  // world, so nothing outside them is read, written or replaced through a
  // link. The host layer's last failure says so (kCauseOutsideDrives).
  kPathOutside = -5,
};

// Makes a DOS path absolute and canonical: drive letter added from the
// current drive, the current directory put in front of a relative path,
// "/" turned into "\", "." and ".." applied, upper-cased. Returns kPathOk or
// a negative PathResult.
int dos_fullpath(std::string_view dos_path, std::string* out);

// Resolves a DOS path to a host path. Each component is matched against the
// host directory case-insensitively, an exact-case entry preferred; a final
// component that does not exist is appended as written (so a new file is
// created with the name the program built), and an existing one keeps its host
// name (rewriting a file never renames it). Wildcards in the last component are
// passed through unchanged. Returns kPathOk or a negative PathResult;
// kPathNotFound when a directory before the last component is missing;
// kPathOutside when a symbolic link on the way, or the file itself being
// one, leads outside every drive (checked on the resolved path, so a link
// that stays inside the drives, on this drive or another, is followed as
// ever; a link to nowhere counts by where a file made through it would be).
int dos_to_host(std::string_view dos_path, std::string* host);

// True when the host path, its symbolic links resolved, lies inside a
// drive of the map (a drive's real path, or its path as mapped).
bool inside_drives(const std::string& host_path);

// Turns a host path into a DOS path through the longest mount that contains
// it. Returns false when no mount contains it.
bool host_to_dos(std::string_view host_path, std::string* dos);
// A host path made absolute against the host working directory, with "."
// and ".." components resolved as written (no links followed).
std::string absolute_host_path(std::string_view host_path);

// Current drive ('A'..'Z') and directory. Selecting an unmapped drive does not
// take effect (get_current_drive then still answers the old one), as on DOS.
char get_current_drive();
bool set_current_drive(char letter);
// Current directory of the current drive, as "\PCB\WORK" ("\" at the root).
std::string get_current_dir();
// Changes the current directory (and drive, when the path names one); also
// changes the host working directory. Returns kPathOk or a negative result.
int set_current_dir(std::string_view dos_path);

// The directory of the database and program files (YORL_Dir): YORL_DIR when
// set (a DOS path, or a host path turned into one through the drive map),
// else the directory of the running program file. Always ends with '\'.
// Returns 0, or -1 with *err set when YORL_DIR is a host path outside every
// mount or not a valid DOS path, or when it is not set and the program runs
// from an installed tree (installed_data_dir), whose bin folder is no place
// for a database.
int yorl_dir(std::string* out, std::string* err);

}  // namespace yorl::platform
