// PCBoard's listing files of the current conference, written from the area
// list, the area databases and the conference settings: DLPATH.LST (the
// download paths PCBoard searches), DIR.LST (one 96-byte record per area),
// the conference DIR file (the menu of areas, from a header file and the DIR
// format) and the DIR file of every area marked for it. Every file is
// written whole through the safe replacement with deny-write sharing, so a
// BBS node never reads a half-written list; opening is retried with the
// popups below.
//
// Areas: the last two of the list are the upload areas. DLPATH.LST and
// DIR.LST leave out both, the conference DIR file the last (private) one;
// DIR files are written for every area whose update flag is -1.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "board/session.h"
#include "core/area_record.h"
#include "core/dir_lst.h"
#include "platform/dos_file.h"

namespace yorl {

struct conflist;

// The session's Exclude_DLPATH (board/session.h): 1 = DLPATH.LST is never
// written.
// The open output into which makedir writes; the caller opens and closes
// it. Opened in text mode, it turns each line feed into CR LF itself; a
// caller that opens it in binary mode sets MakeFileCrLf to 1, and the
// writers here then put CR LF in themselves (the same bytes, without the
// output's per-line translation).
extern platform::DosFile* MakeFilePtr;
extern int16_t MakeFileCrLf;
// Writes text to MakeFilePtr as the DOS text output does: every LF as CR LF.
void make_write(const char* text, size_t n);

// Shared_Retry_Limit (board/session.h): attempts at a list file that
// another node holds (a sharing violation) before the open gives up, with a
// short real pause between them: the unattended listing run sets it, so
// that no lock can hold it for ever. 0 (the default, interactive) retries
// for as long as the file is held, as the retry popups say.

// Writes the PCBoard files of conference `Conference`: first the pending
// file of every area that has one is merged and its database saved
// (merge_pending_area, db/area_db.h), which flags its DIR file (the emptied
// pending file stays as the mark until that DIR file is in place); when its
// lists-changed flag is 1, DLPATH.LST (unless Exclude_DLPATH) and DIR.LST,
// then clears the flag; then the conference DIR file and the area DIR files.
// Returns 0, or -1 when DLPATH.LST could not be opened in five attempts
// (nothing else is written and the flag stays 1). A list file that was
// opened but could not be written whole (a full disk) keeps its old
// contents and leaves the flag at 1, so the next save tries again.
int16_t GenPCB_Files(Session& s);
// Writes the conference DIR file (retried until it opens). Returns 0.
int16_t gendir(Session& s);
// Writes the DIR file of every area whose update flag is -1 (a file that
// cannot be opened goes on a retry list of 30 areas). Returns 0.
int16_t UpdateDIRFiles(Session& s);
// Converts the database of area `area` (0-based) of conference `conference`
// and writes its lines to MakeFilePtr: pcbmode 1 PCBoard's DIR file layout,
// pcbmode 0 the plain listing (no bar on continuation lines, files named by
// percent lines copied in). A DIR file (pcbmode 1) of an area of the loaded
// conference lists the entries waiting for the area too (its pending file,
// the upload file of an upload area), merged in memory as its next load
// merges them and in the order that load's sort gives (nothing is written:
// they stay waiting). Returns 0, or -1 when the database cannot be opened
// (after its popup).
int16_t makedir(Session& s, int16_t conference, int16_t area, int16_t pcbmode);
// The same conversion handing its output, in blocks, to `sink` (with CR LF
// line ends when crlf) instead of MakeFilePtr.
int16_t makedir_to(Session& s, int16_t conference, int16_t area, int16_t pcbmode, bool crlf,
                   const std::function<void(std::string&)>& sink);

// The safety net (core/written_list.h): before replacing DLPATH.LST, DIR.LST,
// the conference DIR file or an area DIR file, the writers above compare it
// with what YORL last wrote there (WRITTEN.LST). A file changed outside YORL,
// or one YORL never wrote that names more than the new contents, is replaced
// only when the sysop says so (a run without a terminal leaves it, with a
// popup that the popup log records and a line on standard error); the
// first replacement of a file YORL did not write keeps a copy in BACKUP
// below YORL_Dir. A list or DIR file left alone keeps its flag (the
// lists-changed flag, the area's update flag), so a later run tries again;
// within a run (until the list below is cleared) it is not asked about or
// reported again.
// The files left alone since the last clear (for an unattended run's exit
// code and report).
const std::vector<std::string>& pcb_files_left_alone();
void clear_pcb_files_left_alone();

// ---- Pieces, exposed for the tests ------------------------------------------

// The text of DLPATH.LST (LF line ends) for the loaded areas, the additional
// paths in `dlpathlist` and the conference's indexing settings.
std::string dlpath_text(const Session& s, const conflist& conf);
// DLPATH.LST's new lines (lf_text, LF line ends) in the order of the file as
// it stands (`current`): a line keeps the place of the line of its path
// there (paths compared without regard to case or the "\" at the end),
// lines of paths no longer named go, and new paths follow at the end in
// their own order. The result has LF line ends.
std::string dlpath_in_order(std::string_view current, std::string_view lf_text);
// The DIR.LST record of one area and the sort byte: core/dir_lst.h.

// Test seam: called after every failed attempt to open one of the files
// (with the DOS path and the attempt number from 1) before the popup.
// Tests use it to release a lock the retry loop is waiting for.
void set_listing_retry_hook(std::function<void(const std::string& path, int attempt)> hook);
void listing_retry_notify(const std::string& path, int attempt);

}  // namespace yorl
