// Tests of the help system: the byte transform, the help compiler's output,
// topic extraction into YORLHELP.TMP, the topic stack and the help viewer's
// navigation with F7 / F8.
#include "ui/help.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/heap.h"
#include "platform/process.h"
#include "ui/help_browse_util.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace yorl {
namespace {

using testutil::build_hlp;
using testutil::read_file;
using testutil::Screen;
using testutil::TempDrive;
using testutil::write_file;

TEST(HelpCodec, NegatesEveryByte) {
  // Negation is modulo 256: 0x41 becomes 0x100 - 0x41 = 0xBF, while 0x00 and 0x80 map to
  // themselves. Negating twice gives the input back, so encode and decode must agree on every row
  // of the table.
  struct Case {
    uint8_t in, out;
  } cases[] = {{0x00, 0x00}, {0x01, 0xFF}, {0x41, 0xBF}, {0x80, 0x80}, {0xFF, 0x01}, {0x0A, 0xF6}};
  for (const Case& c : cases) {
    // 0x55 is none of the expected outputs, so an encode that returned 1 without storing anything
    // would show up.
    uint8_t out = 0x55;
    EXPECT_EQ(1, encode(&out, &c.in, 1, 0)) << "input " << int(c.in);
    EXPECT_EQ(c.out, out) << "input " << int(c.in);
    EXPECT_EQ(1, decode(&out, &c.in, 1, 0x7E)) << "input " << int(c.in);
    EXPECT_EQ(c.out, out) << "decode, input " << int(c.in);
  }
}

TEST(HelpCodec, RoundTripsAllBytesAndIgnoresTheTopicByte) {
  std::vector<uint8_t> in(256), enc(256), dec(256);
  for (int i = 0; i < 256; ++i) in[i] = static_cast<uint8_t>(i);
  // The last argument differs between the two calls; if it took part in the transform, the round
  // trip would not give the input back.
  EXPECT_EQ(256, encode(enc.data(), in.data(), 256, 0x11));
  EXPECT_EQ(256, decode(dec.data(), enc.data(), 256, 0xEE));
  EXPECT_EQ(in, dec);
  // A count of zero or below converts nothing: the result is 0 and the output byte keeps its 0x33.
  uint8_t untouched = 0x33;
  EXPECT_EQ(0, encode(&untouched, in.data(), 0, 0));
  EXPECT_EQ(0, decode(&untouched, in.data(), -5, 0));
  EXPECT_EQ(0x33, untouched);
}

// ---- mkhelp ----------------------------------------------------------------------

std::string mkhelp_path() { return std::string(YORL_BIN_DIR) + "/../tools/mkhelp"; }

// The shell splits args at blanks, so the paths in it must contain none. The result is the raw
// status from system(), which callers compare only with zero.
int run_mkhelp(const std::string& args) {
  std::string cmd = mkhelp_path() + " " + args + " 2>/dev/null";
  return std::system(cmd.c_str());
}

TEST(Mkhelp, WritesHeaderIndexAndNegatedData) {
  ASSERT_TRUE(std::filesystem::exists(mkhelp_path())) << "build the mkhelp target first";
  TempDrive d;
  std::filesystem::create_directories(d.host("topics"));
  write_file(d.host("topics/areaman.hlp.txt"), "Hi\n");
  write_file(d.host("topics/Ed.x.TXT"), "A\r\nB");  // CR LF becomes LF
  ASSERT_EQ(0, run_mkhelp(d.host("out.hlp") + " " + d.host("topics/areaman.hlp.txt") + " " +
                          d.host("topics/Ed.x.TXT")));
  // 100 header bytes plus two 20-byte entries put the first data byte at 140. Entry 0 starts at
  // 100 and entry 1 at 120; within an entry the name is at +0, the offset at +13 and the length at
  // +17. The values here fit in one byte, so their upper bytes stay zero.
  std::string want(140, '\0');
  want.replace(0, 10, std::string("YORL HELP\x1a", 10));
  want[10] = 2;
  // The stored name is the file name without its directory and the final .txt, in upper case; the
  // suffix is recognised in either case, as Ed.x.TXT becoming ED.X shows.
  want.replace(100, 11, "AREAMAN.HLP");
  want[113] = static_cast<char>(140);  // offset 140
  want[117] = 3;                       // length 3
  want.replace(120, 4, "ED.X");
  // The first topic takes 3 bytes, so the second starts at 140 + 3 = 143. Its own length is 3, not
  // 4, because it is counted after CR LF has shrunk to LF.
  want[133] = static_cast<char>(143);
  want[137] = 3;
  for (char c : std::string("Hi\nA\nB")) want.push_back(static_cast<char>(0 - (unsigned char)c));
  EXPECT_EQ(want, read_file(d.host("out.hlp")));
}

TEST(Mkhelp, RefusesBadInputAndLeavesNoFile) {
  ASSERT_TRUE(std::filesystem::exists(mkhelp_path()));
  TempDrive d;
  write_file(d.host("a.hlp.txt"), "x\n");
  write_file(d.host("toolongname.hlp.txt"), "x\n");
  struct Case {
    std::string args;
  } cases[] = {
      {d.host("toolongname.hlp.txt")},                    // name over 12 characters
      {d.host("a.hlp.txt") + " " + d.host("a.hlp.txt")},  // the same topic twice
      {d.host("missing.txt")},                            // unreadable
  };
  for (const Case& c : cases) {
    // Each case starts without an output file, so the check below speaks of this run alone.
    std::filesystem::remove(d.host("out.hlp"));
    EXPECT_NE(0, run_mkhelp(d.host("out.hlp") + " " + c.args)) << c.args;
    EXPECT_FALSE(std::filesystem::exists(d.host("out.hlp"))) << c.args;
  }
  // 56 topics do not fit the index the viewer reads.
  std::string many;
  // The names t0 to t55 are short and distinct and every file is readable, which leaves the number
  // of topics as the only ground for refusal.
  for (int i = 0; i < 56; ++i) {
    std::string f = d.host("t" + std::to_string(i) + ".txt");
    write_file(f, "x");
    many += " " + f;
  }
  EXPECT_NE(0, run_mkhelp(d.host("out.hlp") + many));
}

TEST(Mkhelp, ShippedHelpFileHoldsTheGeneralAndBrowseTopics) {
  std::string hlp = read_file(std::string(YORL_BIN_DIR) + "/YORL.HLP");
  ASSERT_GE(hlp.size(), 100u) << "build the yorl_help target first";
  TempDrive d;
  // extr_help looks in the current DOS directory, so the built file is copied onto the temporary
  // drive first.
  write_file(d.host("YORL.HLP"), hlp);
  for (const char* topic : {"yorlhelp.hlp", "BROWSE.HLP"}) {
    ASSERT_EQ(kHelpOk, extr_help(topic)) << topic;
    std::string text = read_file(d.host("YORLHELP.TMP"));
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(0u, text.rfind("@ /title=", 0)) << topic;
    // Every line fits the help window without being cut.
    size_t start = 0;
    // A last line without CR LF ends at the end of the text; start then moves past the size and
    // the loop stops.
    while (start < text.size()) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      EXPECT_LE(end - start, 76u) << topic << ": " << text.substr(start, end - start);
      start = end + 2;
    }
  }
}

// ---- extr_help -------------------------------------------------------------------

class ExtrHelp : public ::testing::Test {
 protected:
  // The environment and the heap budget belong to the whole process and outlive a test. A leftover
  // YORL_DIR would change where the help file is found; a budget of 0 removes a limit set earlier.
  void SetUp() override {
    unsetenv("YORL_DIR");
    platform::set_heap_budget(0);
  }
  TempDrive d;
};

TEST_F(ExtrHelp, WritesTheTopicInTextMode) {
  write_file(d.host("YORL.HLP"), build_hlp({{"YORLHELP.HLP", "general\n"},
                                            {"AREAMAN.HLP", "@ /title=\"A\"\nOne\nTwo\n"}}));
  EXPECT_EQ(kHelpOk, extr_help("areaman.hlp"));
  EXPECT_EQ("@ /title=\"A\"\r\nOne\r\nTwo\r\n", read_file(d.host("YORLHELP.TMP")));
  // Topic names match in any case. The second extraction leaves just its own text, so YORLHELP.TMP
  // is replaced and not appended to.
  EXPECT_EQ(kHelpOk, extr_help("YorlHelp.Hlp"));
  EXPECT_EQ("general\r\n", read_file(d.host("YORLHELP.TMP")));
}

TEST_F(ExtrHelp, LargeTopicBeyondTheFirstBuffer) {
  std::string big;
  // The lines add up to 70 + 720 + 8100 + 35000 = 43890 bytes. That still fits the unsigned 16-bit
  // length field but would read as -21646 if taken as signed.
  for (int i = 0; i < 4500; ++i) big += "line " + std::to_string(i) + "\n";
  ASSERT_GT(big.size(), 40000u);  // past the 16-bit signed length too
  write_file(d.host("YORL.HLP"), build_hlp({{"BIG.HLP", big}}));
  ASSERT_EQ(kHelpOk, extr_help("big.hlp"));
  std::string got = read_file(d.host("YORLHELP.TMP"));
  std::string want;
  for (char c : big) want += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(want, got);
}

TEST_F(ExtrHelp, MissingTopicAndMissingFile) {
  EXPECT_EQ(kHelpNoFile, extr_help("areaman.hlp"));
  write_file(d.host("YORL.HLP"), build_hlp({{"AREAMAN.HLP", "x"}}));
  // With the file present the result changes from kHelpNoFile to kHelpNoTopic. The whole name has
  // to match: leaving off the extension, or passing an empty name, finds nothing.
  EXPECT_EQ(kHelpNoTopic, extr_help("fileman.hlp"));
  EXPECT_EQ(kHelpNoTopic, extr_help("areaman"));
  EXPECT_EQ(kHelpNoTopic, extr_help(""));
}

TEST_F(ExtrHelp, DamagedFilesGiveADefinedResult) {
  // The intact file is 100 + 20 + 10 = 130 bytes. The cuts end it inside the header (50), inside
  // the only entry (110) and inside the data (127). All damage reports kHelpNoFile, even though
  // the topic's name may still be readable.
  std::string good = build_hlp({{"AREAMAN.HLP", "some text\n"}});
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"short header", good.substr(0, 50)},
      {"index cut", good.substr(0, 110)},
      {"data cut", good.substr(0, good.size() - 3)},
      {"negative count",
       [&] {
         std::string b = good;
         // The count becomes 0x8001, which is -32767 as a signed 16-bit number.
         b[11] = static_cast<char>(0x80);
         return b;
       }()},
      {"56 topics",
       [&] {
         std::string b = good;
         b[10] = 56;
         return b;
       }()},
      {"offset past end",
       [&] {
         std::string b = good;
         // Byte 116 is the top byte of the entry's 32-bit offset, which turns 120 (0x78) into
         // 0x7F000078, far beyond the 130 bytes of the file.
         b[116] = 0x7F;
         return b;
       }()},
  };
  for (const Case& c : cases) {
    write_file(d.host("YORL.HLP"), c.bytes);
    EXPECT_EQ(kHelpNoFile, extr_help("areaman.hlp")) << c.what;
  }
}

TEST_F(ExtrHelp, FoundInYorlDirWhenNotInTheCurrentDirectory) {
  std::filesystem::create_directories(d.host("YORL"));
  write_file(d.host("YORL/YORL.HLP"), build_hlp({{"AREAMAN.HLP", "from yorl dir\n"}}));
  // YORL_DIR holds a DOS path, which the drive map resolves to the directory created above.
  setenv("YORL_DIR", "C:\\YORL", 1);
  EXPECT_EQ(kHelpOk, extr_help("areaman.hlp"));
  EXPECT_EQ("from yorl dir\r\n", read_file(d.host("YORLHELP.TMP")));
  // The current directory comes first.
  write_file(d.host("YORL.HLP"), build_hlp({{"AREAMAN.HLP", "from here\n"}}));
  EXPECT_EQ(kHelpOk, extr_help("areaman.hlp"));
  EXPECT_EQ("from here\r\n", read_file(d.host("YORLHELP.TMP")));
  unsetenv("YORL_DIR");
}

TEST_F(ExtrHelp, OutOfMemory) {
  write_file(d.host("YORL.HLP"), build_hlp({{"AREAMAN.HLP", std::string(5000, 'x')}}));
  struct Case {
    long long budget;
  } cases[] = {{100}, {1100 + 100}, {5000 + 100}};  // first buffer, enlarged buffer, decoded copy
  for (const Case& c : cases) {
    // The topic needs 5000 bytes, so 5100 has room for one buffer of that size but not for a
    // second beside it.
    platform::set_heap_budget(c.budget);
    EXPECT_EQ(kHelpNoMemory, extr_help("areaman.hlp")) << "budget " << c.budget;
  }
  platform::set_heap_budget(0);
  EXPECT_EQ(kHelpOk, extr_help("areaman.hlp"));
  // Nothing may stay allocated, neither after the three failed calls nor after the good one.
  EXPECT_EQ(0, platform::far_in_use());
}

// ---- The topic stack ---------------------------------------------------------------

TEST(HelpStack, TwentyEntriesAndEntryZeroStays) {
  testutil::reset_help_stack();
  ASSERT_EQ(0, Help);
  // Help is the index of the top entry. The 24 pushes fill entries 1 to 19, and the last five are
  // dropped without disturbing topic19.
  for (int i = 1; i < 25; ++i) pushhelp(("topic" + std::to_string(i) + ".hlp").c_str());
  EXPECT_EQ(19, Help);
  EXPECT_STREQ("topic19.hlp", help_topic(19));
  EXPECT_EQ(nullptr, help_topic(20));
  // More pops than entries: the surplus ones must stop at entry 0 and keep the general topic.
  for (int i = 0; i < 30; ++i) pophelp();
  EXPECT_EQ(0, Help);
  EXPECT_STREQ("yorlhelp.hlp", help_topic(0));
  pushhelp("a_name_much_longer_than_19.hlp");
  // A stored name is cut to its first 19 characters.
  EXPECT_STREQ("a_name_much_longer_", help_topic(1));
  pophelp();
}

// ---- The viewer ------------------------------------------------------------------------

class ViewHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("YORL_DIR");
    testutil::reset_help_stack();
    // Two pushes over the general topic make Help 2, which the viewer shows as "3/3": it counts
    // from one.
    pushhelp("areaman.hlp");
    pushhelp("editarea.hlp");
    write_file(d.host("YORL.HLP"),
               build_hlp({{"YORLHELP.HLP", "@ /title=\"General\"\nThe general topic.\n"},
                          {"AREAMAN.HLP", "@ /title=\"Area Manager\"\nThe area list.\n"},
                          {"EDITAREA.HLP", "@ /title=\"Area Editor\"\nEditing one area.\n"}}));
  }
  // The stack is global, so the two topics pushed in SetUp would otherwise reach the next test.
  void TearDown() override { testutil::reset_help_stack(); }
  TempDrive d;
};

TEST_F(ViewHelp, StepsThroughTheStackWithF7AndF8) {
  // The viewer opens on the top topic. Two F7 reach the first and the third F7 has nowhere to go;
  // of the three F8, two return to the top and the last is surplus.
  Screen scr("SNAP F7 SNAP F7 SNAP F7 SNAP F8 F8 F8 SNAP ESC");
  std::vector<std::string> before = platform::con_dump_text();
  EXPECT_EQ(K_ESC, viewhelp());
  EXPECT_EQ(-1, Current_Help);
  EXPECT_EQ(0, Help_Off);
  EXPECT_EQ(2, Help);  // BROWSE.HLP is gone again
  EXPECT_EQ(before, platform::con_dump_text());

  auto snaps = scr.snaps();
  // Must be an ASSERT: the loop below indexes want, which has five rows, by the number of snaps.
  ASSERT_EQ(5u, snaps.size());
  testutil::expect_golden(snaps[0], "viewhelp_third_topic");
  struct Want {
    const char* title;
    const char* indicator;
    bool f7, f8;
  } want[] = {
      {"Area Editor", "[Help: 3/3]", true, false},
      {"Area Manager", "[Help: 2/3]", true, true},
      {"General", "[Help: 1/3]", false, true},
      {"General", "[Help: 1/3]", false, true},      // F7 on the first topic stays there
      {"Area Editor", "[Help: 3/3]", true, false},  // F8 on the third does nothing
  };
  for (size_t i = 0; i < snaps.size(); ++i) {
    std::string all;
    // The line break between rows keeps a search from matching across two of them.
    for (const auto& r : snaps[i].text) all += r + "\n";
    EXPECT_NE(std::string::npos, all.find(want[i].title)) << "snap " << i << "\n" << all;
    EXPECT_NE(std::string::npos, all.find(want[i].indicator)) << "snap " << i << "\n" << all;
    // The key row offers F7 only when there is an earlier topic and F8 only when there is a later
    // one.
    EXPECT_EQ(want[i].f7, all.find(" F7 ") != std::string::npos) << "snap " << i << "\n" << all;
    EXPECT_EQ(want[i].f8, all.find(" F8 ") != std::string::npos) << "snap " << i << "\n" << all;
  }
}

TEST_F(ViewHelp, F1InsideTheViewerDoesNothing) {
  Screen scr("F1 SNAP ESC");
  EXPECT_EQ(K_ESC, viewhelp());
  auto snaps = scr.snaps();
  ASSERT_EQ(1u, snaps.size());
  std::string all;
  for (const auto& r : snaps[0].text) all += r;
  EXPECT_NE(std::string::npos, all.find("[Help: 3/3]"));
}

TEST_F(ViewHelp, F1FromGetkeyOpensTheTopTopic) {
  // ESC closes the viewer and ENTER is left for getkey, which returns only then.
  Screen scr("F1 SNAP ESC ENTER");
  // With AutoHelp at 0, getkey would hand F1 to its caller as well.
  AutoHelp = 1;
  EXPECT_EQ(K_ENTER, getkey());  // F1 is used up by the help display
  auto snaps = scr.snaps();
  ASSERT_EQ(1u, snaps.size());
  std::string all;
  for (const auto& r : snaps[0].text) all += r;
  EXPECT_NE(std::string::npos, all.find("Area Editor"));
}

TEST_F(ViewHelp, FailuresCloseTheViewer) {
  struct Case {
    const char* what;
    std::string hlp;  // empty: no YORL.HLP at all
  } cases[] = {
      {"topic missing", build_hlp({{"YORLHELP.HLP", "x\n"}})},
      {"file missing", ""},
  };
  for (const Case& c : cases) {
    // Removes the file of the previous case, so that "file missing" really runs without one.
    std::filesystem::remove(d.host("YORL.HLP"));
    if (!c.hlp.empty()) write_file(d.host("YORL.HLP"), c.hlp);
    Screen scr("ESC");
    std::vector<std::string> before = platform::con_dump_text();
    // -1 instead of K_ESC tells a failed display from one the user closed. The viewer does not
    // fall back to the general topic, although the first case has it in the file.
    EXPECT_EQ(-1, viewhelp()) << c.what;
    EXPECT_EQ(-1, Current_Help) << c.what;
    EXPECT_EQ(0, Help_Off) << c.what;
    EXPECT_EQ(2, Help) << c.what;
    // Stack, flags and screen must be as before the call on failure too, since the caller carries
    // on with them.
    EXPECT_EQ(before, platform::con_dump_text()) << c.what;
  }
}

}  // namespace
}  // namespace yorl
