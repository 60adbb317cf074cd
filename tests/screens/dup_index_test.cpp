// The duplicate finder's index against the all-pairs comparison it stands
// in for: every method, on generated name sets of several sizes (shared and
// near-miss names, empty bases, names without a dot, bytes of 128 and above,
// repeated references), and the whole report of generated conferences,
// line for line.
#include "tools/dup_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "screens/dupfind_screen.h"
#include "tools/dupfind.h"
#include "tools/tools_fixture.h"

namespace yorl::tooltest {
namespace {

using MatchFn = int (*)(const char*, const char*);
// The methods that compare names (Same Contents compares the files).
constexpr int kNameMethods = 4;
const MatchFn kRoutines[kNameMethods] = {exactmat, namemat, vermat, fuzzymat};

// The oracle: every reference compared with the candidate.
std::vector<int> all_pairs(int m, const std::vector<std::string>& refs, const std::string& c) {
  std::vector<int> out;
  for (size_t k = 0; k < refs.size(); ++k)
    if (kRoutines[m](refs[k].c_str(), c.c_str()) != 0) out.push_back(static_cast<int>(k));
  return out;
}

std::vector<int> indexed(int m, const std::vector<std::string>& refs, const std::string& c) {
  std::vector<std::string_view> views(refs.begin(), refs.end());
  const DuplIndex index(m, views);
  std::vector<int> out;
  index.matches(c, &out);
  return out;
}

// Names in the shapes a board holds and the edges of the rules: few
// letters, so near misses abound; version digits; "/" and the characters
// around "0".."9"; bytes of 128 and above; empty bases and extensions.
class NameMaker {
 public:
  explicit NameMaker(uint32_t seed) : seed_(seed) {}
  uint32_t next(uint32_t n) {
    seed_ = seed_ * 1103515245u + 12345u;
    return (seed_ >> 8) % n;
  }
  std::string part(size_t max) {
    static const char kBytes[] = {'G', 'A', 'M', 'E', '1',    '2',    '9', '0',
                                  '/', ':', '-', 'S', '\x80', '\xe9', '_', 'Z'};
    std::string s;
    const size_t n = next(static_cast<uint32_t>(max + 1));
    for (size_t i = 0; i < n; ++i) s += kBytes[next(sizeof kBytes)];
    return s;
  }
  // A candidate as the finder forms it: "%s.%s" of name and extension.
  std::string candidate() { return part(8) + "." + part(3); }
  // A reference: mostly a candidate's shape, sometimes without a dot or
  // with a dot in the name field, at most 12 bytes.
  std::string reference() {
    std::string r;
    switch (next(8)) {
      case 0:
        r = part(8);
        break;
      case 1:
        r = part(4) + "." + part(3) + "." + part(3);
        break;
      default:
        r = candidate();
    }
    return r.substr(0, 12);
  }

 private:
  uint32_t seed_;
};

TEST(DuplIndex, MatchesTheAllPairsComparisonOnGeneratedNames) {
  for (const size_t refs_n : {1u, 20u, 300u, 3000u}) {
    NameMaker gen(static_cast<uint32_t>(refs_n) * 7919u);
    std::vector<std::string> refs;
    for (size_t k = 0; k < refs_n; ++k) {
      // Every fifth reference repeats an earlier one (the same file listed
      // in several areas).
      if (!refs.empty() && gen.next(5) == 0)
        refs.push_back(refs[gen.next(static_cast<uint32_t>(refs.size()))]);
      else
        refs.push_back(gen.reference());
    }
    std::vector<std::string_view> views(refs.begin(), refs.end());
    for (int m = 0; m < kNameMethods; ++m) {
      const DuplIndex index(m, views);
      std::vector<int> got;
      for (int k = 0; k < 1500; ++k) {
        // Half the candidates are the references themselves or cut or
        // extended from them, the rest made up.
        std::string c;
        const std::string& r = refs[gen.next(static_cast<uint32_t>(refs.size()))];
        switch (gen.next(4)) {
          case 0:
            c = r.find('.') == std::string::npos ? r + "." : r;
            break;
          case 1:
            c = r.substr(0, gen.next(static_cast<uint32_t>(r.size() + 1)));
            if (c.find('.') == std::string::npos) c += ".";
            break;
          default:
            c = gen.candidate();
        }
        c = c.substr(0, 12);
        index.matches(c, &got);
        ASSERT_EQ(got, all_pairs(m, refs, c))
            << method[m] << ", " << refs_n << " references, candidate \"" << c << "\"";
      }
    }
  }
}

TEST(DuplIndex, EdgeCasesMatchTheRoutines) {
  const std::vector<std::string> refs = {
      "FOO.ZIP",  ".ZIP",         "NAME.",  "FOO",     "FOO.ZIP", "FOOD.ZIP", "GAME12.ZIP",
      "GAME.ZIP", "123.ZIP",      "12.ZIP", "1/2.ZIP", "V1.ZIP",  "123",      "\x80\xe9.ZIP",
      "\x80.ZI",  "LONGNAME.EXT", "A.B.C",  ".",       "",        "FO.Z"};
  const std::vector<std::string> cands = {
      "FOO.ZIP",      "FOO.ZI", "FOO.",       ".ZIP",      ".",         "NAME.",        "NAME.Z",
      "FOOD.ZIP",     "FO.ZIP", "GAME13.ZIP", "GAME2.ZIP", "GAMES.ZIP", "123.ARC",      "1234.ZIP",
      "12.",          "1/2.",   "1-2.ZIP",    "V-.ZIP",    "V:.ZIP",    "\x80\xe9.ZIP", "\x80.",
      "LONGNAME.EXT", "A.B",    "123.",       "12A.ZIP",   "F.ZIP"};
  for (int m = 0; m < kNameMethods; ++m)
    for (const std::string& c : cands)
      EXPECT_EQ(indexed(m, refs, c), all_pairs(m, refs, c)) << method[m] << " \"" << c << "\"";
  // An empty list matches nothing.
  for (int m = 0; m < kNameMethods; ++m) EXPECT_TRUE(indexed(m, {}, "FOO.ZIP").empty());
}

// The report line as printf would make it, for every width of number.
TEST(DuplReportLine, AsPrintfWouldWriteIt) {
  struct Case {
    int n;
    const char* name;
    const char* ext;
    int area, file;
    DuplEntry ref;
  } cases[] = {
      {1, "FOO", "ZIP", 0, 0, {"FOO.ZIP", 2, 6}},
      {12345, "LONGNAME", "", 499, 2999, {"LONGNAME.EXT", 0, -1}},
      {999, "", "E", -2, -1000, {"", -32768, 32767}},
      {2147483647, "A\x80", "\xe9", 7, 8, {"A.B", 1, 1}},
  };
  for (const Case& c : cases) {
    char want[200], got[200];
    std::snprintf(want, sizeof want, "  %3i: %-8s %-8s [%3i,%3i]  ---  %-12s [%3i,%3i]\n", c.n,
                  c.name, c.ext, c.area + 1, c.file + 1, c.ref.name, c.ref.area + 1,
                  c.ref.file + 1);
    dupl_report_line(got, sizeof got, c.n, c.name, c.ext, c.area, c.file, c.ref);
    EXPECT_STREQ(got, want);
  }
}

class DuplIndexReport : public ToolsTest {};

// Generated conferences through the real finder: its report holds the same
// lines in the same order as comparing every candidate with every
// reference, each candidate's references in list order.
TEST_F(DuplIndexReport, ReportEqualsTheAllPairsReport) {
  for (const int areas : {1, 4}) {
    clear_tables();
    NameMaker gen(static_cast<uint32_t>(areas) * 104729u);
    std::vector<arealist> list;
    for (int a = 0; a < areas; ++a) list.push_back(make_area("Area " + std::to_string(a)));
    set_areas(list);
    // Candidates per area: name and extension as the database holds them.
    std::vector<std::vector<std::pair<std::string, std::string>>> files(Number_Areas);
    for (int a = 0; a < Number_Areas; ++a) {
      Db db;
      const int n = 40 + static_cast<int>(gen.next(80));
      for (int k = 0; k < n; ++k) {
        std::string name = gen.part(8), ext = gen.part(3);
        if (k % 9 == 0) db.percent("a comment");
        db.file(name, ext);
        files[a].emplace_back(name, ext);
      }
      write_db(a, db);
    }
    ClearDuplName(s);
    for (int a = 0; a < Number_Areas; ++a) AddDuplArea(s, static_cast<int16_t>(a));
    std::vector<DuplEntry> refs;
    std::vector<std::string> names;
    for (int k = 0; k < checkfile_count; ++k) {
      refs.push_back(checkfile_entry(s, k));
      names.emplace_back(refs.back().name);
    }
    for (int m = 0; m < kNameMethods; ++m) {
      std::string want;
      int n = 0;
      char line[160];
      for (int a = 0; a < Number_Areas; ++a) {
        for (size_t f = 0; f < files[a].size(); ++f) {
          const auto& [name, ext] = files[a][f];
          for (int k : all_pairs(m, names, name + "." + ext)) {
            if (refs[k].area == a && refs[k].file == static_cast<int>(f)) continue;
            dupl_report_line(line, sizeof line, ++n, name.c_str(), ext.c_str(), a,
                             static_cast<int>(f), refs[k]);
            want += line;
          }
        }
      }
      ASSERT_EQ(duplicate(s, m), 0);
      const std::string got = report();
      const std::string head = crlf("MATCH #  MATCHED FILENAME             SOURCE FILENAME\n\n");
      const size_t at = got.find(head);
      ASSERT_NE(at, std::string::npos);
      EXPECT_EQ(got.substr(at + head.size()), crlf(want))
          << method[m] << ", " << areas << " areas, " << n << " matches";
    }
    ClearDuplName(s);
  }
}

}  // namespace
}  // namespace yorl::tooltest
