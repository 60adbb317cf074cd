// The DIZ import: descriptions taken from the description files that
// uploaded archives carry (FILE_ID.DIZ, else DESC.SDI). For each file entry
// whose description is empty or still the default description, and whose
// extension is an archive type of the DIZ table, the archive of the same
// name is looked up in the conference's DIZ path (DizPath) and, failing
// that, in the area's download paths; its description file's text becomes
// the entry's description (the entry is then listed).
//
// Reading: the program reads the archive itself (libarchive: ZIP, 7z, RAR,
// LZH, CAB, TAR...), matching the member's name without regard to case, in
// the archive's root first, then anywhere, unless the sysop typed a command
// line of his own for the extension. The table's initial and shipped
// commands (PKUNZIP.EXE, and the Debian programs of the Linux table below)
// count as not typed. A de-archiver runs for a kind of archive the program
// cannot read itself (ARJ, ARC, ZOO...) or when it was typed.
//
// De-archivers run without the terminal (platform::run_detached: no input,
// no controlling terminal, a fresh private folder removed afterwards, the
// YORL_ARCHIVE_TIMEOUT time limit), with the table's command line followed
// by the archive's host path (quoted for the shell, so no file or directory
// name can change the command) and the description file names in upper and
// lower case. PKUNZIP, a DOS program, runs as Info-ZIP's unzip. What the
// de-archiver writes stays in its folder: only a plain file directly inside
// it, of one of the two names in any case, is read back (never through a
// link), at most 64 KB. A de-archiver that is not installed gives a note
// that names its Debian package.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/session.h"

namespace yorl {

// Longest description file read (bytes); a longer one is passed over.
inline constexpr size_t kDizMaxBytes = 65536;

// The description a description file's bytes give: the text up to a
// Ctrl-Z, lines split at LF (CR dropped), tabs and other control
// characters as blanks, trailing blanks removed, empty lines at the start
// and the end dropped, lines longer than 45 characters wrapped at a blank
// (or cut at 45 when a word is longer), at most 49 lines; the lines joined
// by LF. "" when nothing is left.
std::string diz_description(std::string_view raw);

// Whether a table command line counts as not typed by the sysop: empty, a
// PKUNZIP command (any path or flags), or one of the shipped Linux
// defaults (YorlConfig::initial_diz).
bool diz_default_command(std::string_view command);

// The shell command that unpacks the description files of the archive at
// archive_host into the current directory with the table's command line
// (PKUNZIP as unzip, see above; `program` replaces the command's first word
// when it is not empty: a shipped default's other program).
std::string diz_shell_command(std::string_view command, const std::string& archive_host,
                              std::string_view program = {});

// The Debian package that holds a de-archiver program ("" when unknown).
std::string diz_debian_package(std::string_view program);

// Results of diz_extract besides 0 (description in *text).
inline constexpr int kDizNone = -1;       // no description file in the archive
inline constexpr int kDizNoRun = -2;      // no such archive file, or a bad archive path
inline constexpr int kDizTooLarge = -3;   // the description file is over kDizMaxBytes
inline constexpr int kDizDamaged = -4;    // the archive cannot be read
inline constexpr int kDizEncrypted = -5;  // the description file is encrypted
inline constexpr int kDizTimedOut = -6;   // stopped at the time limit
inline constexpr int kDizNoProgram = -7;  // the de-archiver is not installed
inline constexpr int kDizNoReader = -8;   // a kind of archive nothing here reads
// (diz_extract) the archive's DOS path leads through a link outside the
// drives (YORL_DRIVES): it is not read.
inline constexpr int kDizOutside = -9;

// Gets the description of the archive at the host path with the table's
// command line for its extension and puts it (diz_description) into *text.
// Returns 0 (also for an empty description, *text ""), or one of the
// results above; for kDizNoProgram, *program (when not null) names the
// program that is missing.
int diz_extract_host(std::string_view command, const std::string& archive_host, std::string* text,
                     std::string* program = nullptr);
// The same for an archive given by its DOS path.
int diz_extract(std::string_view command, const std::string& archive_dos, std::string* text,
                std::string* program = nullptr);

// The text of a note on an archive that gave no description (one line,
// for the import's report): what went wrong, for results other than 0,
// kDizNone and kDizNoRun; "" for those.
std::string diz_note(int result, std::string_view program);

// The DIZ table's command line for an extension (any case), "" when the
// table has no archive type of that extension (or one with no command).
std::string diz_command_for(const Session& s, std::string_view ext);
// Whether the table has an archive type of that extension (with or
// without a command: a type without one is read by the program only).
bool diz_is_archive_type(const Session& s, std::string_view ext);

// What an import met besides descriptions: an archive that gave a note.
struct DizNote {
  std::string archive;  // the archive's DOS path (or host path)
  int result;           // a diz_extract result
  std::string program;
};

// The counts of the notes by kind, one line each ("Damaged archives: 2",
// "unrar not installed (Debian package unrar-free): 1").
std::vector<std::string> diz_note_counts(const std::vector<DizNote>& notes);

// True when the DIZ table names at least one archive type.
bool diz_has_archive_types(const Session& s);

// Imports into the entries of the loaded area (Current_Area) that have no
// description yet, each from its archive in DizPath or the area's download
// paths, with the reporter's kDizImport progress; ESC stops between two
// archives. Appends the notes met to `notes`. Returns the number of
// descriptions stored, -1 when no area is loaded.
int diz_import_loaded(Session& s, std::vector<DizNote>* notes);
// The same for every area of the current conference: each area is loaded
// with DIZ_Import set (no question for a missing database, upload files
// left for the next load), reconciled with its download paths, and saved
// when it got a description (and flagged for a new DIR file); an area open
// in another session is left alone with a note; ESC stops between two
// areas.
int diz_import_areas(Session& s, std::vector<DizNote>* notes);

}  // namespace yorl
