// The installed programs: `cmake --install` of this build into a temporary
// prefix, the installed programs run from there (--version, --help, F1 help
// found in share/yorl, YORL_DIR required), every man page through `man -l`,
// and the Debian package `cpack -G DEB` makes, listed with `dpkg-deb`.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/files.h"

namespace yorl::test {
namespace {

namespace fs = std::filesystem;

const char* const kInstalledFiles[] = {
    "bin/yorl",
    "bin/yorlproc",
    "bin/yorl-update",
    "bin/yorl-primer",
    "bin/yorl-files",
    "share/yorl/YORL.HLP",
    "share/yorl/YORLTEST.COM",
    "share/man/man1/yorl.1.gz",
    "share/man/man1/yorlproc.1.gz",
    "share/man/man1/yorl-update.1.gz",
    "share/man/man1/yorl-primer.1.gz",
    "share/man/man1/yorl-files.1.gz",
    "share/doc/yorl/README.md",
    "share/doc/yorl/LICENSE",
    "share/doc/yorl/copyright",
    "share/doc/yorl/changelog.gz",
    "share/doc/yorl/yorl-generate.cron",
    "share/doc/yorl/yorl-generate.service",
    "share/doc/yorl/yorl-generate.timer",
    "share/doc/yorl/yorl-uploads.service",
    "share/doc/yorl/yorl-uploads.cron",
};

// One installation for the whole test program, beside a demo board that the
// installed yorl runs on.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    board_ = new TempBoard;
    RunOptions o;
    o.args = {"--install", YORL_BUILD_ROOT, "--prefix", board_->host("prefix")};
    install_ = new RunResult(run_file(*board_, CMAKE_COMMAND, o));
    demo_ = new RunResult(make_demo(*board_));
  }
  static void TearDownTestSuite() {
    delete install_;
    delete demo_;
    delete board_;
  }
  void SetUp() override {
    ASSERT_EQ(install_->status, 0) << install_->out << install_->err;
    ASSERT_EQ(demo_->status, 0) << demo_->err;
  }
  static std::string prefix(const std::string& rel) { return board_->host("prefix/" + rel); }
  // The installed program, run in the demo board's YORL folder.
  static RunResult run(const std::string& program, const std::vector<std::string>& args,
                       const std::string& keys = "", bool with_yorl_dir = true) {
    RunOptions o;
    o.args = args;
    o.keys = keys;
    o.cwd = board_->host("YORL");
    o.env["PCBDAT"] = "C:\\PCB\\PCBOARD.DAT";
    o.env["LC_ALL"] = "C.UTF-8";
    if (with_yorl_dir) o.env["YORL_DIR"] = "C:\\YORL";
    return run_file(*board_, prefix("bin/" + program), o);
  }
  static TempBoard* board_;
  static RunResult* install_;
  static RunResult* demo_;
};

TempBoard* Installed::board_ = nullptr;
RunResult* Installed::install_ = nullptr;
RunResult* Installed::demo_ = nullptr;

TEST_F(Installed, EveryFileIsInItsPlace) {
  for (const char* f : kInstalledFiles) EXPECT_TRUE(fs::is_regular_file(prefix(f))) << f;
  // The build's own name of the updater is not installed.
  EXPECT_FALSE(fs::exists(prefix("bin/update")));
}

TEST_F(Installed, ProgramsAnswerVersionAndHelp) {
  for (const char* program : {"yorl", "yorlproc", "yorl-update", "yorl-primer", "yorl-files"}) {
    SCOPED_TRACE(program);
    RunResult v = run(program, {"--version"}, "", false);
    EXPECT_EQ(v.status, 0) << v.err;
    EXPECT_EQ(v.out, std::string(program) +
                         " 0.92\xC3\x9F"
                         "a\n");
    RunResult h = run(program, {"--help"}, "", false);
    EXPECT_EQ(h.status, 0) << h.err;
    EXPECT_EQ(h.out.rfind(std::string("Usage: ") + program, 0), 0u) << h.out;
  }
}

// Without YORL_DIR an installed program has no database folder: the folder
// of the program file is bin/.
TEST_F(Installed, YorlDirIsRequired) {
  for (const auto& [program, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"yorl", {}},
           {"yorl", {"--generate"}},
           {"yorlproc", {"FOO.ZIP", "UPLOAD"}},
           {"yorl-primer", {"--dry-run"}},
           {"yorl-files", {"list"}}}) {
    SCOPED_TRACE(program + (args.empty() ? "" : " " + args[0]));
    const auto before = snapshot(*board_);
    RunResult r = run(program, args, "ESC", false);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(r.err.rfind(program + ": YORL_DIR is not set", 0), 0u) << r.err;
    const auto after = snapshot(*board_);
    EXPECT_TRUE(before == after) << changed_files(before, after).front();
  }
}

// F1 finds YORL.HLP in share/yorl: neither the current directory, nor the
// YORL folder, nor the bin folder holds one.
TEST_F(Installed, HelpIsFoundInShareYorl) {
  ASSERT_FALSE(board_->exists("YORL/YORL.HLP"));
  RunResult r = run("yorl", {}, "F1 SNAP ESC ESC");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(has(r.dump, "Help -- The Area Manager")) << r.dump;
  EXPECT_FALSE(has(r.dump, "missing or damaged")) << r.dump;
}

// The installed primer takes YORLTEST.COM from share/yorl into the board's
// YORL folder for the DOSBox lines of PCBTEST.BAT.
TEST_F(Installed, PrimerPutsYorltestIntoTheYorlFolder) {
  ASSERT_TRUE(board_->write("PCB/PCBTEST.BAT", "@ECHO OFF\r\n"));
  RunResult r = run("yorl-primer", {"--pcbtest=dosbox", "--apply"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(board_->read("YORL/YORLTEST.COM"), read_file(prefix("share/yorl/YORLTEST.COM")));
  EXPECT_EQ(board_->read("PCB/PCBTEST.BAT"),
            "@ECHO OFF\r\nC:\\YORL\\YORLTEST.COM %1 %3\r\nECHO %1>>C:\\YORL\\UPLOADS.QUE\r\n");
}

TEST_F(Installed, ManPagesFormatWithoutWarnings) {
  if (!fs::exists("/usr/bin/man")) GTEST_SKIP() << "man (Debian's man-db) is not installed";
  for (const char* page :
       {"yorl.1.gz", "yorlproc.1.gz", "yorl-update.1.gz", "yorl-primer.1.gz", "yorl-files.1.gz"}) {
    SCOPED_TRACE(page);
    RunOptions o;
    o.args = {"--warnings", "-l", "-P", "cat", prefix(std::string("share/man/man1/") + page)};
    o.env = {{"MANWIDTH", "80"}, {"LC_ALL", "C.UTF-8"}};
    RunResult r = run_file(*board_, "/usr/bin/man", o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(has(r.out, "NAME")) << r.out;
    EXPECT_TRUE(has(r.out, "EXIT STATUS")) << r.out;
  }
}

// The Debian package holds the installed files under /usr, depends on the
// libraries the programs use and recommends unzip.
TEST_F(Installed, DebianPackage) {
  if (!fs::exists("/usr/bin/dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
  const std::string out = board_->host("package");
  RunOptions o;
  o.args = {"-G", "DEB", "--config", std::string(YORL_BUILD_ROOT) + "/CPackConfig.cmake",
            "-B", out};
  RunResult pack = run_file(*board_, CPACK_COMMAND, o);
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
  const std::string deb = out + "/yorl_0.92~b1_amd64.deb";
  ASSERT_TRUE(fs::exists(deb)) << pack.out;

  o.args = {"-c", deb};
  RunResult list = run_file(*board_, "/usr/bin/dpkg-deb", o);
  ASSERT_EQ(list.status, 0) << list.err;
  for (const char* f : kInstalledFiles) EXPECT_TRUE(has(list.out, std::string("./usr/") + f)) << f;

  auto field = [&](const char* name) {
    RunOptions f;
    f.args = {"-f", deb, name};
    return run_file(*board_, "/usr/bin/dpkg-deb", f).out;
  };
  EXPECT_EQ(field("Version"), "0.92~b1\n");
  EXPECT_EQ(field("Maintainer"), "YORL for Linux developers <yorl-linux@example.org>\n");
  EXPECT_EQ(field("Recommends"), "unzip, arj, clamav\n");
  EXPECT_EQ(field("Suggests"), "lhasa | jlha-utils, p7zip-full, unrar-free, clamav-daemon\n");
  const std::string depends = field("Depends");
  for (const char* lib : {"libc6", "libstdc++6", "libtinfo6", "libarchive13", "libnettle8"})
    EXPECT_TRUE(has(depends, lib)) << depends;

  // The version sorts before the release, so 0.92 upgrades it.
  o.args = {"--compare-versions", "0.92~b1", "lt", "0.92"};
  EXPECT_EQ(run_file(*board_, "/usr/bin/dpkg", o).status, 0);

  // lintian finds nothing at its default level (errors and warnings).
  if (!fs::exists("/usr/bin/lintian")) GTEST_SKIP() << "lintian is not installed";
  o.args = {"--allow-root", deb};
  RunResult lint = run_file(*board_, "/usr/bin/lintian", o);
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
  EXPECT_EQ(lint.out, "");
}

// Every program is built hardened, as the ELF headers show: position
// independent, full RELRO (bind now), the stack protector, and (in an
// optimised build) the checked functions of _FORTIFY_SOURCE.
TEST_F(Installed, ProgramsAreBuiltHardened) {
  if (!fs::exists("/usr/bin/readelf")) GTEST_SKIP() << "readelf (binutils) is not installed";
  for (const char* program : {"yorl", "yorlproc", "yorl-update", "yorl-primer", "yorl-files"}) {
    SCOPED_TRACE(program);
    auto readelf = [&](const char* option) {
      RunOptions o;
      o.args = {"--wide", option, prefix(std::string("bin/") + program)};
      RunResult r = run_file(*board_, "/usr/bin/readelf", o);
      EXPECT_EQ(r.status, 0) << r.err;
      return r.out;
    };
    EXPECT_TRUE(has(readelf("-h"), "DYN (Position-Independent Executable file)"));
    EXPECT_TRUE(has(readelf("-l"), "GNU_RELRO"));
    const std::string dynamic = readelf("-d");
    EXPECT_TRUE(has(dynamic, "BIND_NOW") || has(dynamic, "Flags: NOW")) << dynamic;
    const std::string symbols = readelf("--dyn-syms");
    EXPECT_TRUE(has(symbols, "__stack_chk_fail"));
    // _FORTIFY_SOURCE needs optimised code: a debug build has none.
    if (std::string(YORL_BUILD_TYPE) != "Debug") {
      EXPECT_TRUE(has(symbols, "_chk@")) << "no fortified function";
    }
  }
}

// The shipped systemd units pass systemd's own check (with the programs of
// this installation in their ExecStart lines) and run sandboxed.
TEST_F(Installed, SystemdUnitsAreValidAndSandboxed) {
  for (const char* unit : {"yorl-generate.service", "yorl-uploads.service"}) {
    SCOPED_TRACE(unit);
    const std::string text = read_file(prefix(std::string("share/doc/yorl/") + unit));
    for (const char* line : {"\nProtectSystem=strict\n", "\nReadWritePaths=/srv/bbs\n",
                             "\nNoNewPrivileges=yes\n", "\nRequiresMountsFor=/srv/bbs\n"})
      EXPECT_TRUE(has(text, line)) << line;
  }
  if (!fs::exists("/usr/bin/systemd-analyze")) GTEST_SKIP() << "systemd is not installed";
  for (const char* unit : {"yorl-generate.service", "yorl-uploads.service"}) {
    SCOPED_TRACE(unit);
    std::string text = read_file(prefix(std::string("share/doc/yorl/") + unit));
    for (const char* program : {"yorlproc", "yorl"}) {
      const std::string from = std::string("ExecStart=/usr/bin/") + program + " ";
      const size_t at = text.find(from);
      if (at != std::string::npos)
        text.replace(at, from.size(), "ExecStart=" + prefix("bin/") + program + " ");
    }
    ASSERT_TRUE(board_->write(std::string("units/") + unit, text));
    RunOptions o;
    o.args = {"verify", board_->host(std::string("units/") + unit)};
    RunResult r = run_file(*board_, "/usr/bin/systemd-analyze", o);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
}

}  // namespace
}  // namespace yorl::test
