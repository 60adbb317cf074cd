// The area record and the AREAS.LST image: exact bytes, accessors, reserved
// bytes, the upload areas and the count rules.
#include "core/area_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/pcboard_dat.h"

namespace yorl {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the characters alone, with no terminator and no bounds check, so off + s.size() must stay
// inside b. The images it writes to are zero-filled beforehand, and that supplies the zero byte
// after each text.
void put(Bytes& b, size_t off, const std::string& s) {
  std::memcpy(b.data() + off, s.data(), s.size());
}

// Takes the whole record, reserved bytes included, so that one comparison also catches a write
// outside the fields a test has set.
Bytes to_bytes(const arealist& r) { return Bytes(r.bytes.begin(), r.bytes.end()); }

arealist named(const std::string& name) {
  arealist r;
  blankarea(&r, {});
  r.set_text(AreaField::kName, name);
  return r;
}

// The two halves differ on purpose: the public directory ends in a backslash and the private one
// does not, and sort codes 2 and 3 lead to different keys and orders.
conflist sample_conf() {
  conflist c;
  c.name = "Main Board";
  c.pub_sort = 2;
  c.pub_dir_file = "C:\\PCB\\UPLOAD.DIR";
  c.pub_upload_dir = "C:\\PCB\\UPLOAD\\";
  c.priv_sort = 3;
  c.priv_dir_file = "C:\\PCB\\PRIVUPLD.DIR";
  c.priv_upload_dir = "C:\\PCB\\PRIVUPLD";
  return c;
}

// Pins the layout. A text field takes its width plus one zero byte, so the 35-wide name fills 0 to
// 35 and the description starts at 36. The three paths start at 106, 137 and 168, and the numbers
// start at 230. Bytes no setter touches must be zero in a fresh record.
TEST(AreaRecord, ExactBytesOfEveryField) {
  arealist r;
  r.set_text(AreaField::kName, "Games  ");  // trailing blanks are not stored
  r.set_text(AreaField::kDescription, "Game files for DOS");
  r.set_text(AreaField::kPath1, "C:\\GAMES");
  r.set_text(AreaField::kPath2, "");
  r.set_text(AreaField::kPath3, "D:\\CDROM\\GAMES");
  r.set_text(AreaField::kDirFile, "C:\\PCB\\DIR01");
  r.set_newest_date(0x1234);
  r.set_num_files(-2);
  // The arguments go key, order, key, order, but the record holds both keys before both orders: 2,
  // 1, 3, 0 is stored as 2, 3, 1, 0 from byte 234.
  r.set_sort(2, 1, 3, 0);
  r.set_total_bytes(0x01020304);
  r.set_update_flag(-1);

  Bytes want(kAreaRecordSize, 0);
  put(want, 0, "Games");
  put(want, 36, "Game files for DOS");
  put(want, 106, "C:\\GAMES");
  put(want, 168, "D:\\CDROM\\GAMES");
  put(want, 199, "C:\\PCB\\DIR01");
  // Numbers are stored low byte first, so 0x1234 becomes 34 12 and the signed count -2 becomes FE
  // FF.
  want[230] = 0x34, want[231] = 0x12;
  want[232] = 0xFE, want[233] = 0xFF;
  want[234] = 2, want[235] = 3, want[236] = 1, want[237] = 0;
  want[238] = 0x04, want[239] = 0x03, want[240] = 0x02, want[241] = 0x01;
  want[248] = 0xFF;
  EXPECT_EQ(to_bytes(r), want);

  EXPECT_EQ(r.name(), "Games");
  EXPECT_EQ(r.description(), "Game files for DOS");
  EXPECT_EQ(r.path(1), "C:\\GAMES");
  EXPECT_EQ(r.path(2), "");
  EXPECT_EQ(r.path(3), "D:\\CDROM\\GAMES");
  // A path number past the third gives an empty text instead of reading on into the directory file
  // name.
  EXPECT_EQ(r.path(4), "");
  EXPECT_EQ(r.dirfile(), "C:\\PCB\\DIR01");
  EXPECT_EQ(r.newest_date(), 0x1234);
  EXPECT_EQ(r.num_files(), -2);
  EXPECT_EQ(r.total_bytes(), 0x01020304);
  EXPECT_EQ(r.sort_key1(), 2);
  EXPECT_EQ(r.sort_order1(), 1);
  EXPECT_EQ(r.sort_key2(), 3);
  EXPECT_EQ(r.sort_order2(), 0);
  EXPECT_EQ(r.update_flag(), -1);
}

TEST(AreaRecord, TotalBytesAreUnsignedAndSumsStopAtTheFieldsEnds) {
  // The bytes of 3,065,924,666: a signed reading made it -1,229,042,630.
  arealist r;
  // Low byte first these make 0xB6BE4C3A. The top bit is set, which is what tells an unsigned
  // reading from a signed one.
  r.bytes[238] = 0x3A, r.bytes[239] = 0x4C, r.bytes[240] = 0xBE, r.bytes[241] = 0xB6;
  EXPECT_EQ(r.total_bytes(), 3065924666u);
  struct Case {
    uint32_t start;
    int64_t delta;
    uint32_t want;
  } cases[] = {
      {100, 50, 150},
      {100, -50, 50},
      {2000000000u, 2000000000, 4000000000u},
      {4000000000u, 1000000000, kTotalBytesFull},  // held at the top, not wrapped
      {kTotalBytesFull, 1, kTotalBytesFull},
      {100, -500, 0},  // held at 0, never negative
      {0, int64_t{5} << 32, kTotalBytesFull},
  };
  // The sum has to be formed in more than 32 bits before it is limited. The last case shows why:
  // the low 32 bits of 5 << 32 are all zero, so a sum cut to 32 bits would give 0 where the field
  // must be full.
  for (const Case& c : cases) {
    r.set_total_bytes(c.start);
    r.add_total_bytes(c.delta);
    EXPECT_EQ(r.total_bytes(), c.want) << c.start << " + " << c.delta;
  }
  // total_bytes_of applies the same upper limit to a 64-bit total: one below the limit passes
  // unchanged, while 5 << 30, which needs more than 32 bits, is held at it.
  EXPECT_EQ(total_bytes_of(0), 0u);
  EXPECT_EQ(total_bytes_of(kTotalBytesFull - 1), kTotalBytesFull - 1);
  EXPECT_EQ(total_bytes_of(uint64_t{5} << 30), kTotalBytesFull);
}

// Storing cuts a text at the field's width and at its first zero byte, and drops trailing blanks.
// Leading and inner blanks stay, and so do bytes above 0x7F.
TEST(AreaRecord, TextFieldsFollowTheFieldRules) {
  struct Case {
    AreaField field;
    std::string text;
    std::string stored;
  };
  // 80 characters are more than the widest field holds, which is the description with 69, so the
  // one text overflows each field in the table.
  const std::string long_text(80, 'x');
  const Case cases[] = {
      {AreaField::kName, "  Lead and  inner  ", "  Lead and  inner"},
      {AreaField::kName, long_text, std::string(35, 'x')},
      {AreaField::kDescription, long_text, std::string(69, 'x')},
      {AreaField::kPath1, long_text, std::string(30, 'x')},
      {AreaField::kPath2, long_text, std::string(30, 'x')},
      {AreaField::kPath3, long_text, std::string(30, 'x')},
      {AreaField::kDirFile, long_text, std::string(30, 'x')},
      {AreaField::kName, std::string("AB\0CD", 5), "AB"},
      {AreaField::kDescription, "\xAE CP437 \xAF", "\xAE CP437 \xAF"},
  };
  for (const Case& c : cases) {
    arealist r;
    // With a nonzero fill, padding has to be written to be seen as zero, and a stray write beside
    // the field changes an 0xEE.
    r.bytes.fill(0xEE);
    r.set_text(c.field, c.text);
    AreaFieldLayout s = area_field_layout(c.field);
    EXPECT_EQ(r.text(c.field), c.stored) << "text: " << c.text;
    // The field is zero-padded and its zero byte after it is written; the
    // neighbours are untouched.
    for (int k = static_cast<int>(c.stored.size()); k <= s.width; ++k) {
      // For "AB" in the name, k runs from 2 to 35; the last value is the terminator's place, one
      // past the 35 usable characters.
      EXPECT_EQ(r.bytes[s.offset + k], 0) << "text: " << c.text << " byte " << k;
    }
    // The name starts at offset 0 and has no byte before it to check.
    if (s.offset > 0) {
      EXPECT_EQ(r.bytes[s.offset - 1], 0xEE) << "text: " << c.text;
    }
    // This is the first byte of the next field: 0 + 35 + 1 = 36 for the name, where the
    // description starts, and 199 + 30 + 1 = 230 for the directory file, where the date starts.
    EXPECT_EQ(r.bytes[s.offset + s.width + 1], 0xEE) << "text: " << c.text;
  }
}

// The optional width limits how much of the field is rewritten. A width of 30 writes bytes 0 to
// 30, text and zeros together, and the name still reads correctly because reading stops at the
// first zero.
TEST(AreaRecord, NarrowStoreLeavesTheRestOfTheField) {
  arealist r;
  r.set_text(AreaField::kName, std::string(35, 'N'));
  r.set_text(AreaField::kName, "Public Uploads", 30);
  EXPECT_EQ(r.name(), "Public Uploads");
  EXPECT_EQ(r.bytes[30], 0);
  for (int k = 31; k < 35; ++k) EXPECT_EQ(r.bytes[k], 'N') << k;
  // A width wider than the field is held to the field.
  r.set_text(AreaField::kPath1, std::string(40, 'p'), 99);
  EXPECT_EQ(r.path(1), std::string(30, 'p'));
  // Path 1 starts at 106, so its terminator is at 136. Byte 137 belongs to path 2 and would hold a
  // 'p' if the width of 99 had been taken as given.
  EXPECT_EQ(r.bytes[136], 0);
  EXPECT_EQ(r.bytes[137], 0);
}

// Padding goes up to the field's usable width, without the terminator: 2 characters and 33 blanks
// make 35, and a full path of 30 gets none.
TEST(AreaRecord, PaddedTextIsAlwaysFullWidth) {
  arealist r;
  r.set_text(AreaField::kName, "AB");
  EXPECT_EQ(r.padded(AreaField::kName), "AB" + std::string(33, ' '));
  r.set_text(AreaField::kPath1, std::string(30, 'q'));
  EXPECT_EQ(r.padded(AreaField::kPath1), std::string(30, 'q'));
}

// A record keeps its raw bytes from decoding to encoding, so whatever lies in reserved places or
// behind a text's terminator comes back as it was. Rebuilding records from their fields would lose
// those bytes.
TEST(AreaRecord, ReservedAndStrayBytesSurviveALoadAndSave) {
  std::mt19937 rng(7);
  Bytes image(3 * kAreaRecordSize);
  for (auto& b : image) b = static_cast<uint8_t>(rng());
  std::vector<arealist> list;
  // Fatal on failure, because list[1] is used below and needs at least two records.
  ASSERT_EQ(decode_area_list(image, &list), 3);
  EXPECT_EQ(encode_area_list(list), image);
  // Changing one field leaves the reserved bytes of the record alone.
  list[1].set_num_files(5);
  Bytes again = encode_area_list(list);
  // 242 to 247 and 249 are the reserved bytes; 35 and 105 are the last bytes of the name and the
  // description, which hold random values here instead of a terminator.
  for (int off : {242, 243, 244, 245, 246, 247, 249, 35, 105}) {
    EXPECT_EQ(again[kAreaRecordSize + off], image[kAreaRecordSize + off]) << off;
  }
}

// Blanking overwrites the whole record, reserved bytes included, then stores the default sort and
// sets the update flag to 1. The defaults come as key, order, key, order, so 3, 1, 0x104, 0 ends
// up as 3, 4, 1, 0 from byte 234.
TEST(AreaRecord, BlankAreaBytes) {
  arealist r;
  r.bytes.fill(0x55);
  SortDefaults d{3, 1, 0x104, 0};  // only the low byte is stored
  EXPECT_EQ(blankarea(&r, d), 0);
  Bytes want(kAreaRecordSize, 0);
  want[234] = 3, want[236] = 1, want[235] = 4, want[237] = 0, want[248] = 1;
  EXPECT_EQ(to_bytes(r), want);
}

// The position in each table is the value stored in a record. Key names are padded to 11
// characters, the length of "Description"; order names are not padded.
TEST(AreaRecord, SortNameTables) {
  EXPECT_STREQ(Sort_Options[0], "Filename   ");
  EXPECT_STREQ(Sort_Options[4], "Description");
  EXPECT_STREQ(Sort_Options[5], "None       ");
  EXPECT_STREQ(Sort_Order[0], "Ascending");
  EXPECT_STREQ(Sort_Order[1], "Descending");
}

// Codes 1 to 4 have settings of their own: 1 and 2 ascending, 3 and 4 the same keys descending.
// The others tried here, negative and large ones included, give key 5, which is "None".
TEST(AreaRecord, UploadSortCodes) {
  struct Case {
    int code;
    UploadSort want;
  };
  const Case cases[] = {
      {0, {5, 0, 5, 0}}, {1, {1, 0, 0, 0}}, {2, {2, 0, 1, 0}},  {3, {1, 1, 0, 1}},
      {4, {2, 1, 1, 1}}, {5, {5, 0, 5, 0}}, {-1, {5, 0, 5, 0}}, {255, {5, 0, 5, 0}},
  };
  for (const Case& c : cases) {
    UploadSort s = upload_sort_settings(c.code);
    EXPECT_EQ(s.key1, c.want.key1) << "code " << c.code;
    EXPECT_EQ(s.order1, c.want.order1) << "code " << c.code;
    EXPECT_EQ(s.key2, c.want.key2) << "code " << c.code;
    EXPECT_EQ(s.order2, c.want.order2) << "code " << c.code;
  }
}

TEST(AreaRecord, UploadAreasAreRebuiltFromTheConference) {
  conflist c = sample_conf();
  SortDefaults d{4, 1, 0, 0};
  arealist pub;
  // The fill stands for an older record's contents. The three numbers set after it must outlive
  // the rebuild, while the fill must vanish from paths 2 and 3, the sort bytes and the update
  // flag.
  pub.bytes.fill(0x41);
  pub.set_newest_date(0x2222);
  pub.set_num_files(12);
  pub.set_total_bytes(9999);
  set_upload_area(&pub, false, c, d);
  EXPECT_EQ(pub.name(), "Public Uploads");
  EXPECT_EQ(pub.description(), "Files in the Public Upload Area");
  EXPECT_EQ(pub.path(1), "C:\\PCB\\UPLOAD");  // trailing backslash removed
  EXPECT_EQ(pub.path(2), "");
  EXPECT_EQ(pub.path(3), "");
  EXPECT_EQ(pub.dirfile(), "C:\\PCB\\UPLOAD.DIR");
  EXPECT_EQ(pub.sort_key1(), 2);
  EXPECT_EQ(pub.sort_order1(), 0);
  EXPECT_EQ(pub.sort_key2(), 1);
  EXPECT_EQ(pub.sort_order2(), 0);
  EXPECT_EQ(pub.update_flag(), 0);
  EXPECT_EQ(pub.newest_date(), 0x2222);  // maintained by the area database
  EXPECT_EQ(pub.num_files(), 12);
  EXPECT_EQ(pub.total_bytes(), 9999);
  // The name is stored 30 wide and the description 40 wide: the rest of
  // those fields keeps what it held.
  EXPECT_EQ(pub.bytes[30], 0);
  EXPECT_EQ(pub.bytes[31], 0x41);
  EXPECT_EQ(pub.bytes[36 + 40], 0);
  EXPECT_EQ(pub.bytes[36 + 41], 0x41);

  arealist priv;
  set_upload_area(&priv, true, c, d);
  EXPECT_EQ(priv.name(), "Private Uploads");
  EXPECT_EQ(priv.description(), "Files in the Private Upload Area");
  EXPECT_EQ(priv.path(1), "C:\\PCB\\PRIVUPLD");
  EXPECT_EQ(priv.dirfile(), "C:\\PCB\\PRIVUPLD.DIR");
  EXPECT_EQ(priv.sort_key1(), 1);  // code 3: extension descending
  EXPECT_EQ(priv.sort_order1(), 1);
  // upload_sort_settings(3) has 0 as its second key, yet the area gets 4, the first value of d.
  // Code 2 above has 1 as its second key, and that is stored unchanged.
  EXPECT_EQ(priv.sort_key2(), 4);  // the default primary key and order
  EXPECT_EQ(priv.sort_order2(), 1);
}

// The order of the two steps shows in the result. Cut first, the text is 29 letters and a
// backslash, and the backslash then goes. Stripping first would find no backslash at the end of
// "EXTRA", and the cut would leave one behind.
TEST(AreaRecord, UploadDirectoryIsCutAt30BeforeTheBackslashGoes) {
  conflist c = sample_conf();
  c.pub_upload_dir = std::string(29, 'D') + "\\EXTRA";  // 30th character a backslash
  arealist r;
  set_upload_area(&r, false, c, {});
  EXPECT_EQ(r.path(1), std::string(29, 'D'));
  c.pub_upload_dir = "C:\\";
  set_upload_area(&r, false, c, {});
  EXPECT_EQ(r.path(1), "C:");
}

// The test is made on the name of the record at count - 2, so at least two records are needed. The
// last record's name does not matter: "x" passes.
TEST(AreaRecord, UploadAreaCheck) {
  struct Case {
    std::vector<std::string> names;
    bool want;
  };
  // The TAIL case has 14 letters and 16 blanks, so the extra text starts at character 30. It still
  // matches because the comparison covers the first 30 characters.
  const Case cases[] = {
      {{}, false},
      {{"Public Uploads"}, false},
      {{"Public Uploads", "Private Uploads"}, true},
      {{"Games", "Public Uploads", "Private Uploads"}, true},
      {{"Games", "public uploads", "Private Uploads"}, false},  // case-sensitive
      {{"Public Uploads   ", "x"}, true},                       // trailing blanks
      {{"Public Uploads2", "x"}, false},
      {{std::string("Public Uploads") + std::string(16, ' ') + "TAIL", "x"}, true},
      {{"Games", "Other"}, false},
  };
  for (const Case& c : cases) {
    std::vector<arealist> list;
    for (const std::string& n : c.names) {
      arealist r;
      // Copies raw bytes because set_text would drop the trailing blanks that some cases are
      // about. The limit of 35 leaves the name's terminator in place.
      std::memcpy(r.bytes.data(), n.data(), std::min<size_t>(n.size(), 35));
      list.push_back(r);
    }
    std::string desc;
    for (const auto& n : c.names) desc += "[" + n + "]";
    EXPECT_EQ(upload_areas_present(list), c.want) << desc;
  }
}

// The count is the image size divided by 250, and the remainder is reported as ignored. A list may
// hold 498 records, or 500 when it ends in the upload areas, which leaves room for the two to be
// appended to a list without them.
TEST(AreaList, CountRules) {
  struct Case {
    size_t bytes;
    bool uploads;  // the image ends in upload areas
    int want;
    size_t ignored;
  };
  const Case cases[] = {
      {0, false, 0, 0},
      {249, false, 0, 249},
      {250, false, 1, 0},
      {2501, false, 10, 1},
      {2501, true, 10, 1},
      {498 * 250, false, 498, 0},
      {499 * 250, false, kAreaListTooLong, 0},
      {499 * 250, true, 499, 0},
      {500 * 250, true, 500, 0},
      {500 * 250 + 17, true, 500, 17},
      {501 * 250, true, kAreaListTooLong, 0},
  };
  for (const Case& c : cases) {
    Bytes image(c.bytes, 0);
    size_t n = c.bytes / kAreaRecordSize;
    // The check on n keeps n - 2 from wrapping around, as n is unsigned.
    if (c.uploads && n >= 2) put(image, (n - 2) * kAreaRecordSize, "Public Uploads");
    std::vector<arealist> list(3);  // replaced
    // A value no case expects, so the test notices if the count of ignored bytes is not written,
    // even where it should be 0 or the list is refused.
    size_t ignored = 99;
    int got = decode_area_list(image, &list, &ignored);
    EXPECT_EQ(got, c.want) << c.bytes << " bytes, uploads " << c.uploads;
    EXPECT_EQ(ignored, c.ignored) << c.bytes << " bytes";
    // A refused image leaves an empty list, not the three records that were there before.
    EXPECT_EQ(list.size(), got < 0 ? 0u : static_cast<size_t>(got)) << c.bytes << " bytes";
  }
}

// The image is the records alone, with no header or trailer: two records make 500 bytes, and the
// second starts at 250.
TEST(AreaList, EncodeIsTheRecordsInOrder) {
  std::vector<arealist> list = {named("One"), named("Two")};
  Bytes image = encode_area_list(list);
  ASSERT_EQ(image.size(), 500u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image.data()), 3), "One");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image.data() + 250), 3), "Two");
  EXPECT_TRUE(encode_area_list({}).empty());
}

TEST(AreaList, PlacingUploadAreas) {
  conflist c = sample_conf();
  SortDefaults d{0, 0, 3, 1};

  // A list that ends in its upload areas keeps its count.
  std::vector<arealist> list = {named("Games"), named("Public Uploads"), named("Private Uploads")};
  // Old paths in a recognised upload area must not survive: path 1 is replaced from the conference
  // and path 2 is emptied.
  list[1].set_text(AreaField::kPath1, "X:\\OLD");
  list[1].set_text(AreaField::kPath2, "X:\\OLD2");
  arealist games = list[0];
  EXPECT_EQ(place_upload_areas(&list, c, d), 3);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], games);
  EXPECT_EQ(list[1].path(1), "C:\\PCB\\UPLOAD");
  EXPECT_EQ(list[1].path(2), "");
  EXPECT_EQ(list[2].name(), "Private Uploads");

  // One record, or another name at count - 2: two blank records appended.
  for (std::vector<arealist> l :
       {std::vector<arealist>{named("Games")}, std::vector<arealist>{named("A"), named("B")},
        std::vector<arealist>{}}) {
    size_t before = l.size();
    // With the records "A" and "B" the name at count - 2 is "A", so both are kept as ordinary
    // areas and the count goes from 2 to 4.
    EXPECT_EQ(place_upload_areas(&l, c, d), static_cast<int>(before + 2));
    EXPECT_EQ(l[before].name(), "Public Uploads");
    EXPECT_EQ(l[before + 1].name(), "Private Uploads");
    EXPECT_EQ(l[before].sort_key1(), 2);
    // A blank record starts with the flag at 1, so the 0 shows that the appended records were also
    // filled in as upload areas.
    EXPECT_EQ(l[before + 1].update_flag(), 0);
  }

  // Appending past 500 is refused and changes nothing.
  std::vector<arealist> full(499, named("Area"));
  // 499 + 2 is 501, one over the limit. The length is checked before anything is appended, so a
  // caller can go on using the list after a refusal.
  EXPECT_EQ(place_upload_areas(&full, c, d), kAreaListTooLong);
  EXPECT_EQ(full.size(), 499u);
}

TEST(AreaList, GarbageDecodesToBoundedFields) {
  std::mt19937 rng(42);
  for (size_t size : {1u, 250u, 777u, 2500u}) {
    Bytes image(size);
    // Without zero bytes no text has a terminator, so the accessors have to stop at the field's
    // width by themselves.
    for (auto& b : image) b = static_cast<uint8_t>(rng() | 0x01);  // no zero bytes at all
    std::vector<arealist> list;
    int n = decode_area_list(image, &list);
    ASSERT_EQ(n, static_cast<int>(size / 250)) << size;
    for (const arealist& r : list) {
      EXPECT_LE(r.name().size(), 35u);
      EXPECT_LE(r.description().size(), 69u);
      EXPECT_LE(r.path(1).size(), 30u);
      EXPECT_LE(r.dirfile().size(), 30u);
      EXPECT_EQ(r.padded(AreaField::kDescription).size(), 69u);
    }
    // Compares whole records only: 777 bytes hold three, and the 27 bytes left over are not
    // written back.
    EXPECT_EQ(encode_area_list(list), Bytes(image.begin(), image.begin() + n * 250)) << size;
  }
}

}  // namespace
}  // namespace yorl
