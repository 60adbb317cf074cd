// AREAINFO.DAT: exact bytes, round trip, the missing-file defaults and the
// rules for files shorter than the current layout.
#include "core/areainfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace yorl {
namespace {

using Bytes = std::vector<uint8_t>;

void put(Bytes& b, size_t off, const std::string& s) {
  std::memcpy(b.data() + off, s.data(), s.size());
}

// encode_areainfo gives a fixed-size array. A vector can be cut short, patched and compared with
// the expected image.
template <size_t N>
Bytes bytes(const std::array<uint8_t, N>& a) {
  return Bytes(a.begin(), a.end());
}

// The packed DOS date: years since 1980 from bit 9, the month from bit 5 and the day below it. The
// value is 0x5D93, whose two bytes differ, so a swapped byte order would show.
constexpr uint16_t kToday = (46 << 9) | (12 << 5) | 19;  // 19 December 2026

// Fills the first and last download path slots and gives some texts more than their field takes,
// so that slot sizes, cuts and negative numbers all show in the image. Tests that look for
// leftovers rely on the slots left empty here, such as path 3 and keyword 7.
AreaInfo sample() {
  AreaInfo a;
  a.set_dlpath(0, "C:\\CDROM\\ONE");
  a.set_dlpath(9, std::string(35, 'p'));  // 29 characters kept
  a.ConfHeaderName = "C:\\PCB\\HDR.TXT";
  a.ConfListingName = "C:\\PCB\\LIST.TXT";
  a.ConfDirHeader = "C:\\PCB\\DIRHDR";
  a.set_dirinfo(0, 3, 2, "");
  a.set_dirinfo(1, -5, 1, "Hello World");  // text kept to |width| = 5
  a.set_dirinfo(2, 20, 4, "");
  a.listmin = 2;
  a.listmax = -3;
  a.set_keyword(0, "ADULT");
  a.set_keyword(4, std::string(30, 'k'));  // 20 characters kept
  a.LastScanDate = 0x1234;
  a.LastAccessDate = kToday;
  a.set_diz_path("C:\\PCB\\DIZ");
  return a;
}

// Pins the layout: ten path slots of 30 bytes, two descriptions of 100, three file names, ten
// directory format records of 50 from 600, the listing range at 1100, keyword slots of 25 bytes
// from 1104, two dates and the DIZ path at 1358.
TEST(AreaInfo, ExactBytes) {
  Bytes want(kAreaInfoSize, 0);
  put(want, 0, "C:\\CDROM\\ONE");
  put(want, 270, std::string(29, 'p'));
  // Descriptions are padded with blanks, not zeros: 31 characters and 69 blanks fill the 100
  // bytes.
  put(want, 300, "Files in the Public Upload Area" + std::string(69, ' '));
  // An empty description is saved as 100 blanks. Its first byte is therefore not zero, and on
  // reading it counts as present but empty.
  put(want, 400, std::string(100, ' '));
  put(want, 500, "C:\\PCB\\HDR.TXT");
  put(want, 535, "C:\\PCB\\LIST.TXT");
  put(want, 570, "C:\\PCB\\DIRHDR");
  want[600] = 3, want[601] = 2;
  // The width is one signed byte, so -5 is stored as 0xFB, followed by the type and then the text
  // from byte 652.
  want[650] = static_cast<uint8_t>(-5), want[651] = 1;
  put(want, 652, "Hello");
  want[700] = 20, want[701] = 4;
  // Both limits are signed 16-bit numbers, low byte first: -3 is 0xFFFD and becomes FD FF.
  want[1100] = 2, want[1102] = 0xFD, want[1103] = 0xFF;
  put(want, 1104, "ADULT");
  // Keyword 4 starts 4 * 25 = 100 bytes into the table. 20 characters are kept, and the rest of
  // the slot is zero.
  put(want, 1104 + 100, std::string(20, 'k'));
  want[1354] = 0x34, want[1355] = 0x12;
  want[1356] = kToday & 0xFF, want[1357] = kToday >> 8;
  put(want, 1358, "C:\\PCB\\DIZ");
  EXPECT_EQ(bytes(encode_areainfo(sample(), "Files in the Public Upload Area", "")), want);
}

// A record of type 1 keeps its text up to the size of its width, whatever the sign. With any other
// type tried here the 48 text bytes are saved as zeros.
TEST(AreaInfo, DirFormatRecordsAreNormalisedWhenSaved) {
  struct Case {
    int8_t width;
    uint8_t type;
    std::string text;
    std::string saved;
  };
  const std::string t47(47, 't');
  // The edges are a width of 0, which leaves no text, 46 against 47 characters, which cuts one,
  // and -128, whose size of 128 does not fit in an int8_t and so has to be worked out in a wider
  // type.
  const Case cases[] = {
      {5, 1, "Hello World", "Hello"},
      {-5, 1, "Hello World", "Hello"},
      {0, 1, "Hello", ""},
      {70, 1, t47, t47},
      {47, 1, t47, t47},
      {46, 1, t47, t47.substr(0, 46)},
      {10, 0, "junk", ""},
      {10, 3, "junk", ""},
      {-128, 1, "abc", "abc"},
      {10, 200, "junk", ""},
  };
  for (const Case& c : cases) {
    AreaInfo a;
    uint8_t* r = a.dirinfo.data();
    r[0] = static_cast<uint8_t>(c.width);
    r[1] = c.type;
    std::memset(r + 2, 'Z', 48);  // leftovers past the terminator too
    std::memcpy(r + 2, c.text.data(), c.text.size());
    // Ends the text in front of the 'Z' leftovers, so that a saved text running past its
    // terminator would show.
    if (c.text.size() < 48) r[2 + c.text.size()] = 0;
    const auto before = a.dirinfo;
    Bytes img = bytes(encode_areainfo(a, "", ""));
    // Reads from the record's text to the next zero byte, which may lie beyond the record; substr
    // below brings it back to the 48 bytes that belong to it.
    std::string saved(reinterpret_cast<const char*>(img.data() + 602));
    EXPECT_EQ(saved.substr(0, 48), c.saved) << int(c.width) << "/" << int(c.type) << " " << c.text;
    if (c.type != 1) {
      for (int k = 602; k < 650; ++k) EXPECT_EQ(img[k], 0) << "type " << int(c.type) << " " << k;
    }
    // Memory is left as it was by encoding; normalise_dirinfo applies it.
    EXPECT_EQ(a.dirinfo, before);
    normalise_dirinfo(&a);
    // Normalising in memory must give the same 50 bytes as saving does. That also checks the bytes
    // behind the text, which the comparison of texts above does not see.
    EXPECT_EQ(Bytes(a.dirinfo.begin(), a.dirinfo.begin() + 50),
              Bytes(img.begin() + 600, img.begin() + 650));
  }
}

TEST(AreaInfo, RoundTrip) {
  AreaInfo want = sample();
  // Saving cuts the directory texts, so what is read back equals the normalised state and not
  // necessarily the one sample() builds.
  normalise_dirinfo(&want);
  AreaInfo got;
  AreaInfoUploads up;
  EXPECT_EQ(
      decode_areainfo(encode_areainfo(want, "Public desc   ", "Private desc"), kToday, &got, &up),
      0);
  EXPECT_EQ(got, want);
  ASSERT_TRUE(up.pub_desc.has_value());
  ASSERT_TRUE(up.priv_desc.has_value());
  EXPECT_EQ(*up.pub_desc, "Public desc");  // padding blanks trimmed
  EXPECT_EQ(*up.priv_desc, "Private desc");
  // The descriptions lose their padding on reading and get it back on saving, so a second save
  // gives the same bytes as the first.
  EXPECT_EQ(bytes(encode_areainfo(got, "Public desc", "Private desc")),
            bytes(encode_areainfo(want, "Public desc", "Private desc")));
  EXPECT_EQ(got.dlpath(0), "C:\\CDROM\\ONE");
  EXPECT_EQ(got.dlpath(9), std::string(29, 'p'));
  // Slots run from 0 to 9; one past the end gives an empty text instead of the bytes behind the
  // table.
  EXPECT_EQ(got.dlpath(10), "");
  EXPECT_EQ(got.keyword_text(4), std::string(20, 'k'));
  EXPECT_EQ(got.dir_width(1), -5);
  EXPECT_EQ(got.dir_type(1), 1);
  EXPECT_EQ(got.dir_text(1), "Hello");
  EXPECT_EQ(got.diz_path(), "C:\\PCB\\DIZ");
}

TEST(AreaInfo, UploadDescriptions) {
  struct Case {
    std::string name;
    std::string pub;
    bool present;
    std::string text;
  };
  const Case cases[] = {
      {"text", "Fresh files", true, "Fresh files"},
      {"all blanks is present but empty", "", true, ""},
      {"100 characters", std::string(100, 'd'), true, std::string(100, 'd')},
      {"longer is cut", std::string(120, 'e'), true, std::string(100, 'e')},
      {"leading blank kept", "  two", true, "  two"},
  };
  for (const Case& c : cases) {
    AreaInfo a;
    AreaInfoUploads up;
    // Using a on both sides is fine: the image is complete before decoding starts to write into
    // it.
    decode_areainfo(encode_areainfo(a, c.pub, "x"), kToday, &a, &up);
    ASSERT_EQ(up.pub_desc.has_value(), c.present) << c.name;
    EXPECT_EQ(*up.pub_desc, c.text) << c.name;
  }
  // A first byte of zero means no saved description.
  Bytes img = bytes(encode_areainfo(AreaInfo(), "Saved", "Saved"));
  // Clears the public marker alone. The private description has its own at 400, so one can be
  // absent while the other is present.
  img[300] = 0;
  AreaInfo a;
  AreaInfoUploads up;
  decode_areainfo(img, kToday, &a, &up);
  EXPECT_FALSE(up.pub_desc.has_value());
  EXPECT_EQ(up.priv_desc.value_or("?"), "Saved");
}

// State left by the conference loaded before.
AreaInfo previous() {
  // Record 5 is zero in sample(), so its text can only come from the earlier state and shows
  // whether a later load clears it.
  AreaInfo a = sample();
  a.set_dirinfo(5, 9, 1, "Leftover");
  return a;
}

// A conference without the file must not inherit the settings of the one loaded before. Texts and
// directory records are emptied, and the listing range goes to its defaults, 1 and 500.
TEST(AreaInfo, MissingFile) {
  AreaInfo a = previous();
  areainfo_missing(&a);
  for (int s = 0; s < kDlPathSlots; ++s) EXPECT_EQ(a.dlpath(s), "") << s;
  for (int s = 0; s < kKeywordSlots; ++s) EXPECT_EQ(a.keyword_text(s), "") << s;
  for (int i = 0; i < kDirInfoRecords; ++i) {
    EXPECT_EQ(a.dir_width(i), 0) << i;
    EXPECT_EQ(a.dir_type(i), 0) << i;
    EXPECT_EQ(a.dir_text(i), "") << i;
  }
  EXPECT_EQ(a.listmin, 1);
  EXPECT_EQ(a.listmax, 500);
  // The file names were the conference before's: a listing written with
  // them would replace its listing.
  EXPECT_EQ(a.ConfHeaderName, "");
  EXPECT_EQ(a.ConfListingName, "");
  EXPECT_EQ(a.ConfDirHeader, "");
  EXPECT_EQ(a.diz_path(), "");
  // diz_path() gives the text, so the buffer is also checked byte by byte for anything left behind
  // a leading zero.
  for (uint8_t b : a.DizPath) EXPECT_EQ(b, 0);
  // The dates keep the values of the conference before.
  EXPECT_EQ(a.LastScanDate, 0x1234);
}

// Numbers, file names, descriptions and directory records are taken when the file holds all of
// their bytes. Paths, keywords and the DIZ path are read as far as the file goes. What is not
// reached gets its default, except the DIZ path, which keeps its earlier text.
TEST(AreaInfo, ShortFiles) {
  AreaInfo full_state = sample();
  normalise_dirinfo(&full_state);
  Bytes full = bytes(encode_areainfo(full_state, "PUB", "PRIV"));
  struct Case {
    size_t size;
    bool path0, path9, uploads, header, listing, dirheader;
    int dir_records;  // whole records read
    bool range, keyword0, keyword4, dates;
    std::string diz;  // expected DizPath text
  };
  const std::string prev_diz = "D:\\PREV\\DIZ";
  // Sizes sit on or just below the field ends. 299 bytes still hold the 29 letters of path 9,
  // which starts at 270. 499 miss the second description by one byte, so neither counts. 699 hold
  // one whole directory record, as the second ends at 700. 1357 miss the dates by one byte.
  const Case cases[] = {
      {0, false, false, false, false, false, false, 0, false, false, false, false, prev_diz},
      {20, true, false, false, false, false, false, 0, false, false, false, false, prev_diz},
      {299, true, true, false, false, false, false, 0, false, false, false, false, prev_diz},
      {499, true, true, false, false, false, false, 0, false, false, false, false, prev_diz},
      {534, true, true, true, false, false, false, 0, false, false, false, false, prev_diz},
      {535, true, true, true, true, false, false, 0, false, false, false, false, prev_diz},
      {600, true, true, true, true, true, true, 0, false, false, false, false, prev_diz},
      {699, true, true, true, true, true, true, 1, false, false, false, false, prev_diz},
      {1100, true, true, true, true, true, true, 10, false, false, false, false, prev_diz},
      {1103, true, true, true, true, true, true, 10, false, false, false, false, prev_diz},
      {1110, true, true, true, true, true, true, 10, true, true, false, false, prev_diz},
      {1354, true, true, true, true, true, true, 10, true, true, true, false, prev_diz},
      {1357, true, true, true, true, true, true, 10, true, true, true, false, prev_diz},
      {1361, true, true, true, true, true, true, 10, true, true, true, true, "C:\\"},
      {1418, true, true, true, true, true, true, 10, true, true, true, true, "C:\\PCB\\DIZ"},
      {1500, true, true, true, true, true, true, 10, true, true, true, true, "C:\\PCB\\DIZ"},
  };
  for (const Case& c : cases) {
    Bytes img(full.begin(), full.begin() + std::min(c.size, full.size()));
    // Matters for the 1500-byte case, which gets 82 bytes of 'x' behind the last field; they must
    // be ignored.
    img.resize(c.size, 'x');
    // Starts from another conference's state, with values also in slots the file leaves empty, so
    // that anything not reset shows up.
    AreaInfo a = previous();
    a.set_dlpath(3, "D:\\PREV");
    a.set_keyword(7, "PREVKEY");
    a.set_diz_path(prev_diz);
    AreaInfoUploads up;
    EXPECT_EQ(decode_areainfo(img, kToday, &a, &up), 0) << c.size;
    std::string at = " at " + std::to_string(c.size) + " bytes";
    EXPECT_EQ(a.dlpath(0), c.path0 ? "C:\\CDROM\\ONE" : "") << at;
    EXPECT_EQ(a.dlpath(9), c.path9 ? std::string(29, 'p') : "") << at;
    EXPECT_EQ(a.dlpath(3), "") << at;  // never the previous conference's
    EXPECT_EQ(up.pub_desc.has_value(), c.uploads) << at;
    EXPECT_EQ(up.priv_desc.has_value(), c.uploads) << at;
    EXPECT_EQ(a.ConfHeaderName, c.header ? "C:\\PCB\\HDR.TXT" : "") << at;
    EXPECT_EQ(a.ConfListingName, c.listing ? "C:\\PCB\\LIST.TXT" : "") << at;
    EXPECT_EQ(a.ConfDirHeader, c.dirheader ? "C:\\PCB\\DIRHDR" : "") << at;
    for (int i = 0; i < kDirInfoRecords; ++i) {
      const uint8_t* got = a.dirinfo.data() + i * kDirInfoSize;
      if (i < c.dir_records) {
        EXPECT_EQ(Bytes(got, got + 50),
                  Bytes(full.begin() + 600 + i * 50, full.begin() + 650 + i * 50))
            << at << " record " << i;
      } else {
        // A record that is cut off counts as absent: at 699 bytes, 49 of the second record's 50
        // bytes are there and it still reads as zeros.
        EXPECT_EQ(Bytes(got, got + 50), Bytes(50, 0)) << at << " record " << i;
      }
    }
    EXPECT_EQ(a.listmin, c.range ? 2 : 1) << at;
    EXPECT_EQ(a.listmax, c.range ? -3 : 500) << at;
    EXPECT_EQ(a.keyword_text(0), c.keyword0 ? "ADULT" : "") << at;
    EXPECT_EQ(a.keyword_text(4), c.keyword4 ? std::string(20, 'k') : "") << at;
    EXPECT_EQ(a.keyword_text(7), "") << at;
    // Without both dates the scan date becomes today and the access date 0. Each differs from the
    // earlier state, so a date merely left alone would fail.
    EXPECT_EQ(a.LastScanDate, c.dates ? 0x1234 : kToday) << at;
    EXPECT_EQ(a.LastAccessDate, c.dates ? kToday : 0) << at;
    EXPECT_EQ(a.diz_path(), c.diz) << at;
  }
}

TEST(AreaInfo, KeywordsReadAsFarAsTheFileGoes) {
  Bytes full = bytes(encode_areainfo(sample(), "", ""));
  Bytes img(full.begin(), full.begin() + 1104 + 3);  // "ADU"
  AreaInfo a;
  // Callers that do not need the upload descriptions may pass a null pointer for them.
  decode_areainfo(img, kToday, &a, nullptr);
  EXPECT_EQ(a.keyword_text(0), "ADU");
}

TEST(AreaInfo, GarbageGivesBoundedTexts) {
  std::mt19937 rng(13);
  for (int round = 0; round < 40; ++round) {
    // Sizes from 0 to 1599 cover files cut off at any point as well as files longer than the 1418
    // bytes of the layout.
    Bytes b(rng() % 1600);
    for (auto& c : b) c = static_cast<uint8_t>(rng() | 1);  // no zero bytes
    AreaInfo a;
    AreaInfoUploads up;
    EXPECT_EQ(decode_areainfo(b, kToday, &a, &up), 0);
    EXPECT_LE(a.ConfHeaderName.size(), 35u);
    EXPECT_LE(a.ConfDirHeader.size(), 30u);
    for (int s = 0; s < kDlPathSlots; ++s) EXPECT_LE(a.dlpath(s).size(), 30u);
    for (int i = 0; i < kDirInfoRecords; ++i) EXPECT_LE(a.dir_text(i).size(), 48u);
    EXPECT_LE(a.diz_path().size(), 60u);
    if (up.pub_desc) {
      EXPECT_LE(up.pub_desc->size(), 100u);
    }
    // No result is checked here: encoding just has to cope with whatever widths, types and texts
    // the random bytes produced.
    encode_areainfo(a, up.pub_desc.value_or(""), up.priv_desc.value_or(""));
  }
}

}  // namespace
}  // namespace yorl
