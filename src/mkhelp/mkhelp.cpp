// Help compiler: turns the topic text files of help/ into the help file
// YORL.HLP that the help viewer reads. Usage: mkhelp <out> <topic files...>.
//
// The topic name is the file name without its directory and its trailing
// ".txt", upper-cased (help/browse.hlp.txt becomes "BROWSE.HLP"). Topic
// texts are plain text with LF line ends; a CR before an LF is dropped,
// because the viewer writes every LF as CR LF when it extracts a topic.
//
// YORL.HLP layout (little-endian):
//   0   10 bytes  signature "YORL HELP" and Ctrl-Z (not read by the viewer)
//   10  int16     number of topics N (at most 55)
//   12  88 bytes  zero
//   100 N x 20    index: name (13 bytes, upper case, zero-padded), offset of
//                 the data from the start of the file (uint32), length
//                 (uint16), per-topic byte (0)
//   then the topic data in index order, every byte negated (0 - b mod 256).
//
// Kept free of the project's libraries so that it builds first and alone.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kHeaderSize = 100;
constexpr int kEntrySize = 20;
constexpr int kMaxTopics = 55;   // the viewer reads at most 55 index entries
constexpr size_t kMaxName = 12;  // 8.3 name; the 13th byte is the terminator
constexpr size_t kMaxData = 65535;

struct Topic {
  std::string name;
  std::string data;
};

std::string topic_name(const std::string& path) {
  std::string base = path;
  size_t slash = base.find_last_of('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  if (base.size() > 4) {
    std::string tail = base.substr(base.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail == ".txt") base.resize(base.size() - 4);
  }
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return base;
}

bool read_topic(const std::string& path, Topic* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "mkhelp: cannot read %s\n", path.c_str());
    return false;
  }
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  out->data.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    out->data.push_back(raw[i]);
  }
  out->name = topic_name(path);
  if (out->name.empty() || out->name.size() > kMaxName) {
    std::fprintf(stderr, "mkhelp: %s: topic name \"%s\" must be 1 to %zu characters\n",
                 path.c_str(), out->name.c_str(), kMaxName);
    return false;
  }
  if (out->data.size() > kMaxData) {
    std::fprintf(stderr, "mkhelp: %s: topic text longer than %zu bytes\n", path.c_str(), kMaxData);
    return false;
  }
  return true;
}

void put16(std::string* s, size_t at, uint32_t v) {
  (*s)[at] = static_cast<char>(v & 0xFF);
  (*s)[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string* s, size_t at, uint32_t v) {
  put16(s, at, v & 0xFFFF);
  put16(s, at + 2, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mkhelp <out> <topic files...>\n");
    return 2;
  }
  std::vector<Topic> topics;
  for (int i = 2; i < argc; ++i) {
    Topic t;
    if (!read_topic(argv[i], &t)) return 1;
    for (const Topic& other : topics) {
      if (other.name == t.name) {
        std::fprintf(stderr, "mkhelp: topic %s given twice\n", t.name.c_str());
        return 1;
      }
    }
    topics.push_back(std::move(t));
  }
  if (topics.size() > static_cast<size_t>(kMaxTopics)) {
    std::fprintf(stderr, "mkhelp: %zu topics, at most %d fit the index\n", topics.size(),
                 kMaxTopics);
    return 1;
  }

  const size_t n = topics.size();
  std::string file(kHeaderSize + kEntrySize * n, '\0');
  const char sig[10] = {'Y', 'O', 'R', 'L', ' ', 'H', 'E', 'L', 'P', 0x1A};
  file.replace(0, sizeof sig, sig, sizeof sig);
  put16(&file, 10, static_cast<uint32_t>(n));
  uint32_t offset = static_cast<uint32_t>(file.size());
  for (size_t i = 0; i < n; ++i) {
    size_t e = kHeaderSize + kEntrySize * i;
    file.replace(e, topics[i].name.size(), topics[i].name);
    put32(&file, e + 13, offset);
    put16(&file, e + 17, static_cast<uint32_t>(topics[i].data.size()));
    offset += static_cast<uint32_t>(topics[i].data.size());
  }
  for (const Topic& t : topics) {
    for (char c : t.data) {
      file.push_back(static_cast<char>((0 - static_cast<unsigned char>(c)) & 0xFF));
    }
  }

  // Written to a temporary name and renamed, so a failed run never leaves a
  // truncated help file where the programs look for it.
  std::string tmp = std::string(argv[1]) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      std::fprintf(stderr, "mkhelp: cannot create %s\n", tmp.c_str());
      return 1;
    }
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "mkhelp: cannot write %s\n", tmp.c_str());
      std::remove(tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[1]) != 0) {
    std::fprintf(stderr, "mkhelp: cannot rename %s to %s\n", tmp.c_str(), argv[1]);
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
