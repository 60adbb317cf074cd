// Context help: the topic stack every screen pushes on and pops, the help file
// YORL.HLP (an index of named topics whose bytes are negated), the extraction
// of one topic into YORLHELP.TMP and the help viewer that shows it in the
// browse window.
#include "ui/help.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/text.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/heap.h"
#include "platform/process.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace yorl {

int16_t Help = -1;
int16_t Current_Help = -1;

namespace {

constexpr int kStackSize = 20;
constexpr int kNameSize = 20;  // 19 characters and the terminator
char help_stack[kStackSize][kNameSize];

constexpr size_t kFirstBuffer = 1100;  // room for the largest index

const char kHelpFile[] = "YORL.HLP";
const char kTopicFile[] = "YORLHELP.TMP";

// Opens YORL.HLP: the current directory first, then YORL_Dir, then the
// directory of the program file (YORL_Dir is that directory unless YORL_DIR
// points elsewhere), then the data folder of an installed program.
bool open_help_file(platform::DosFile* f) {
  if (f->open(kHelpFile, platform::kOpenRead, false) == platform::kFileOk) return true;
  std::string dir, err;
  if (platform::yorl_dir(&dir, &err) == 0 &&
      f->open(dir + kHelpFile, platform::kOpenRead, false) == platform::kFileOk) {
    return true;
  }
  std::string exe = platform::program_path();
  size_t slash = exe.find_last_of('/');
  if (slash != std::string::npos && f->open_host(exe.substr(0, slash + 1) + kHelpFile,
                                                 platform::kOpenRead, false) == platform::kFileOk) {
    return true;
  }
  const std::string share = platform::installed_data_dir();
  return !share.empty() &&
         f->open_host(share + kHelpFile, platform::kOpenRead, false) == platform::kFileOk;
}

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(get16(p)) | (static_cast<uint32_t>(get16(p + 2)) << 16);
}

// Frees a far block when the scope ends, whatever way it ends.
struct FarBlock {
  void* p = nullptr;
  ~FarBlock() { platform::far_free(p); }
  uint8_t* bytes() { return static_cast<uint8_t*>(p); }
};

// Removes the commas a message string cannot hold.
}  // namespace

void pushhelp(const char* name) {
  if (Help >= kStackSize - 1) return;
  ++Help;
  std::snprintf(help_stack[Help], kNameSize, "%s", name ? name : "");
}

void pophelp() {
  if (Help > 0) --Help;
}

const char* help_topic(int16_t index) {
  if (index < 0 || index > Help) return nullptr;
  return help_stack[index];
}

int16_t encode(uint8_t* output, const uint8_t* input, int16_t length, uint8_t /*byte*/) {
  if (length < 1) return 0;
  for (int16_t i = 0; i < length; ++i) output[i] = static_cast<uint8_t>(0 - input[i]);
  return length;
}

int16_t decode(uint8_t* output, const uint8_t* input, int16_t length, uint8_t byte) {
  // Negation is its own inverse.
  return encode(output, input, length, byte);
}

int help_index_entries(const uint8_t* header) {
  const auto n = static_cast<int16_t>(get16(header + 10));
  // More entries than the index buffer holds means the file is not ours.
  return n < 0 || n > kHelpMaxTopics ? -1 : n;
}

int16_t help_index_find(const uint8_t* index, int n, const char* topic, HelpTopicRef* ref) {
  for (int i = 0; i < n; ++i) {
    const uint8_t* e = index + i * kHelpEntrySize;
    char entry_name[14];
    std::memcpy(entry_name, e, 13);
    entry_name[13] = '\0';
    if (std::strcmp(entry_name, topic) == 0) {
      ref->offset = get32(e + 13);
      ref->length = get16(e + 17);
      ref->byte = e[19];
      return kHelpOk;
    }
  }
  return kHelpNoTopic;
}

int16_t extr_help(const char* name) {
  char topic[kNameSize];
  std::snprintf(topic, sizeof topic, "%s", name ? name : "");
  for (char* c = topic; *c; ++c)
    *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));

  FarBlock buf;
  buf.p = platform::far_malloc(kFirstBuffer);
  if (!buf.p) return kHelpNoMemory;

  platform::DosFile hlp;
  if (!open_help_file(&hlp)) return kHelpNoFile;
  if (hlp.read(buf.p, kHelpHeaderSize) != kHelpHeaderSize) return kHelpNoFile;
  const int n = help_index_entries(buf.bytes());
  if (n < 0) return kHelpNoFile;
  long index_bytes = static_cast<long>(n) * kHelpEntrySize;
  if (hlp.read(buf.p, index_bytes) != index_bytes) return kHelpNoFile;

  HelpTopicRef ref;
  if (help_index_find(buf.bytes(), n, topic, &ref) != kHelpOk) return kHelpNoTopic;
  const uint32_t offset = ref.offset;
  const uint16_t length = ref.length;
  const uint8_t byte = ref.byte;

  if (length > kFirstBuffer) {
    void* bigger = platform::far_realloc(buf.p, length);
    if (!bigger) return kHelpNoMemory;
    buf.p = bigger;
  }
  FarBlock text;
  text.p = platform::far_malloc(length);
  if (!text.p) return kHelpNoMemory;
  if (hlp.seek(static_cast<long>(offset), SEEK_SET) != static_cast<long>(offset)) {
    return kHelpNoFile;
  }
  // A topic that runs past the end of the file is damage, not a shorter text.
  if (hlp.read(buf.p, length) != static_cast<long>(length)) return kHelpNoFile;
  hlp.close();

  // decode takes a 16-bit signed length; topics may be up to 65535 bytes.
  for (size_t done = 0; done < length;) {
    size_t piece = std::min<size_t>(length - done, 32767);
    decode(text.bytes() + done, buf.bytes() + done, static_cast<int16_t>(piece), byte);
    done += piece;
  }

  platform::DosFile out;
  if (out.open(kTopicFile, platform::kOpenWrite, true) != platform::kFileOk) {
    return kHelpWriteError;
  }
  if (length > 0 && out.write(text.p, length) < 0) return kHelpWriteError;
  if (out.close() != 0) return kHelpWriteError;
  return kHelpOk;
}

int16_t viewhelp() {
  Help_Off = 1;
  Current_Help = Help;
  int16_t key = -1;
  while (Current_Help >= 0) {
    const char* topic = help_stack[Current_Help];
    int16_t r = extr_help(topic);
    if (r == kHelpNoMemory) {
      error("Not Enough Memory,,,YORL could not allocate enough,memory for the help functions,",
            2000);
      key = -1;
      break;
    }
    if (r == kHelpNoTopic) {
      std::string text =
          "Help Error,,,,YORL could not find help association,for this function.  Please report "
          "error,to the YORL developers (topic " +
          no_commas(topic) + ").,";
      error(text.c_str(), 2000);
      key = -1;
      break;
    }
    if (r == kHelpNoFile) {
      error("Help Facility,,,The help file YORL.HLP,is missing or damaged,", 2000);
      key = -1;
      break;
    }
    if (r == kHelpWriteError) {
      error("Help Facility,,,YORL could not write the help text,to YORLHELP.TMP,", 2000);
      key = -1;
      break;
    }
    key = browse(kTopicFile, static_cast<int16_t>(ScreenHeight - 1), col_HELPtext, col_HELPback);
    if (key == K_F7 && Current_Help > 0) {
      --Current_Help;
    } else if (key == K_F8 && Current_Help < Help) {
      ++Current_Help;
    } else if (key == K_ESC || key == -1) {
      break;
    }
  }
  Current_Help = -1;
  Help_Off = 0;
  return key;
}

}  // namespace yorl
