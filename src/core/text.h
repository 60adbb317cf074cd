// Small text operations the screens and tools share: ASCII case, trailing
// blanks, and texts made safe to put into a message string.
#pragma once

#include <string>
#include <string_view>

namespace yorl {

// s with the ASCII letters upper-cased (other bytes, CP437 ones included,
// unchanged).
std::string upper_ascii(std::string s);
// s with the ASCII letters lower-cased.
std::string lower_ascii(std::string s);
// s without its trailing blanks.
std::string trim_right(std::string s);
// s with every comma replaced by a blank: a comma would end a field of a
// message string.
std::string no_commas(std::string s);
// True when a and b are equal apart from the case of ASCII letters.
bool equals_no_case(std::string_view a, std::string_view b);

}  // namespace yorl
