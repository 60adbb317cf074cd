// yorlproc, the upload processor: PCBoard's PCBTEST.BAT runs it for every
// upload ("YORLPROC %1 %2"). It finds the upload's entry in the upload DIR
// files of the conferences and appends it, as area database lines, to the
// conference's PUBDIR.ADB or PRIVDIR.ADB, which yorl merges into the upload
// area the next time it loads that area.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/adb_line.h"
#include "core/cli.h"
#include "core/conf_paths.h"
#include "core/text.h"
#include "core/upload_lock.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/process.h"
#include "platform/startup.h"
#include "proc/proc_conf.h"
#include "proc/upload_entry.h"

namespace yorl {
namespace {

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 1;
constexpr int kExitNotUpload = 2;  // also: name not found
constexpr int kExitDirOpen = 3;
constexpr int kExitUploadOpen = 11;

const char* const kUsage[] = {
    "YORLPROC:  YORL's upload processor\n\n",
    "Usage: YORLPROC filename UPLOAD\n\n",
    "YORLPROC should be placed in your PCBTEST.BAT file.\n",
    "Its function is to update YORL's database files with\n",
    "new uploads to your board.\n\n",
    "It should be called from PCBTEST.BAT as follows:\n\n",
    "        YORLPROC %1 %2\n\n",
    "When you run PRIMER, it should add the above line\n",
    "to your PCBTEST.BAT file\n\n",
};

const char kHelp[] =
    "Usage: yorlproc FILENAME UPLOAD\n"
    "YORL's upload processor: finds the entry of the uploaded file FILENAME in\n"
    "the public and private upload DIR files of PCBoard's conferences and appends\n"
    "it to the conference's upload file (PUBDIR.ADB or PRIVDIR.ADB in its\n"
    "database folder), which yorl merges when the upload area is next opened.\n"
    "PCBoard's PCBTEST.BAT runs it for every upload: YORLPROC %1 %2\n"
    "\n"
    "  FILENAME     the uploaded file (its name after the last \\, / or : is\n"
    "               looked for)\n"
    "  UPLOAD       the word PCBoard passes (any case)\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Environment:\n"
    "  YORL_DRIVES    drive map, L=/host/dir pairs separated by ';' (default C=/)\n"
    "  YORL_DIR       the database folder (DOS path or host path in a mount);\n"
    "                 required when the program is installed\n"
    "  PCBDAT         PCBoard's PCBOARD.DAT\n"
    "  YORL_RETRY_MS  milliseconds between attempts to open PCBOARD.DAT or CNAMES\n"
    "                 (default 3000)\n"
    "  YORL_DISK_FULL_AFTER  bytes written before the disk counts as full (tests)\n"
    "\n"
    "Exit status: 0 the entry was appended; 1 no argument (the usage was printed);\n"
    "2 the second argument is not UPLOAD, the name is in no upload DIR file, bad\n"
    "usage, or YORL_DIR missing or unusable; 3 an upload DIR file could not be\n"
    "opened; 11 the upload file could not be opened or written.\n";

const ProgramText kProgram = {"yorlproc", kHelp};

[[noreturn]] void finish(int code) {
  std::fflush(stdout);
  freeconf();
  platform::program_exit(code);
}

// Reads a whole DIR file, opened read only and shared (PCBoard on another
// node may be writing it). False when it cannot be opened.
bool read_dir_file(const std::string& path, std::string* bytes) {
  platform::DosFile f;
  if (f.open(path, platform::kOpenRead, false, platform::kDenyNone) != platform::kFileOk) {
    return false;
  }
  bytes->clear();
  char chunk[8192];
  long n;
  while ((n = f.read(chunk, sizeof chunk)) > 0) bytes->append(chunk, static_cast<size_t>(n));
  f.close();
  return true;
}

struct Found {
  int conf = -1;
  bool is_private = false;
  std::string text;
  bool last_line_whole = false;
};

// Searches the public, then the private upload DIR file of each conference
// in order. Exits with 3 when one of them cannot be opened.
bool search_uploads(const std::string& name, Found* found) {
  std::string bytes;
  for (int n = 0; n < Number_Confs; ++n) {
    for (int priv = 0; priv < 2; ++priv) {
      const std::string& path = priv ? Conf[n]->priv_dir_file : Conf[n]->pub_dir_file;
      if (!read_dir_file(path, &bytes)) {
        std::printf("YORLPROC:  Couldn't open %s\n", path.c_str());
        finish(kExitDirOpen);
      }
      size_t pos = find_upload_entry(bytes, name);
      if (pos == std::string::npos) continue;
      found->conf = n;
      found->is_private = priv != 0;
      found->text = std::string(upload_entry_text(bytes, pos, &found->last_line_whole));
      return true;
    }
  }
  return false;
}

std::string upload_file_path(const std::string& yorl_dir, int conf, bool is_private) {
  return conference_folder(yorl_dir, conf) + (is_private ? "\\PRIVDIR.ADB" : "\\PUBDIR.ADB");
}

int run(int argc, char** argv) {
  if (argc < 2) {
    for (const char* piece : kUsage) std::fputs(piece, stdout);
    return kExitUsage;
  }
  if (argc < 3 || !equals_no_case(argv[2], "UPLOAD")) return kExitNotUpload;

  std::string yorl_dir, err;
  if (platform::yorl_dir(&yorl_dir, &err) != 0) {
    // A set-up the program cannot work without, like a bad YORL_DRIVES.
    std::fprintf(stderr, "yorlproc: %s\n", err.c_str());
    return kExitBadUsage;
  }
  const std::string name = upload_search_name(argv[1]);

  readconf();  // when nothing could be read, nothing is found
  Found found;
  if (!search_uploads(name, &found)) {
    std::printf("YORLPROC:  %s not found in upload DIR files\n", name.c_str());
    return kExitNotUpload;
  }

  const std::string path = upload_file_path(yorl_dir, found.conf, found.is_private);
  platform::DosFile out;
  if (open_upload_for_append(path, &out) != platform::kFileOk) {
    std::printf("Couldn't open %s\n", path.c_str());
    std::printf("YORLPROC:  %s\n", platform::last_file_failure_text().c_str());
    return kExitUploadOpen;
  }
  // An append that a kill cut short left an incomplete line at the end;
  // the new entry must start on a line of its own.
  const long cut = trim_upload_file(&out);
  if (cut > 0)
    std::printf("YORLPROC:  %s ended in an incomplete line of %ld bytes, which was cut off\n",
                path.c_str(), cut);
  // The sequence number is the file's length under the lock, so no other
  // writer can have given its entry the same one.
  long length = out.size();
  if (cut < 0 || length < 0) {
    std::printf("Couldn't write %s\n", path.c_str());
    std::printf("YORLPROC:  %s\n", platform::last_file_failure_text().c_str());
    return kExitUploadOpen;
  }
  uint16_t seq = static_cast<uint16_t>(length & 0xFFFF);
  std::vector<unsigned char> lines(static_cast<size_t>(kUploadMaxLines) * kAdbLineSize);
  int count = convert_upload_entry(found.text, found.last_line_whole, seq, lines.data());
  size_t bytes = static_cast<size_t>(count) * kAdbLineSize;
  if (append_upload_lines(&out, length, lines.data(), bytes) != 0) {
    std::printf("Couldn't write %s\n", path.c_str());
    std::printf("YORLPROC:  %s The entry was not added.\n",
                platform::last_file_failure_text().c_str());
    return kExitUploadOpen;
  }
  return kExitOk;
}

}  // namespace
}  // namespace yorl

int main(int argc, char** argv) {
  // PCBoard passes a DOS path, which never starts with "--".
  const int settled = yorl::standard_long_options(argc, argv, yorl::kProgram);
  if (settled >= 0) return settled;
  yorl::platform::platform_startup(argv[0]);
  yorl::finish(yorl::run(argc, argv));
}
