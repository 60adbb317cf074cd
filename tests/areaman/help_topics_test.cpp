// Every help topic the program pushes exists: the topic names are collected
// from the sources (each pushhelp("name") call), and each must have its text
// in help/ and its entry in the compiled YORL.HLP, with a title line and lines
// that fit the help window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "support/files.h"

namespace yorl {
namespace {

namespace fs = std::filesystem;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

using test::read_file;

// The topic names pushed anywhere in the program, upper-cased, with the file
// that pushes each. A call whose argument is not a plain string would escape
// this check, so such calls are collected apart.
struct Pushed {
  std::map<std::string, std::string> topics;
  std::set<std::string> other_calls;
};

Pushed pushed_topics() {
  Pushed out;
  const std::regex literal(R"re(pushhelp\(\s*"([^"]*)"\s*\))re");
  const std::regex any_call(R"re(pushhelp\(([^)]*)\))re");
  const fs::path src = fs::path(YORL_SOURCE_DIR) / "src";
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string rel = fs::relative(entry.path(), src).string();
    // The help module itself declares and defines the function.
    if (rel == "ui/help.h" || rel == "ui/help.cpp") continue;
    const std::string text = read_file(entry.path());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), literal);
         it != std::sregex_iterator(); ++it)
      out.topics.emplace(upper((*it)[1].str()), rel);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), any_call);
         it != std::sregex_iterator(); ++it) {
      const std::string arg = (*it)[1].str();
      if (arg.empty() || arg.find('"') == std::string::npos)
        out.other_calls.insert(rel + ": " + arg);
    }
  }
  return out;
}

// Topic name -> decoded text of the compiled help file (index at offset
// 100, 20 bytes per topic: 13-byte name, uint32 offset, uint16 length, one
// byte; the data bytes negated).
std::map<std::string, std::string> compiled_topics() {
  std::map<std::string, std::string> out;
  const std::string hlp = read_file(fs::path(YORL_BIN_DIR) / "YORL.HLP");
  if (hlp.size() < 100) return out;
  auto u8 = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(hlp[at])); };
  const uint32_t n = u8(10) | u8(11) << 8;
  for (uint32_t i = 0; i < n && 100 + (i + 1) * 20 <= hlp.size(); ++i) {
    const size_t e = 100 + i * 20;
    std::string name(hlp.data() + e, 13);
    name.resize(name.find('\0') == std::string::npos ? 13 : name.find('\0'));
    const uint32_t offset = u8(e + 13) | u8(e + 14) << 8 | u8(e + 15) << 16 | u8(e + 16) << 24;
    const uint32_t length = u8(e + 17) | u8(e + 18) << 8;
    std::string data;
    for (uint32_t k = 0; k < length && offset + k < hlp.size(); ++k)
      data.push_back(static_cast<char>(-static_cast<uint8_t>(hlp[offset + k])));
    out[name] = data;
  }
  return out;
}

std::set<std::string> help_source_topics() {
  std::set<std::string> out;
  for (const auto& entry : fs::directory_iterator(fs::path(YORL_SOURCE_DIR) / "help")) {
    std::string name = entry.path().filename().string();
    if (name.size() > 4 && upper(name.substr(name.size() - 4)) == ".TXT")
      out.insert(upper(name.substr(0, name.size() - 4)));
  }
  return out;
}

TEST(HelpTopics, EveryTopicThatIsPushedIsInTheHelpFile) {
  const Pushed pushed = pushed_topics();
  EXPECT_TRUE(pushed.other_calls.empty())
      << "pushhelp with a name that is not a plain string: " << *pushed.other_calls.begin();

  // The screens of the Area Manager and the configuration push these; a
  // missing one means a screen lost its help.
  for (const char* t : {"YORLHELP.HLP", "AREAMAN.HLP", "AREAMENU.HLP", "CONFIG.HLP", "POPUP.HLP",
                        "EDITAREA.HLP", "ASEARCH.HLP", "CONFCONF.HLP", "INITYORL.HLP",
                        "KEYWORD.HLP", "CHOOAREA.HLP", "SETVIEW.HLP", "SETDIR.HLP"})
    EXPECT_EQ(1u, pushed.topics.count(t)) << t << " is pushed by no screen";

  const std::set<std::string> sources = help_source_topics();
  const std::map<std::string, std::string> compiled = compiled_topics();
  ASSERT_FALSE(compiled.empty()) << "YORL.HLP missing in " << YORL_BIN_DIR;
  for (const auto& [topic, where] : pushed.topics) {
    EXPECT_EQ(1u, sources.count(topic))
        << topic << " (pushed in " << where << ") has no text in help/";
    auto it = compiled.find(topic);
    if (it == compiled.end()) {
      ADD_FAILURE() << topic << " (pushed in " << where << ") is not in YORL.HLP";
      continue;
    }
    const std::string& text = it->second;
    EXPECT_EQ(0u, text.rfind("@ /title=\"", 0)) << topic << " has no title line";
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      EXPECT_LE(end - start, 76u) << topic << ": " << text.substr(start, end - start);
      start = end + 1;
    }
  }
}

}  // namespace
}  // namespace yorl
