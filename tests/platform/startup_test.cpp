// Tests of the host layer's start-up: bad YORL_DRIVES, YORL_DIR and PCBDAT
// values end a child process with status 2 and one line on standard error;
// good values pass, and host-path variables read back as DOS paths.
#include "platform/startup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dos_path.h"
#include "platform/fs_fixture.h"

namespace yorl::platform {
namespace {

struct ChildResult {
  int status = -1;  // exit status, or -1 when the child did not exit
  std::string err;
};

// Runs platform_startup in a child with the given environment (a value of
// nullptr unsets the variable) and collects its exit status and stderr.
ChildResult run_startup(const char* drives, const char* yorl_dir, const char* pcbdat) {
  int fds[2];
  ChildResult res;
  if (::pipe(fds) != 0) return res;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::dup2(fds[1], 2);
    auto set = [](const char* name, const char* value) {
      if (value) {
        ::setenv(name, value, 1);
      } else {
        ::unsetenv(name);
      }
    };
    set("YORL_DRIVES", drives);
    set("YORL_DIR", yorl_dir);
    set("PCBDAT", pcbdat);
    platform_startup("/usr/local/bin/yorl");
    ::_exit(0);
  }
  ::close(fds[1]);
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) res.err.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) res.status = WEXITSTATUS(status);
  return res;
}

class StartupTest : public testing::FsTest {};

TEST_F(StartupTest, BadInputEndsTheProgram) {
  mkdir("c");
  mkdir("c/pcb");
  const std::string drives = "C=" + host("c");
  const std::string inside = host("c/pcb");
  const std::string pcbdat = host("c/pcb/PCBOARD.DAT");
  const std::string not83 = host("c/pcb/Not 8.3 name/PCBOARD.DAT");
  struct Case {
    const char* drives;
    const char* yorl_dir;
    const char* pcbdat;
    int status;
    const char* variable;  // named in the message
    const char* form;      // part of the expected form shown
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, 0, nullptr, nullptr},
      {drives.c_str(), inside.c_str(), pcbdat.c_str(), 0, nullptr, nullptr},
      {drives.c_str(), "C:\\YORL", "C:\\PCB\\PCBOARD.DAT", 0, nullptr, nullptr},
      {"C", nullptr, nullptr, 2, "YORL_DRIVES", "C=/srv/bbs/c;D=/mnt/cd"},
      {"C=relative", nullptr, nullptr, 2, "YORL_DRIVES", "LETTER=/host/dir"},
      {"C=/a;C=/b", nullptr, nullptr, 2, "YORL_DRIVES", "LETTER=/host/dir"},
      {drives.c_str(), "/etc", nullptr, 2, "YORL_DIR", "C:\\YORL"},
      {drives.c_str(), nullptr, "/etc/PCBOARD.DAT", 2, "PCBDAT", "C:\\PCB\\PCBOARD.DAT"},
      {drives.c_str(), nullptr, not83.c_str(), 2, "PCBDAT", "C:\\PCB\\PCBOARD.DAT"},
  };
  for (const Case& c : cases) {
    ChildResult r = run_startup(c.drives, c.yorl_dir, c.pcbdat);
    std::string what = std::string("YORL_DRIVES=") + (c.drives ? c.drives : "(unset)") +
                       " YORL_DIR=" + (c.yorl_dir ? c.yorl_dir : "(unset)") +
                       " PCBDAT=" + (c.pcbdat ? c.pcbdat : "(unset)");
    EXPECT_EQ(r.status, c.status) << what << "\nstderr: " << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.err, "") << what;
      continue;
    }
    ASSERT_FALSE(r.err.empty()) << what;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(r.err.rfind("yorl: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.variable), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.form), std::string::npos) << r.err;
  }
}

TEST_F(StartupTest, HostPathVariablesReadBackAsDosPaths) {
  mkdir("c");
  set_drive_map({Mount{'C', host("c")}});
  const char* old = std::getenv("PCBDAT");
  std::string saved = old ? old : "";
  ::setenv("PCBDAT", host("c/pcb/pcboard.dat").c_str(), 1);
  const char* v = dos_getenv("PCBDAT");
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "C:\\PCB\\PCBOARD.DAT");
  ::setenv("PCBDAT", "D:\\PCB\\PCBOARD.DAT", 1);
  EXPECT_STREQ(dos_getenv("PCBDAT"), "D:\\PCB\\PCBOARD.DAT");
  ::setenv("PCBDAT", "/outside/x", 1);
  EXPECT_STREQ(dos_getenv("PCBDAT"), "/outside/x");
  ::setenv("YORL_TEST_OTHER", "/c/x", 1);
  EXPECT_STREQ(dos_getenv("YORL_TEST_OTHER"), "/c/x");  // other variables as they are
  ::unsetenv("YORL_TEST_OTHER");
  EXPECT_EQ(dos_getenv("YORL_TEST_OTHER"), nullptr);
  EXPECT_EQ(dos_getenv(nullptr), nullptr);
  if (old) {
    ::setenv("PCBDAT", saved.c_str(), 1);
  } else {
    ::unsetenv("PCBDAT");
  }
}

}  // namespace
}  // namespace yorl::platform
