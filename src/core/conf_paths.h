// Where a conference's database files live: the folder MAIN for the main
// board and CONF0001, CONF0002, ... for the others, below the database root.
#pragma once

#include <string>
#include <string_view>

namespace yorl {

// "<root>\MAIN" for conference 0, "<root>\CONF%04i" otherwise; a trailing
// backslash of root is not doubled. No trailing backslash.
std::string conference_folder(std::string_view root, int conference);
// "<folder>\DIR0003.ADB": the database of area (0-based) of a conference.
std::string conference_database(std::string_view root, int conference, int area);
// "<folder>\PUBDIR.ADB" or "<folder>\PRIVDIR.ADB": the upload file of a
// conference's public or private upload area.
std::string conference_upload_file(std::string_view root, int conference, bool is_private);

// "<root>\PRIMER.NEW\READY": the mark of a yorl-primer run that was stopped
// while it put its new database in place (the staging folder is ready and
// not yet all in place). While it stands, the database below root may be
// half the old one and half the new: only yorl-primer, run again, is to
// change it.
std::string primer_ready_mark(std::string_view root);

}  // namespace yorl
