// YORL.CFG: exact bytes, the layout check, round trips, short files and the
// embedded DIZ and viewer tables.
#include "core/yorl_cfg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace yorl {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the characters without a terminator and without a bounds check, so off plus the text's
// length must stay inside the buffer. In a zero-filled image the bytes after the text already
// serve as its end.
void put(Bytes& b, size_t off, const std::string& s) {
  std::memcpy(b.data() + off, s.data(), s.size());
}

Bytes bytes(const std::array<uint8_t, kYorlCfgSize>& a) { return Bytes(a.begin(), a.end()); }

// Split in two because a hex escape takes every hex digit that follows it: written as one literal,
// the a would become part of \xE1. The text is 6 bytes long.
const std::string kVersion =
    "0.92\xE1"
    "a";

// Conference is 258, or 0x0102, so its two bytes differ and a swapped byte order shows. The viewer
// table leaves entry 1 empty between two filled ones, which pins down the distance between
// entries.
YorlConfig sample() {
  YorlConfig c;
  c.ListingName = "C:\\PCB\\LISTING.TXT";
  c.HeaderName = "C:\\PCB\\HEADER.TXT";
  c.Desc_File = "C:\\YORL\\DESC.TXT";
  c.Def_Desc = "No description given";
  c.Def_Op1 = 2, c.Def_Or1 = 1, c.Def_Op2 = 0, c.Def_Or2 = 1;
  c.AllUpper = 1, c.FileProcessingMode = 2, c.LastDuplMode = 3, c.ListFilenameFormat = 0;
  c.LastVideoMode = 64, c.DirectVideoWrites = 1, c.Conference = 258, c.AreaAutoNumber = 1;
  // A table as a board from DOS brings it.
  c.diz = DizTable();
  c.diz.set_entry(0, "ZIP", "PKUNZIP.EXE");
  c.diz.set_entry(1, "ARJ", "ARJ.EXE e");
  c.viewers.set_entry(0, "GIF", 3, "VPIC {}");
  c.viewers.set_entry(2, "TXT", 1, "TYPE {}");
  c.Gifformat = "{W}x{H}x{C} - {D}";
  return c;
}

// The expected image is put together by hand at fixed offsets instead of with the library's own
// helpers. Comparing whole vectors also checks that every byte not set here is zero.
TEST(YorlCfg, ExactBytes) {
  Bytes want(kYorlCfgSize, 0);
  put(want, 0, kVersion);
  // The layout word takes bytes 10 and 11, low byte first. Byte 11 stays 0, so the word reads 3.
  want[10] = 3;
  put(want, 12, "C:\\PCB\\LISTING.TXT");
  put(want, 47, "C:\\PCB\\HEADER.TXT");
  put(want, 82, "C:\\YORL\\DESC.TXT");
  put(want, 125, "No description given");
  // Eight settings of one byte each, at 198 to 205.
  want[198] = 2, want[199] = 1, want[200] = 0, want[201] = 1;
  want[202] = 1, want[203] = 2, want[204] = 3, want[205] = 0;
  // Two-byte words start at 212, low byte first. Conference 258 gives 2 at 216 and 1 at 217, and
  // AreaAutoNumber follows at 218.
  want[212] = 64, want[214] = 1, want[216] = 2, want[217] = 1, want[218] = 1;
  // DIZ entries are 50 bytes apart, with the extension at +0 and the command at +5. Entry 1
  // therefore starts at 300.
  put(want, 250, "ZIP");
  put(want, 255, "PKUNZIP.EXE");
  put(want, 300, "ARJ");
  put(want, 305, "ARJ.EXE e");
  // Viewer entries are 66 bytes apart: extension at +0, mode at +4, command at +6. Entry 2 starts
  // at 500 + 2 * 66 = 632.
  put(want, 500, "GIF");
  want[504] = 3;
  put(want, 506, "VPIC {}");
  put(want, 500 + 132, "TXT");
  want[500 + 136] = 1;
  put(want, 500 + 138, "TYPE {}");
  put(want, 1000, "{W}x{H}x{C} - {D}");
  EXPECT_EQ(bytes(encode_yorl_cfg(sample(), kVersion)), want);
}

TEST(YorlCfg, NegativeWordsAndLowBytes) {
  YorlConfig c;
  c.Def_Op1 = 0x0105;  // only the low byte goes to the file
  Bytes b = bytes(encode_yorl_cfg(c, "V"));
  EXPECT_EQ(b[198], 5);
  // A fresh configuration holds -1 in both video words, and -1 in 16 bits is FF FF.
  EXPECT_EQ(b[212], 0xFF);  // LastVideoMode -1
  EXPECT_EQ(b[213], 0xFF);
  EXPECT_EQ(b[214], 0xFF);
  EXPECT_EQ(b[215], 0xFF);
  // A version text longer than its field is cut to 10 bytes.
  b = bytes(encode_yorl_cfg(c, "0123456789ABC"));
  EXPECT_EQ(std::string(b.begin(), b.begin() + 10), "0123456789");
  // The cut version text must stop short of the layout word, or the file would no longer be
  // recognised when it is read.
  EXPECT_EQ(b[10], 3);
}

TEST(YorlCfg, LayoutCheck) {
  struct Case {
    size_t size;
    uint8_t lo, hi;
    int want;
  };
  // With 11 bytes only half of the layout word is there, which counts as no word; 12 bytes are
  // enough. Both halves matter: 3 and 1 make 259, which is another layout.
  const Case cases[] = {
      {0, 0, 0, kCfgNoLayoutWord},   {11, 3, 0, kCfgNoLayoutWord},  {12, 3, 0, kCfgLayoutOk},
      {1100, 3, 0, kCfgLayoutOk},    {1100, 2, 0, kCfgOtherLayout}, {1100, 3, 1, kCfgOtherLayout},
      {1100, 0, 0, kCfgOtherLayout}, {2000, 3, 0, kCfgLayoutOk},
  };
  for (const Case& c : cases) {
    Bytes b(c.size, 0);
    // Sets only the bytes the buffer has. The 11-byte case gets its low byte but no high byte.
    if (c.size > 10) b[10] = c.lo;
    if (c.size > 11) b[11] = c.hi;
    EXPECT_EQ(yorl_cfg_layout(b), c.want) << c.size << " bytes, " << int(c.lo) << "/" << int(c.hi);
  }
}

// A refused file must leave the caller's configuration as it was, so the caller can go on with the
// values it already had.
TEST(YorlCfg, OtherLayoutChangesNothing) {
  Bytes b = bytes(encode_yorl_cfg(sample(), kVersion));
  b[10] = 2;
  YorlConfig c;
  EXPECT_EQ(decode_yorl_cfg(b, &c), kCfgOtherLayout);
  EXPECT_EQ(c, YorlConfig());
  EXPECT_EQ(decode_yorl_cfg(Bytes(5, 0), &c), kCfgNoLayoutWord);
  EXPECT_EQ(c, YorlConfig());
}

TEST(YorlCfg, RoundTrip) {
  YorlConfig want = sample();
  YorlConfig got;
  EXPECT_EQ(decode_yorl_cfg(bytes(encode_yorl_cfg(want, kVersion)), &got), kCfgLayoutOk);
  EXPECT_EQ(got, want);
  // And the image of what was read is the image read.
  Bytes image = bytes(encode_yorl_cfg(got, kVersion));
  EXPECT_EQ(image, bytes(encode_yorl_cfg(want, kVersion)));
}

// The text fields differ in room for a terminator. ListingName fills 12 to 46 and HeaderName
// follows at once, while Desc_File and Def_Desc have a zero byte after their 35 characters, at 117
// and 160. Gifformat holds 24 characters and a zero at 1024.
TEST(YorlCfg, TextsAtTheirLimits) {
  YorlConfig c;
  c.ListingName = std::string(40, 'L');
  c.Desc_File = std::string(35, 'F');
  c.Def_Desc = std::string(35, 'D');
  c.Gifformat = std::string(30, 'G');
  Bytes b = bytes(encode_yorl_cfg(c, kVersion));
  // 40 characters are cut to 35. The field is then full and has no terminator, so a reader has to
  // stop by length.
  EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 47), std::string(35, 'L'));
  EXPECT_EQ(b[117], 0);  // Desc_File's terminator
  EXPECT_EQ(std::string(b.begin() + 125, b.begin() + 160), std::string(35, 'D'));
  EXPECT_EQ(b[160], 0);
  EXPECT_EQ(std::string(b.begin() + 1000, b.begin() + 1024), std::string(24, 'G'));
  EXPECT_EQ(b[1024], 0);
  YorlConfig back;
  decode_yorl_cfg(b, &back);
  EXPECT_EQ(back.ListingName, std::string(35, 'L'));
  EXPECT_EQ(back.Desc_File, std::string(35, 'F'));
  EXPECT_EQ(back.Def_Desc, std::string(35, 'D'));  // 35 without terminator comes back whole
  EXPECT_EQ(back.Gifformat, std::string(24, 'G'));
  // A file whose Gifformat has no zero byte reads 24 characters.
  std::memset(b.data() + 1000, 'g', 25);
  decode_yorl_cfg(b, &back);
  EXPECT_EQ(back.Gifformat, std::string(24, 'g'));
  // Texts are read the field helpers' way: trailing blanks dropped.
  put(b, 47, "HDR   ");
  decode_yorl_cfg(b, &back);
  EXPECT_EQ(back.HeaderName, "HDR");
}

// Random bytes behind a valid layout word stand for a file with leftovers in it. The fixed seed
// gives the same bytes on each run. After one read and write the gaps between the fields must be
// zero.
TEST(YorlCfg, UnnamedBytesAreZeroInEveryWrittenFile) {
  std::mt19937 rng(9);
  Bytes garbage(kYorlCfgSize);
  for (auto& c : garbage) c = static_cast<uint8_t>(rng());
  garbage[10] = 3, garbage[11] = 0;
  YorlConfig c;
  ASSERT_EQ(decode_yorl_cfg(garbage, &c), kCfgLayoutOk);
  EXPECT_LE(c.ListingName.size(), 35u);
  EXPECT_LE(c.Gifformat.size(), 24u);
  Bytes b = bytes(encode_yorl_cfg(c, kVersion));
  // First and last byte of each gap, both included.
  const std::pair<int, int> zero_ranges[] = {
      {117, 124}, {160, 197}, {206, 211}, {220, 249}, {1025, 1099}};
  for (auto [from, to] : zero_ranges) {
    for (int k = from; k <= to; ++k) EXPECT_EQ(b[k], 0) << "byte " << k;
  }
  // The tables are carried byte for byte.
  EXPECT_TRUE(std::equal(b.begin() + 250, b.begin() + 1000, garbage.begin() + 250));
}

// A LastVideoMode set before decoding survives it, while DirectVideoWrites, still at its initial
// -1, is taken from the file. The order matters: the command line's choice has to be in the
// configuration before the file is read.
TEST(YorlCfg, CommandLineVideoChoiceWins) {
  YorlConfig file = sample();
  file.LastVideoMode = 3;
  file.DirectVideoWrites = 0;
  Bytes b = bytes(encode_yorl_cfg(file, kVersion));
  YorlConfig c;
  c.LastVideoMode = 7;  // "mono" on the command line
  c.Conference = 9;
  decode_yorl_cfg(b, &c);
  EXPECT_EQ(c.LastVideoMode, 7);
  EXPECT_EQ(c.DirectVideoWrites, 0);
  EXPECT_EQ(c.Conference, 258);  // always from the file
  // The kept choice, not the file's 3, goes into the next image.
  EXPECT_EQ(bytes(encode_yorl_cfg(c, kVersion))[212], 7);
}

// The file has 500 bytes for this table. Seven entries of 66 bytes take 462, and the 38 left hold
// entry 7's first 6 bytes and 32 characters of its command. That is why 'h' comes back 32 times
// instead of 50, with mode 7 % 4 = 3.
TEST(YorlCfg, ViewerTableKeepsItsFirst500Bytes) {
  YorlConfig c;
  for (int i = 0; i < kViewerEntries; ++i) {
    c.viewers.set_entry(i, "V" + std::to_string(i), static_cast<int16_t>(i % 4),
                        std::string(50, static_cast<char>('a' + i)));
  }
  YorlConfig back;
  decode_yorl_cfg(bytes(encode_yorl_cfg(c, kVersion)), &back);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(back.viewers.extension(i), "V" + std::to_string(i)) << i;
    EXPECT_EQ(back.viewers.mode(i), i % 4) << i;
    EXPECT_EQ(back.viewers.command(i), std::string(50, static_cast<char>('a' + i))) << i;
  }
  EXPECT_EQ(back.viewers.extension(7), "V7");
  EXPECT_EQ(back.viewers.mode(7), 3);
  EXPECT_EQ(back.viewers.command(7), std::string(32, 'h'));
  for (int i = 8; i < 10; ++i) {
    EXPECT_EQ(back.viewers.extension(i), "") << i;
    EXPECT_EQ(back.viewers.command(i), "") << i;
  }
  EXPECT_EQ(back.viewers.extension(10), "");
  // A negative index answers 0.
  EXPECT_EQ(back.viewers.mode(-1), 0);
}

// The Linux table a new configuration starts with: five Debian programs,
// as they are stored.
TEST(YorlCfg, InitialDizTableNamesDebiansDearchivers) {
  Bytes want(kYorlCfgSize, 0);
  const struct {
    const char* ext;
    const char* command;
  } rows[] = {{"ZIP", "unzip -o -C -j -qq"},
              {"ARJ", "arj e -y"},
              {"LZH", "lhasa eifq"},
              {"7Z", "7z e -y -ssc-"},
              {"RAR", "unrar-free -x -f --extract-no-paths"}};
  for (int i = 0; i < 5; ++i) {
    put(want, 250 + 50 * i, rows[i].ext);
    put(want, 255 + 50 * i, rows[i].command);
  }
  // Comparing the raw 250 bytes, not just the texts, also shows that nothing is left behind the
  // terminators.
  const Bytes got = bytes(encode_yorl_cfg(YorlConfig(), kVersion));
  EXPECT_EQ(Bytes(got.begin() + 250, got.begin() + 500),
            Bytes(want.begin() + 250, want.begin() + 500));
  for (int i = 5; i < kDizEntries; ++i) EXPECT_EQ(YorlConfig().diz.extension(i), "") << i;
}

// Five entries of 50 bytes fill 250 to 499, where the viewer table begins. Later entries exist in
// memory only and come back empty.
TEST(YorlCfg, DizTableKeepsItsFirstFiveEntries) {
  YorlConfig c;
  for (int i = 0; i < kDizEntries; ++i) c.diz.set_entry(i, "E" + std::to_string(i), "CMD");
  // set_entry cuts at once, before any encoding: the extension to 3 characters and the command to
  // 44. From +5 the command ends at +48, which leaves the entry's last byte for a zero.
  c.diz.set_entry(3, "TOOLONG", std::string(50, 'c'));
  EXPECT_EQ(c.diz.extension(3), "TOO");
  EXPECT_EQ(c.diz.command(3), std::string(44, 'c'));
  YorlConfig back;
  decode_yorl_cfg(bytes(encode_yorl_cfg(c, kVersion)), &back);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(back.diz.extension(i), c.diz.extension(i)) << i;
    EXPECT_EQ(back.diz.command(i), c.diz.command(i)) << i;
  }
  for (int i = 5; i < kDizEntries; ++i) EXPECT_EQ(back.diz.extension(i), "") << i;
}

// A part of the file is taken over only when it is there as a whole; otherwise the initial values
// stay.
TEST(YorlCfg, ShortFilesKeepWhatTheyDoNotHold) {
  Bytes full = bytes(encode_yorl_cfg(sample(), kVersion));
  struct Case {
    size_t size;
    bool names, words, diz, viewers, gif;
  };
  // Each limit is tried from both sides. 215 bytes end inside the words and 220 hold them all; 499
  // is one short of the DIZ table and 999 one short of the viewers; 1024 lacks Gifformat's last
  // byte, so the format is not read.
  const Case cases[] = {
      {12, false, false, false, false, false}, {100, true, false, false, false, false},
      {215, true, false, false, false, false}, {220, true, true, false, false, false},
      {499, true, true, false, false, false},  {500, true, true, true, false, false},
      {999, true, true, true, false, false},   {1024, true, true, true, true, false},
      {1025, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    YorlConfig got;
    ASSERT_EQ(decode_yorl_cfg(Bytes(full.begin(), full.begin() + c.size), &got), kCfgLayoutOk)
        << c.size;
    YorlConfig initial;
    const YorlConfig want = sample();
    EXPECT_EQ(got.ListingName, c.names ? want.ListingName : initial.ListingName) << c.size;
    EXPECT_EQ(got.AreaAutoNumber, c.words ? want.AreaAutoNumber : initial.AreaAutoNumber) << c.size;
    EXPECT_EQ(got.diz, c.diz ? want.diz : initial.diz) << c.size;
    EXPECT_EQ(got.viewers, c.viewers ? want.viewers : initial.viewers) << c.size;
    EXPECT_EQ(got.Gifformat, c.gif ? want.Gifformat : initial.Gifformat) << c.size;
  }
  // Bytes past 1100 are not read.
  Bytes longer = full;
  longer.resize(1500, 'x');
  YorlConfig got;
  EXPECT_EQ(decode_yorl_cfg(longer, &got), kCfgLayoutOk);
  EXPECT_EQ(got, sample());
}

TEST(YorlCfg, InitialAndFirstRunValues) {
  YorlConfig c;
  EXPECT_EQ(c.AllUpper, 1);
  EXPECT_EQ(c.LastVideoMode, -1);
  EXPECT_EQ(c.DirectVideoWrites, -1);
  EXPECT_EQ(c.viewers.extension(0), "");
  // Moved away from the first-run values, so that the checks below can see each of them being set
  // back.
  c.AllUpper = 0;
  c.FileProcessingMode = 2;
  c.ListFilenameFormat = 1;
  apply_first_run_defaults(&c);
  EXPECT_EQ(c.Gifformat, "{W}x{H}x{C} - {D}");
  EXPECT_EQ(c.AllUpper, 1);
  EXPECT_EQ(c.FileProcessingMode, 0);
  EXPECT_EQ(c.ListFilenameFormat, 0);
  EXPECT_EQ(c.viewers.extension(0), "GIF");
  EXPECT_EQ(c.viewers.mode(0), 3);
  EXPECT_EQ(c.viewers.command(0), "VPIC {}");
}

TEST(YorlCfg, OldLayoutLines) {
  // Joined before comparing, so the test fixes the text and its line breaks but not how the text
  // is divided among the array's elements.
  std::string all;
  for (const char* l : kOldConfigLines) all += l;
  EXPECT_EQ(all,
            "The configuration file is from an old version of YORL\n"
            "Either erase the YORL.CFG file and allow YORL to\n"
            "re-initialize itself, or convert the old version\n"
            "to a new version using the utilities provided.\n\n"
            "(See the User's Manual for more information on\n"
            "YORL's utility programs)\n\n");
}

}  // namespace
}  // namespace yorl
