// The version of the programs: the text every banner, YORL.CFG and
// --version show, in code page 437 like every other text of the programs.
#pragma once

namespace yorl {

// "0.92" and the CP437 character 225 (a Greek beta), then "a". The Debian
// package carries it in ASCII (CMakeLists.txt, YORL_PACKAGE_VERSION).
inline constexpr char kVersionText[] =
    "0.92\xE1"
    "a";

}  // namespace yorl
