// Backup copies of files the programs are about to replace or move aside,
// and the removal of a program's own folders:
// below a backup folder, each copy stands under its drive letter and its own
// path ("C:\PCB\GEN\DIR.LST" -> "<backup>\C\PCB\GEN\DIR.LST"), so a sysop
// finds it where the original was. A later copy of the same file gets the
// same name with ".001", ".002", ... added (host names, which DOS searches
// do not show; the sysop reads them from the host).
#pragma once

#include <string>
#include <string_view>

namespace yorl::platform {

// Copies the file at dos_path into the backup folder backup_dos (created as
// needed) and flushes the copy to disk; when the latest copy there holds
// the same bytes already, that one stands for it and nothing is copied.
// Returns 0 and sets *shown to the copy's path written as a DOS path (it
// may exceed DOS's path length, being for the sysop's eyes), or -1 when the
// file cannot be read or the copy not written (nothing is left
// half-written).
int backup_copy(std::string_view dos_path, std::string_view backup_dos, std::string* shown);

// Moves a file or a folder into the backup folder the same way (a rename on
// the host; the backup folder must be on the same host file system).
// Returns 0 and *shown, or -1.
int backup_move(std::string_view dos_path, std::string_view backup_dos, std::string* shown);

// Flushes everything written to the file system that holds dos_path to
// disk (the host's syncfs), for a program that wrote many files and makes
// them visible with one rename afterwards. Returns 0, or -1.
int sync_files(std::string_view dos_path);

// Removes a folder with everything in it (a program's own staging folder).
// Returns 0, or -1 when something could not be removed.
int remove_tree(std::string_view dos_path);

}  // namespace yorl::platform
