// PCBoard's entries of an upload DIR file taken into the upload area's
// database. PCBoard appends every upload's entry to the conference's public
// or private upload DIR file, which is also the DIR file yorl writes for the
// upload area; an entry whose upload run was missed or failed stands only
// there, and rewriting the file from the database would remove it from
// PCBoard's listing. So before the file is rewritten (and when the upload
// area is loaded) the entries PCBoard appended after the bytes yorl last
// wrote there (the record WRITTEN.LST) are converted as the upload processor
// converts them and added to the area's database, unless the identical
// entry (sequence numbers aside) stands there or waits in the upload file
// already. An upload the sysop has since moved to another area or deleted
// stands within what yorl wrote, so it stays out.
//
// When the file's start no longer matches what yorl wrote (edited, or
// rewritten by another program), only the entries whose file name stands in
// no area database of the conference (nor in the upload file) are taken in,
// and a popup says so. A file yorl never wrote (no record: PCBoard makes a
// conference's upload DIR file at its first upload, also after the
// takeover) is PCBoard's: its entries are taken in by the same rule of
// names, without a popup, so none is lost when the file is written from the
// database (the safety net keeps a copy of the file it replaces then).
// Everything is done under the upload file's lock, so
// the upload processor and the upload-file merge never work on the same
// entries at the same time.
#pragma once

#include <string>

#include "board/session.h"

namespace yorl {

class WrittenList;

struct UploadDirIntake {
  int taken = 0;               // entries added to the database
  bool start_changed = false;  // the file does not start as yorl wrote it
  // The record now stands for the file's bytes as read (its start matched
  // and every entry after it is in the database or the upload file), so the
  // safety net lets yorl replace it.
  bool accounted = false;
  // An entry of the file took the place of one the database listed, or was
  // left out for a name the database lists: the file lists what the
  // database does not, so it is to be written again. Only for a file that
  // starts as yorl wrote it (or that it never wrote): one changed otherwise
  // is not written without the sysop's word anyway.
  bool listing_differs = false;
};

// Where the entries taken in go: into the area's database (its load, which
// holds the area), or into its upload file (PUBDIR.ADB, PRIVDIR.ADB) to
// wait for the next load with the uploads there (the writer of the DIR
// files, which must not rewrite a database that a File Manager may hold:
// its save would drop them again). Either way the DIR file written next
// lists them (it lists the entries waiting in the upload file).
enum class IntakeInto { kDatabase, kUploadFile };

// Takes in the upload DIR file of area `a` of the current conference (one
// of its two upload areas; any other area does nothing), with `written` the
// record loaded by the caller (updated when accounted, or when a write
// whose record did not follow is settled; the caller saves it). A file
// whose size, time and inode are those of its record is not read: nothing
// was appended to it. Returns 0, or -1 when the entries could not be
// written (after a popup naming the file and the cause): the DIR file must
// then stay as it is.
int take_in_upload_dir(Session& s, int a, WrittenList* written, UploadDirIntake* out,
                       IntakeInto into = IntakeInto::kDatabase);

}  // namespace yorl
