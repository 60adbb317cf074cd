// CONFINFO.DAT: exact bytes, round trip, and the reading rules for missing,
// short and odd files.
#include "core/confinfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace yorl {
namespace {

using Bytes = std::vector<uint8_t>;

// Sets only the two fields that CONFINFO.DAT stores; the rest of the record keeps its defaults.
conflist conf(const std::string& index, uint8_t flag) {
  conflist c;
  c.index_name = index;
  c.use_indexing = flag;
  return c;
}

// A record as written: name zero-padded to 50, flag, zero.
Bytes record(const std::string& name, uint8_t flag, size_t length = 52) {
  Bytes r(length, 0);
  // Copies no more than the record holds. The flag belongs at byte 50, so records of 50 bytes or
  // fewer have no room for one.
  std::memcpy(r.data(), name.data(), std::min(name.size(), length));
  if (length > 50) r[50] = flag;
  return r;
}

// The file starts with the record length, low byte first: 3000 is B8 0B. It is passed separately
// from the records, so a test can state a length that does not match them.
Bytes image(uint16_t r, const std::vector<Bytes>& records) {
  Bytes b = {static_cast<uint8_t>(r & 0xFF), static_cast<uint8_t>(r >> 8)};
  for (const Bytes& rec : records) b.insert(b.end(), rec.begin(), rec.end());
  return b;
}

TEST(ConfInfo, ExactBytes) {
  std::vector<conflist> confs = {conf("C:\\IDX\\MAIN.IDX   ", 1), conf("", 0),
                                 conf(std::string(60, 'n'), 3)};
  // Encoding changes all but the second record: trailing blanks go, 60 characters are cut to 50,
  // and flag 3 becomes 1.
  Bytes want =
      image(52, {record("C:\\IDX\\MAIN.IDX", 1), record("", 0), record(std::string(50, 'n'), 1)});
  EXPECT_EQ(encode_confinfo(confs), want);
  // With no conferences the two-byte record length is still written.
  EXPECT_EQ(encode_confinfo({}), Bytes({52, 0}));
}

TEST(ConfInfo, RoundTrip) {
  // The byte 0xAE must come through unchanged. The literal is split because the C that follows
  // would otherwise be taken as another hex digit.
  std::vector<conflist> confs = {conf("MAIN.IDX", 1), conf("", 0),
                                 conf("\xAE"
                                      "CP437",
                                      1)};
  std::vector<conflist> back(3);
  EXPECT_EQ(apply_confinfo(encode_confinfo(confs), back), 3);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back[i].index_name, confs[i].index_name) << i;
    EXPECT_EQ(back[i].use_indexing, confs[i].use_indexing) << i;
  }
}

TEST(ConfInfo, FlagIsReducedWhenWritten) {
  std::vector<conflist> confs(1);
  apply_confinfo(image(52, {record("X", 3)}), confs);
  EXPECT_EQ(confs[0].use_indexing, 3);  // read as it stands
  // Skips the two-byte header, then the 50-byte name of record 0, to reach its flag.
  EXPECT_EQ(encode_confinfo(confs)[2 + 50], 1);
  reduce_indexing_flags(confs);
  EXPECT_EQ(confs[0].use_indexing, 1);
  // Only the lowest bit counts: 3 gives 1, but 2 gives 0, so a nonzero flag does not simply become
  // 1.
  confs[0].use_indexing = 2;
  reduce_indexing_flags(confs);
  EXPECT_EQ(confs[0].use_indexing, 0);
}

TEST(ConfInfo, ReadingRules) {
  struct Case {
    std::string name;
    Bytes file;
    int confs;
    // Expected return value: the number of records read in full, which can be lower than the
    // number of conferences filled.
    int whole;
    std::vector<std::string> names;
    std::vector<uint8_t> flags;
  };
  Bytes partial = image(52, {record("ONE", 1), record("TWO", 1)});
  partial.resize(2 + 52 + 10);  // 10 bytes of the second record
  Bytes partial_name = record("TWO-PARTIAL", 0);
  // Conferences beyond the data repeat what the last read left: the third one gets "TWO" and 0
  // again. With no usable record at all, names are empty and flags 0. Longer records only widen
  // the step; name and flag keep their offsets.
  const Case cases[] = {
      {"missing file", {}, 2, 0, {"", ""}, {0, 0}},
      {"one byte", {52}, 2, 0, {"", ""}, {0, 0}},
      {"length zero", image(0, {record("A", 1)}), 1, 0, {""}, {0}},
      {"two records, three conferences",
       image(52, {record("ONE", 1), record("TWO", 0)}),
       3,
       2,
       {"ONE", "TWO", "TWO"},
       {1, 0, 0}},
      // The second conference reads 10 new bytes over the first record's.
      {"partial record", partial, 2, 1, {"ONE", "TWO"}, {1, 1}},
      {"longer records",
       image(80, {record("L1", 1, 80), record("L2", 0, 80)}),
       2,
       2,
       {"L1", "L2"},
       {1, 0}},
      {"very long records", image(3000, {record("BIG", 1, 3000)}), 1, 1, {"BIG"}, {1}},
      // Records of 20 bytes: the flag byte 50 is never read, so it stays 0.
      {"short records",
       image(20, {record("S1", 0, 20), record("S2", 0, 20)}),
       2,
       2,
       {"S1", "S2"},
       {0, 0}},
      {"name with trailing blanks", image(52, {record("NAME   ", 1)}), 1, 1, {"NAME"}, {1}},
      {"name without terminator",
       image(52, {record(std::string(50, 'z'), 1)}),
       1,
       1,
       {std::string(50, 'z')},
       {1}},
  };
  for (const Case& c : cases) {
    // Starts from values that no row expects, so a conference that was skipped and not overwritten
    // is noticed.
    std::vector<conflist> confs(static_cast<size_t>(c.confs), conf("stale", 7));
    EXPECT_EQ(apply_confinfo(c.file, confs), c.whole) << c.name;
    for (size_t i = 0; i < confs.size(); ++i) {
      EXPECT_EQ(confs[i].index_name, c.names[i]) << c.name << " conference " << i;
      EXPECT_EQ(confs[i].use_indexing, c.flags[i]) << c.name << " conference " << i;
    }
  }
}

TEST(ConfInfo, ThreeConferencesWriteThreeRecords) {
  std::vector<conflist> confs(3);
  apply_confinfo(image(52, {record("ONE", 1), record("TWO", 0)}), confs);
  Bytes out = encode_confinfo(confs);
  EXPECT_EQ(out.size(), 2u + 3 * 52);
  // The third record starts at 2 + 2 * 52 = 106. The repeated "TWO" that reading left in memory is
  // written out as a record of its own.
  EXPECT_EQ(Bytes(out.begin() + 2 + 104, out.end()), record("TWO", 0));
}

TEST(ConfInfo, GarbageGivesBoundedNames) {
  std::mt19937 rng(5);
  for (int round = 0; round < 30; ++round) {
    // The first two random bytes act as the record length, so it is often far larger than the
    // file, which has at most 599 bytes.
    Bytes b(rng() % 600);
    for (auto& c : b) c = static_cast<uint8_t>(rng());
    std::vector<conflist> confs(4);
    int whole = apply_confinfo(b, confs);
    EXPECT_GE(whole, 0);
    // The result is limited by the four conferences, even when a small record length would fit
    // more records into the file.
    EXPECT_LE(whole, 4);
    for (const conflist& c : confs) EXPECT_LE(c.index_name.size(), 50u);
  }
}

}  // namespace
}  // namespace yorl
