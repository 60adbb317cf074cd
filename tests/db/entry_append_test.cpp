// The entry written into another area's database: the exact bytes appended
// to a missing database and to one whose entry of the same name is
// replaced, what find reports of that entry, and a trailing piece of a line
// dropped.
#include "db/entry_append.h"

#include <gtest/gtest.h>

#include "db/db_fixture.h"

namespace yorl::test {
namespace {

using EntryAppendTest = DbTest;

constexpr unsigned kD1 = dos_date(1994, 3, 15);
constexpr unsigned kD2 = dos_date(1995, 7, 1);

TEST_F(EntryAppendTest, AppendsOrReplacesUnderTheNextSequenceNumber) {
  add_area("Utilities", "C:\\A");
  add_area("Texts", "C:\\B");
  const int i = add_entry(s, 0, "UNO", "ZIP", 100, kD1, "Uno, the first");
  const std::string uno9 = hdr_line(9, "UNO", "ZIP", 100, kD1) + desc_line(9, 0, "Uno, the first");

  // A missing database: the entry alone, sequence number 0.
  {
    EntryAppend db(s);
    ASSERT_TRUE(db.open(0, 1));
    EXPECT_FALSE(db.find("UNO", "ZIP", nullptr));
    ASSERT_TRUE(db.commit(static_cast<int16_t>(i), false));
  }
  EXPECT_EQ(board_.read(db_rel(1)),
            hdr_line(0, "UNO", "ZIP", 100, kD1) + desc_line(0, 0, "Uno, the first"));

  // UNO.ZIP listed with two description lines, then OLD.TXT and a piece of
  // a line: the listed one is found, left as skipped lines by a replace, the
  // piece dropped.
  const std::string listed = file_entry(7, "UNO", "ZIP", 42, kD2, "Old uno\nsecond, line\nthird");
  const std::string old = file_entry(8, "OLD", "TXT", 5, kD1, "Old one");
  ASSERT_TRUE(board_.write(db_rel(1), listed + old + "PIECE"));
  {
    EntryAppend db(s);
    ASSERT_TRUE(db.open(0, 1));
    ListedEntry seen;
    ASSERT_TRUE(db.find("UNO", "ZIP", &seen));
    EXPECT_EQ(seen.size, 42u);
    EXPECT_EQ(seen.date, kD2);
    EXPECT_EQ(seen.desc[0], "Old uno");
    EXPECT_EQ(seen.desc[1], "second, line");
    EXPECT_FALSE(db.find("UNO", "ZI", nullptr));
    ASSERT_TRUE(db.commit(static_cast<int16_t>(i), true));
  }
  std::string skipped = listed;
  for (size_t k = 0; k < skipped.size(); k += 50) skipped[k] = 4;
  EXPECT_EQ(board_.read(db_rel(1)), skipped + old + uno9);

  // Without replace the listed entry stays as it is.
  ASSERT_TRUE(board_.write(db_rel(1), listed + old));
  {
    EntryAppend db(s);
    ASSERT_TRUE(db.open(0, 1));
    ASSERT_TRUE(db.find("UNO", "ZIP", nullptr));
    ASSERT_TRUE(db.commit(static_cast<int16_t>(i), false));
  }
  EXPECT_EQ(board_.read(db_rel(1)), listed + old + uno9);
}

}  // namespace
}  // namespace yorl::test
