// The DIZ import: descriptions taken from the description files that
// uploaded archives carry (FILE_ID.DIZ, else DESC.SDI). For each file entry
// whose description is empty or still the default description, and whose
// extension is an archive type of the DIZ table, the archive of the same
// name is looked up in the conference's DIZ path (DizPath) and, failing
// that, in the area's download paths; the de-archiver of its type unpacks
// the description file into a private scratch directory, and its text
// becomes the entry's description (the entry is then listed).
//
// De-archivers: the table's command line is run through the shell as
// written, in the scratch directory, followed by the archive's host path
// (quoted for the shell, so no file or directory name can change the
// command) and the two description file names. A command line naming the
// DOS program PKUNZIP (the table's initial entry), which cannot run on this
// host, runs Info-ZIP's unzip instead ("unzip -o -C -j -qq": any case of
// the names, no directories); PKUNZIP's own flags are not passed, since
// unzip reads them differently. What the de-archiver writes stays in the
// scratch directory: only the two plain names are asked for, and only a
// plain file directly inside it is read back (never through a link), at
// most 64 KB.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// The shell command that unpacks the description files of the archive at
// archive_host into the directory dir_host with the table's command line
// (see above for PKUNZIP).
std::string diz_shell_command(std::string_view command, const std::string& dir_host,
                              const std::string& archive_host);

// Results of diz_extract besides 0 (description in *text).
inline constexpr int kDizNone = -1;      // no description file in the archive
inline constexpr int kDizNoRun = -2;     // no scratch directory, or a bad archive path
inline constexpr int kDizTooLarge = -3;  // the description file is over kDizMaxBytes

// Unpacks the description of the archive at the DOS path with the command
// line given and puts its description (diz_description) into *text.
// Returns 0 (also for an empty description, *text ""), or kDizNone,
// kDizNoRun, kDizTooLarge.
int diz_extract(std::string_view command, const std::string& archive_dos, std::string* text);

// The DIZ table's command line for an extension (any case), "" when the
// table has no archive type of that extension (or none with a command).
std::string diz_command_for(std::string_view ext);

// Imports into the entries of the loaded area (Current_Area; the File
// Manager's ALT-F7 / F11), with a progress box; ESC stops between two
// archives. Returns the number of descriptions stored, or -1 when no area
// is loaded or the DIZ table holds no archive type (after a popup).
int diz_import_area();

// Imports into every area of the current conference (the Area Manager's
// ALT-F3 / F11): each area is loaded with DIZ_Import set (no question for a
// missing database, upload files left for the next load), reconciled with
// its download paths, and saved when it got a description (and flagged for
// a new DIR file); ESC stops between two areas. Returns the number of
// descriptions stored, or -1 as above.
int diz_import_conference();

}  // namespace yorl
