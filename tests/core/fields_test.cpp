// Tests of the fixed-width field helpers, blank stripping and longcomma.
#include "core/fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace yorl {
namespace {

// Bytes of a buffer as a printable string ("AB.." for A, B and two zeros).
std::string show(const char* p, size_t n) {
  std::string s;
  // A real period would look the same as a zero byte, so the expected texts of tests using this
  // contain none.
  for (size_t i = 0; i < n; ++i) s += p[i] == '\0' ? '.' : p[i];
  return s;
}

// Trailing blanks are dropped, the text is cut at the width, and the rest is filled with zeros up
// to and including index width. "ABC  " at width 5 therefore ends in three zeros: two of padding
// and the terminator.
TEST(Tostruct, StoresPadsCutsAndTerminates) {
  struct Case {
    const char* text;
    int width;
    const char* want;  // width + 1 bytes, '.' for zero
  } cases[] = {
      {"ABC  ", 5, "ABC..."},  {"ABCDEFG", 5, "ABCDE."},
      {"ABCDE", 5, "ABCDE."},  {"  A B ", 5, "  A B."},
      {"", 3, "...."},         {"     ", 3, "...."},
      {"AB\tC", 5, "AB\tC.."},  // only blanks are stripped
      {"X", 1, "X."},          {"", 0, "."},
  };
  for (const Case& c : cases) {
    char buf[16];
    // The filler makes a byte that was never written show up as '#', so missing padding fails as
    // clearly as an overrun.
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(tostruct(buf, c.text, c.width), 0);
    EXPECT_EQ(show(buf, static_cast<size_t>(c.width) + 1), c.want)
        << "tostruct(\"" << c.text << "\", " << c.width << ")";
    EXPECT_EQ(buf[c.width + 1], '#') << "wrote past the terminating byte for \"" << c.text << '"';
  }
}

TEST(Tostruct, LeavesTheCallersTextAlone) {
  char text[] = "AB  ";
  char field[6];
  tostruct(field, text, 5);
  EXPECT_STREQ(text, "AB  ");
}

// Reading stops at the first zero, whatever follows it. With pad 1 the result is filled with
// blanks to the full width; with pad 0 trailing blanks go as well, so "AB  ." gives "AB".
TEST(Fromstruct, PadsOrStrips) {
  struct Case {
    const char* field;  // width bytes, '.' for zero
    int pad;
    const char* want;
  } cases[] =
      {
          {"AB...", 1, "AB   "}, {"AB...", 0, "AB"},    {"ABCDE", 1, "ABCDE"},
          {"ABCDE", 0, "ABCDE"}, {"AB  .", 0, "AB"},    {"AB  .", 1, "AB   "},
          {"A.CD.", 1, "A    "},  // everything from the first zero becomes blanks
          {"A.CD.", 0, "A"},     {".....", 1, "     "}, {".....", 0, ""},
          {" A   ", 0, " A"},
      };
  for (const Case& c : cases) {
    char field[8];
    // The width can come from strlen because zeros are still written as '.' in the table.
    int width = static_cast<int>(std::strlen(c.field));
    for (int i = 0; i < width; ++i) field[i] = c.field[i] == '.' ? '\0' : c.field[i];
    field[width] = 'Z';  // a neighbour that must not be read as part of the field
    char out[16];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(fromstruct(out, field, width, c.pad), 0);
    EXPECT_STREQ(out, c.want) << "field \"" << c.field << "\" pad " << c.pad;
    // The longest result is width characters and a zero at out[width], so a caller's buffer needs
    // width + 1 bytes.
    EXPECT_EQ(out[width + 1], '#') << "wrote past out for \"" << c.field << '"';
  }
}

TEST(Fields, RoundTripThroughARecord) {
  // Fields stored in ascending order: each terminating byte lands on the
  // next field's first byte and is overwritten by it.
  unsigned char record[12];
  std::memset(record, 0xEE, sizeof record);
  tostruct(record + 0, "NAME", 5);
  // Stored before "NAME", this field would lose its first letter to the zero that the other call
  // puts at record[5].
  tostruct(record + 5, "DESCRIPTION", 5);
  char out[6];
  fromstruct(out, record + 0, 5, 0);
  EXPECT_STREQ(out, "NAME");
  fromstruct(out, record + 5, 5, 0);
  EXPECT_STREQ(out, "DESCR");
  EXPECT_EQ(record[10], 0);
  // The second field fills bytes 5 to 9 and its zero is byte 10, so the record needs one spare
  // byte after its last field.
  EXPECT_EQ(record[11], 0xEE);
}

// Mode 1 trims only the end, while mode 0 also removes leading and inner blanks. A tab is no blank
// in either mode, and it shields the text before it from trimming.
TEST(StripBlanks, TrailingOnlyOrAll) {
  struct Case {
    const char* in;
    const char* trailing;
    const char* all;
  } cases[] = {
      {"  a b  ", "  a b", "ab"},
      {"    ", "", ""},
      {"", "", ""},
      {"abc", "abc", "abc"},
      {" C:\\PCB \\ DIR ", " C:\\PCB \\ DIR", "C:\\PCB\\DIR"},
      {"a\t ", "a\t", "a\t"},
  };
  for (const Case& c : cases) {
    char buf[32];
    std::strcpy(buf, c.in);
    EXPECT_STREQ(strip_blanks(buf, 1), c.trailing) << '"' << c.in << '"';
    // Copied again so that the second mode starts from the full text and not from the first call's
    // result.
    std::strcpy(buf, c.in);
    EXPECT_STREQ(strip_blanks(buf, 0), c.all) << '"' << c.in << '"';
  }
}

// Only the character right before a run decides its length: "x.y  z" keeps one blank because the y
// stands between. Runs are shortened but never lengthened, so "End. Next" keeps its single blank,
// and a leading or trailing run does not vanish entirely.
TEST(StripExcessBlanks, CollapsesRunsKeepingTwoAfterAPeriod) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"End.   Next  word", "End.  Next word"},
      {"End. Next", "End. Next"},
      {"End.  Next", "End.  Next"},
      {"   lead", " lead"},
      {"trail   ", "trail "},
      {"end.   ", "end.  "},
      {"a  b   c    d", "a b c d"},
      {"", ""},
      {"     ", " "},
      {"x.y  z", "x.y z"},
      {"..   .", "..  ."},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::strcpy(buf, c.in);
    EXPECT_STREQ(strip_excess_blanks(buf), c.want) << '"' << c.in << '"';
  }
}

TEST(Longcomma, GroupsOfThree) {
  struct Case {
    int64_t value;
    const char* want;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {123456, "123,456"},
      {1234567, "1,234,567"},
      {12345678, "12,345,678"},
      {2147483647, "2,147,483,647"},
      {-1234, "-1,234"},
      {INT32_MIN, "-2,147,483,648"},
      // Unsigned 32-bit values (sizes and byte totals) stay positive.
      {2147483648u, "2,147,483,648"},
      {3000000000u, "3,000,000,000"},
      {UINT32_MAX, "4,294,967,295"},
      {5368709120, "5,368,709,120"},
      {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) {
    char out[27];
    EXPECT_STREQ(longcomma(out, c.value), c.want) << c.value;
  }
}

TEST(TotalBytesText, UnsignedWithTheFullFieldMarked) {
  struct Case {
    uint32_t total;
    const char* want;
  } cases[] = {
      {0, "0"},
      {12345678, "12,345,678"},
      {2147483648u, "2,147,483,648"},  // was "-2,147,483,648" as a signed field
      {3065924666u, "3,065,924,666"},
      {UINT32_MAX - 1, "4,294,967,294"},
      {UINT32_MAX, "4,294,967,295+"},  // the field stops there: the area may hold more
  };
  for (const Case& c : cases) EXPECT_EQ(total_bytes_text(c.total), c.want) << c.total;
}

}  // namespace
}  // namespace yorl
