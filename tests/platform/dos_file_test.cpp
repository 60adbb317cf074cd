// Tests of DOS files: open modes and their results, text mode both ways
// (CR LF, Ctrl-Z), line and formatted I/O, positions, and deny-write sharing
// between two open files and between two processes.
#include "platform/dos_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/dos_path.h"
#include "platform/fs_fixture.h"

namespace yorl::platform {
namespace {

// Checks DosFile by comparing what it reads and writes with the raw bytes of the host file. The
// fixture maps drive C to a host directory, and each test opens files by DOS path while read_file
// and write_file go round the DOS layer. Text mode changes line ends and honours Ctrl-Z, but
// positions stay byte offsets in the stored file. The last tests hold one file open while others
// try to open it, first in one process and then in two.
class DosFileTest : public testing::FsTest {
 protected:
  void SetUp() override {
    FsTest::SetUp();
    mkdir("c");
    mkdir("c/pcb");
    set_drive_map({Mount{'C', host("c")}});
  }
  // Reads a whole file through DosFile::getc.
  std::string slurp(const std::string& dos, bool text) {
    DosFile f;
    EXPECT_EQ(f.open(dos, kOpenRead, text), kFileOk) << dos;
    std::string s;
    // c is an int so that the negative end result stays distinct from every byte value. The
    // end-of-file flag is checked only after a read has failed.
    for (int c; (c = f.getc()) >= 0;) s.push_back(static_cast<char>(c));
    EXPECT_TRUE(f.eof());
    return s;
  }
};

TEST_F(DosFileTest, TextModeWritesCrLf) {
  struct Case {
    std::string in;
    std::string text_bytes;
  };
  // Every line feed gains a carriage return, whatever stands before it, so an existing CR LF ends
  // up with two. The last case gives its lengths because it contains a zero byte.
  const Case cases[] = {
      {"", ""},
      {"A\nB\n", "A\r\nB\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"no newline", "no newline"},
      {"already\r\n", "already\r\r\n"},  // as the C library does
      {std::string("nul\0\n", 5), std::string("nul\0\r\n", 6)},
  };
  for (const Case& c : cases) {
    for (bool text : {true, false}) {
      DosFile f;
      // The same file is opened for writing on each pass, so the previous content must be dropped.
      ASSERT_EQ(f.open("C:\\PCB\\OUT.TXT", kOpenWrite, text), kFileOk);
      // The result counts the caller's bytes, not the stored ones: "A\nB\n" returns 4 although
      // text mode stores 6.
      EXPECT_EQ(f.write(c.in.data(), c.in.size()), static_cast<long>(c.in.size()));
      ASSERT_EQ(f.close(), 0);
      EXPECT_EQ(read_file("c/pcb/OUT.TXT"), text ? c.text_bytes : c.in)
          << "text=" << text << " input: " << c.in;
    }
  }
}

TEST_F(DosFileTest, TextModeReadsCrLfAndStopsAtCtrlZ) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // A carriage return is dropped only directly before a line feed, so "A\r\r\n" keeps its first
  // one. Ctrl-Z ends the text and is not delivered. With 8191 letters the CR is byte 8192 and the
  // LF follows the boundary; with 8192 letters the pair starts right after it.
  const Case cases[] = {
      {"A\r\nB\r\n", "A\nB\n"},
      {"A\rB", "A\rB"},
      {"A\r", "A\r"},
      {"A\r\r\n", "A\r\n"},
      {"A\n", "A\n"},
      {"END\x1aJUNK\r\n", "END"},
      {"\x1a", ""},
      {std::string(8191, 'a') + "\r\n", std::string(8191, 'a') + "\n"},  // CR LF across a fill
      {std::string(8192, 'b') + "\r\nc", std::string(8192, 'b') + "\nc"},
      {std::string("x\0y\r\n", 5), std::string("x\0y\n", 4)},
  };
  for (const Case& c : cases) {
    write_file("c/pcb/IN.TXT", c.bytes);
    EXPECT_EQ(slurp("C:\\PCB\\IN.TXT", true), c.text) << "bytes: " << c.bytes.substr(0, 20);
    EXPECT_EQ(slurp("C:\\PCB\\IN.TXT", false), c.bytes);
    DosFile f;
    ASSERT_EQ(f.open("C:\\PCB\\IN.TXT", kOpenRead, true), kFileOk);
    // The block has ten bytes more than the text, so read has to stop by itself and return the
    // shorter count. At the end it returns 0, not -1.
    std::string block(c.text.size() + 10, '?');
    EXPECT_EQ(f.read(block.data(), block.size()), static_cast<long>(c.text.size()));
    EXPECT_EQ(block.substr(0, c.text.size()), c.text);
    EXPECT_EQ(f.read(block.data(), block.size()), 0);
  }
}

TEST_F(DosFileTest, GetsPutsPrintf) {
  DosFile w;
  ASSERT_EQ(w.open("C:\\PCB\\LINES.TXT", kOpenWrite, true), kFileOk);
  EXPECT_EQ(w.puts("first\n"), 0);
  // 13 counts "second", the space, five digits and the line feed; the added carriage return is
  // left out.
  EXPECT_EQ(w.printf("%s %05d\n", "second", 42), 13);
  // Long formatted output must arrive whole, so the string is far larger than a usual line.
  std::string big(2000, 'z');
  EXPECT_EQ(w.printf("%s\n", big.c_str()), 2001);
  EXPECT_EQ(w.puts("last"), 0);
  ASSERT_EQ(w.close(), 0);
  EXPECT_EQ(read_file("c/pcb/LINES.TXT"), "first\r\nsecond 00042\r\n" + big + "\r\nlast");

  DosFile r;
  ASSERT_EQ(r.open("C:\\PCB\\LINES.TXT", kOpenRead, true), kFileOk);
  // Eight bytes hold seven characters and the terminator, so the second line comes back in two
  // pieces.
  char buf[8];
  ASSERT_NE(r.gets(buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "first\n");
  ASSERT_NE(r.gets(buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "second ");  // cut at size - 1, as fgets
  ASSERT_NE(r.gets(buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "00042\n");
  std::string line(3000, '\0');
  ASSERT_NE(r.gets(line.data(), static_cast<int>(line.size())), nullptr);
  EXPECT_EQ(std::string(line.c_str()), big + "\n");
  ASSERT_NE(r.gets(buf, sizeof buf), nullptr);
  EXPECT_STREQ(buf, "last");
  EXPECT_EQ(r.gets(buf, sizeof buf), nullptr);
  EXPECT_TRUE(r.eof());
  // One byte has room for the terminator only, so no text could be returned.
  EXPECT_EQ(r.gets(buf, 1), nullptr);
  EXPECT_EQ(r.gets(nullptr, 10), nullptr);
}

TEST_F(DosFileTest, SeekAndTellAreByteOffsets) {
  // Byte offsets: A 0, B 1, CR 2, LF 3, C 4, D 5, Ctrl-Z 6, and "tail" in 7 to 10, 11 bytes in
  // all.
  write_file("c/pcb/POS.TXT", "AB\r\nCD\x1atail");
  DosFile f;
  ASSERT_EQ(f.open("C:\\PCB\\POS.TXT", kOpenUpdate, true), kFileOk);
  EXPECT_EQ(f.tell(), 0);
  EXPECT_EQ(f.getc(), 'A');
  EXPECT_EQ(f.getc(), 'B');
  EXPECT_EQ(f.getc(), '\n');
  // Three characters were returned but four bytes were passed, because CR LF reads as one.
  EXPECT_EQ(f.tell(), 4);
  EXPECT_EQ(f.getc(), 'C');
  EXPECT_EQ(f.getc(), 'D');
  EXPECT_EQ(f.getc(), -1);
  EXPECT_TRUE(f.eof());
  EXPECT_EQ(f.tell(), 6);  // on the Ctrl-Z
  // The position stays on the mark, so reading again gives the end again.
  EXPECT_EQ(f.getc(), -1);
  // Writing in update mode replaces the mark.
  EXPECT_EQ(f.puts("E\n"), 0);
  // E, CR and LF replace bytes 6 to 8, the mark and "ta". The file keeps its 11 bytes and ends in
  // "il".
  EXPECT_EQ(f.tell(), 9);
  EXPECT_EQ(f.seek(0, SEEK_SET), 0);
  // A successful seek clears the end-of-file state.
  EXPECT_FALSE(f.eof());
  EXPECT_EQ(f.getc(), 'A');
  // Offset 2 is the CR, so the next read takes both bytes and returns one line feed.
  EXPECT_EQ(f.seek(1, SEEK_CUR), 2);
  EXPECT_EQ(f.getc(), '\n');
  EXPECT_EQ(f.seek(-2, SEEK_END), 9);
  EXPECT_EQ(f.getc(), 'i');
  EXPECT_EQ(f.size(), 11);
  // Reading 'i' left the position at 10, and five back is 5, the D.
  EXPECT_EQ(f.seek(-5, SEEK_CUR), 5);
  EXPECT_EQ(f.getc(), 'D');
  EXPECT_EQ(f.seek(-100, SEEK_SET), -1);
  EXPECT_EQ(f.truncate(6), 0);
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(read_file("c/pcb/POS.TXT"), "AB\r\nCD");
}

TEST_F(DosFileTest, UpdateModeWritesWhereTheReaderStands) {
  write_file("c/pcb/UPD.DAT", "0123456789");
  DosFile f;
  ASSERT_EQ(f.open("C:\\PCB\\UPD.DAT", kOpenUpdate, false), kFileOk);
  char b[3];
  ASSERT_EQ(f.read(b, 3), 3);
  // The write follows the read with no seek between, and must land at offset 3 however much was
  // read ahead. Reading then goes on at offset 5.
  ASSERT_EQ(f.write("xy", 2), 2);
  EXPECT_EQ(f.tell(), 5);
  ASSERT_EQ(f.read(b, 2), 2);
  EXPECT_EQ(std::string(b, 2), "56");
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(read_file("c/pcb/UPD.DAT"), "012xy56789");
}

TEST_F(DosFileTest, AppendAlwaysWritesAtTheEnd) {
  write_file("c/pcb/LOG.TXT", "one\r\n");
  DosFile f;
  ASSERT_EQ(f.open("C:\\PCB\\LOG.TXT", kOpenAppend, true), kFileOk);
  // The seek does not move the write: in append mode the new line still goes after the old one.
  f.seek(0, SEEK_SET);
  EXPECT_EQ(f.puts("two\n"), 0);
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(read_file("c/pcb/LOG.TXT"), "one\r\ntwo\r\n");
  // The closed object is used again, and append mode creates a file that does not exist.
  ASSERT_EQ(f.open("C:\\PCB\\NEW.LOG", kOpenAppend, false), kFileOk);
  EXPECT_EQ(f.puts("x"), 0);
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(read_file("c/pcb/NEW.LOG"), "x");
}

TEST_F(DosFileTest, OpenResults) {
  write_file("c/pcb/HERE.DAT", "keep");
  struct Case {
    std::string path;
    OpenMode mode;
    int result;
  };
  // Update mode does not create a missing file. A directory counts as not found, while the bare
  // root, a wildcard and a name too long for DOS are bad paths. An overlong name is refused, not
  // shortened.
  const Case cases[] = {
      {"C:\\PCB\\HERE.DAT", kOpenRead, kFileOk},
      {"C:\\PCB\\MISSING.DAT", kOpenRead, kFileNotFound},
      {"C:\\PCB\\MISSING.DAT", kOpenUpdate, kFileNotFound},
      {"C:\\NODIR\\X.DAT", kOpenWrite, kFileNotFound},
      {"C:\\PCB", kOpenRead, kFileNotFound},
      {"C:\\", kOpenRead, kFileBadPath},
      {"Q:\\X.DAT", kOpenRead, kFileInvalidDrive},
      {"C:\\PCB\\*.DAT", kOpenRead, kFileBadPath},
      {"C:\\PCB\\LONGFILENAME.DAT", kOpenWrite, kFileBadPath},
      {"C:\\" + std::string(200, 'A'), kOpenWrite, kFileBadPath},
  };
  for (const Case& c : cases) {
    DosFile f;
    EXPECT_EQ(f.open(c.path, c.mode, false), c.result) << c.path.substr(0, 40);
    EXPECT_EQ(f.is_open(), c.result == kFileOk);
  }
  EXPECT_EQ(read_file("c/pcb/HERE.DAT"), "keep");
  DosFile f;
  // Without an open file, reading reports -1 and not the 0 of an ordinary end, while close still
  // succeeds.
  EXPECT_EQ(f.read(nullptr, 0), -1);
  EXPECT_EQ(f.getc(), -1);
  EXPECT_EQ(f.puts("x"), -1);
  EXPECT_EQ(f.close(), 0);
}

TEST_F(DosFileTest, FifoNeverHangsTheOpen) {
  ASSERT_EQ(::mkfifo(host("c/pcb/PIPE").c_str(), 0600), 0);
  DosFile f;
  // An ordinary open of a FIFO for writing waits until a reader appears. Here it must return at
  // once with an error.
  EXPECT_EQ(f.open("C:\\PCB\\PIPE", kOpenWrite, false), kFileNotFound);  // no reader
  EXPECT_EQ(f.open("C:\\PCB\\PIPE", kOpenRead, false), kFileOk);
  EXPECT_EQ(f.getc(), -1);
}

TEST_F(DosFileTest, MoveKeepsTheOpenFile) {
  DosFile a;
  ASSERT_EQ(a.open("C:\\PCB\\MOVE.TXT", kOpenWrite, true), kFileOk);
  // This line is written before the move and must still reach the file once, ahead of the next
  // one.
  a.puts("a\n");
  DosFile b(std::move(a));
  // The moved-from object no longer owns the file, so only its new owner closes it.
  EXPECT_FALSE(a.is_open());
  b.puts("b\n");
  DosFile c;
  c = std::move(b);
  ASSERT_EQ(c.close(), 0);
  EXPECT_EQ(read_file("c/pcb/MOVE.TXT"), "a\r\nb\r\n");
}

TEST_F(DosFileTest, DenyWriteInOneProcess) {
  write_file("c/pcb/SHARED.DAT", "contents");
  DosFile w;
  // The holder writes and also denies writing to others, so another open that writes, or that
  // itself denies writing, conflicts with it.
  ASSERT_EQ(w.open("C:\\PCB\\SHARED.DAT", kOpenUpdate, false, kDenyWrite), kFileOk);
  DosFile second;
  // Write mode empties a file, so the sharing check has to come before the truncation.
  EXPECT_EQ(second.open("C:\\PCB\\SHARED.DAT", kOpenWrite, false, kDenyWrite), kFileShared);
  EXPECT_EQ(read_file("c/pcb/SHARED.DAT"), "contents");  // a refused open truncates nothing
  EXPECT_EQ(second.open("C:\\PCB\\SHARED.DAT", kOpenRead, false, kDenyWrite), kFileShared);
  // This reader denies nothing, so it can share the file with the writer.
  EXPECT_EQ(second.open("C:\\PCB\\SHARED.DAT", kOpenRead, false, kDenyNone), kFileOk);
  second.close();
  w.close();
  EXPECT_EQ(second.open("C:\\PCB\\SHARED.DAT", kOpenWrite, false, kDenyWrite), kFileOk);
  second.close();
  // Readers that deny writing may share the file, as on DOS.
  DosFile r1;
  DosFile r2;
  ASSERT_EQ(r1.open("C:\\PCB\\SHARED.DAT", kOpenRead, false, kDenyWrite), kFileOk);
  EXPECT_EQ(r2.open("C:\\PCB\\SHARED.DAT", kOpenRead, false, kDenyWrite), kFileOk);
  // Now two readers deny writing, and a writer is refused even in append mode.
  EXPECT_EQ(w.open("C:\\PCB\\SHARED.DAT", kOpenAppend, false, kDenyWrite), kFileShared);
}

// Another node holds the file deny-write: the second writer's open fails
// until the holder closes, and a retry loop then gets it.
TEST_F(DosFileTest, DenyWriteBetweenTwoProcesses) {
  write_file("c/pcb/AREAS.LST", "old");
  // The child reports through to_parent, L when it holds the file and C after closing it. It waits
  // on to_child for permission to close, so the order does not depend on timing.
  int to_child[2];
  int to_parent[2];
  ASSERT_EQ(::pipe(to_child), 0);
  ASSERT_EQ(::pipe(to_parent), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(to_child[1]);
    ::close(to_parent[0]);
    // The child inherits the drive map through fork, so the same DOS path names the same host
    // file.
    DosFile f;
    int r = f.open("C:\\PCB\\AREAS.LST", kOpenUpdate, false, kDenyWrite);
    char ok = r == kFileOk ? 'L' : 'E';
    // Exit codes 3, 4 and 5 tell which pipe step failed. _exit ends the child without running the
    // test program's exit handlers a second time.
    if (::write(to_parent[1], &ok, 1) != 1) ::_exit(3);
    char c;
    if (::read(to_child[0], &c, 1) != 1) ::_exit(4);
    f.close();
    ok = 'C';
    if (::write(to_parent[1], &ok, 1) != 1) ::_exit(5);
    ::_exit(0);
  }
  ::close(to_child[0]);
  ::close(to_parent[1]);
  char c = 0;
  // Waits until the child has tried its open. The parent has closed its own writing end, so a
  // child that dies early gives a read of 0 instead of a hang.
  ASSERT_EQ(::read(to_parent[0], &c, 1), 1);
  ASSERT_EQ(c, 'L');
  DosFile f;
  int tries = 0;
  int r = f.open("C:\\PCB\\AREAS.LST", kOpenWrite, false, kDenyWrite);
  EXPECT_EQ(r, kFileShared);
  EXPECT_EQ(read_file("c/pcb/AREAS.LST"), "old");
  ASSERT_EQ(::write(to_child[1], "x", 1), 1);  // let the holder close
  ASSERT_EQ(::read(to_parent[0], &c, 1), 1);
  ASSERT_EQ(c, 'C');
  // C was sent after the close, so the file should be free by now; the limit of 100 tries keeps a
  // failure from looping forever.
  while (r == kFileShared && tries++ < 100) {
    r = f.open("C:\\PCB\\AREAS.LST", kOpenWrite, false, kDenyWrite);
  }
  EXPECT_EQ(r, kFileOk);
  int status = 0;
  // Collects the child and checks that all its steps went through.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::close(to_child[1]);
  ::close(to_parent[0]);
}

}  // namespace
}  // namespace yorl::platform
