// The rules of the upload test that need no file: which names of an
// archive's members a DOS board must refuse (a DOS device, an absolute
// path, a climb out of the folder with ".."), and the description file
// PCBoard reads back (PCBTEST.BAT's %3) made from an archive's FILE_ID.DIZ.
// Pure: text in, text out (and the headers of an ARJ archive, read through
// the caller's reader).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace yorl {

// Whether a file name is a DOS device with any extension and in any case:
// CON, AUX, PRN, NUL, CLOCK$, COM1-COM9, LPT1-LPT9 ("con.txt", "LPT1.DOC").
// DOS opens the device for such a name in every folder, so unpacking the
// member writes to the device (or reads from the keyboard). Blanks before
// the extension are not significant to DOS and count as absent ("CON .TXT").
bool dos_device_name(std::string_view name);

// Why a member's path (folders separated by '/' or '\') must not be
// unpacked on the board, or "" when it may: "a DOS device name" (a
// component such as CON.TXT), "an absolute path" ("\X", "/X", "C:X"), "a
// climb out of its folder (..)". The first rule a path breaks is given.
std::string member_path_fault(std::string_view path);

// Reads up to n bytes at offset into buf; returns the count (0 at the end),
// or -1 on a failure.
using ReadAt = std::function<long(uint64_t offset, char* buf, size_t n)>;

// Results of arj_member_names besides 0.
inline constexpr int kArjNotArj = -1;   // no ARJ main header at the start
inline constexpr int kArjDamaged = -2;  // a header cut short or with a wrong CRC

// The member names of an ARJ archive (ARJ is the one DOS archiver whose
// archives libarchive cannot list), from its local headers: the main header
// at offset 0, then each member's header and its packed data, until a
// header of size 0. Every header's CRC-32 is checked. Returns 0 with the
// names in archive order, or a negative result (names read before a
// damaged header are kept).
int arj_member_names(const ReadAt& read, std::vector<std::string>* names);

// PCBoard takes at most this many lines of an upload's description.
inline constexpr int kDescFileLines = 10;

// The description file text of a FILE_ID.DIZ or DESC.SDI: its lines as read
// (CP437, up to a Ctrl-Z; LF or CR LF line ends; a CR alone is kept in its
// line), empty lines at the end dropped, at most max_lines, each ended by
// CR LF. "" when no line with text is left.
std::string desc_file_text(std::string_view diz, int max_lines = kDescFileLines);

}  // namespace yorl
