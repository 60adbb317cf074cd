// A scratch host tree under /tmp for the file-system tests of the host layer:
// creates it with mkdtemp, offers small helpers to make and read host files,
// and removes it (and restores the working directory) afterwards.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "support/files.h"

namespace yorl::platform::testing {

class FsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    char tmpl[] = "/tmp/yorlfsXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    if (::chdir(old_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot restore cwd";
    ::nftw(
        root_.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }

  std::string host(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }
  void mkdir(const std::string& rel) { ASSERT_EQ(::mkdir(host(rel).c_str(), 0777), 0) << rel; }
  void write_file(const std::string& rel, const std::string& bytes) {
    ASSERT_TRUE(test::write_file(host(rel), bytes)) << rel;
  }
  std::string read_file(const std::string& rel) const { return test::read_file(host(rel)); }
  bool exists(const std::string& rel) const {
    struct stat st;
    return ::lstat(host(rel).c_str(), &st) == 0;
  }
  // Host names in a directory of the tree, sorted.
  std::vector<std::string> list(const std::string& rel) const {
    std::vector<std::string> out;
    DIR* d = ::opendir(host(rel).c_str());
    if (d == nullptr) return out;
    while (struct dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") out.push_back(n);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string root_;
  std::string old_cwd_;
};

}  // namespace yorl::platform::testing
