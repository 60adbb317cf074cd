// GIF resolution tagging and its format screen.
#include "tools/gifres.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/report.h"
#include "board/session.h"
#include "core/fields.h"
#include "core/text.h"
#include "db/desc_store.h"
#include "db/entry_name.h"
#include "db/file_table.h"
#include "db/set_status.h"
#include "platform/dos_file.h"

namespace yorl {

namespace {

namespace con = platform;

// Folds ASCII letters only, so the placeholder letters {w} and {W} are one case whatever the
// locale.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A placeholder at position i: "{", a letter, "}".
bool placeholder_at(std::string_view f, size_t i) {
  // The length test comes first, so a "{W" cut off at the end of the format is plain text and
  // nothing past its end is read.
  return i + 2 < f.size() && f[i] == '{' && is_letter(f[i + 1]) && f[i + 2] == '}';
}

// The position of the first placeholder at or after i, or npos.
size_t next_placeholder(std::string_view f, size_t i) {
  for (; i < f.size(); ++i)
    if (placeholder_at(f, i)) return i;
  return std::string_view::npos;
}

std::string dec(uint32_t v) { return std::to_string(v); }

// The buffer has one byte more than desc_len and starts out all zeros, so the strlen below finds
// an end even when the entry has no description. The result is then cut at the first zero byte.
std::string entry_text(Session& s, int i) {
  const filelist* f = s.file[i];
  std::string body(static_cast<size_t>(f->desc_len > 0 ? f->desc_len : 0) + 1, '\0');
  desc_get(s, i, body.data());
  body.resize(std::strlen(body.c_str()));
  return body;
}

}  // namespace

int32_t ipow(int32_t base, int32_t exponent) {
  int32_t r = 1;
  for (int32_t k = 0; k < exponent; ++k) r *= base;
  return r;
}

int gif_header_info(const unsigned char* bytes, size_t n, GifInfo* out) {
  if (bytes == nullptr || n < kGifHeaderMin) return -1;
  if (bytes[0] != 'G' || bytes[1] != 'I' || bytes[2] != 'F') return -1;
  // Low byte first: bytes 0x40 0x01 give 64 + 256 = 320.
  out->width = static_cast<uint32_t>(bytes[6] | (bytes[7] << 8));
  out->height = static_cast<uint32_t>(bytes[8] | (bytes[9] << 8));
  // The mask keeps the exponent between 1 and 8, well inside what ipow can hold. Flags of 0xF7
  // give 7 + 1 = 8, so 256 colours.
  out->colours = static_cast<uint32_t>(ipow(2, (bytes[10] & 7) + 1));
  return 0;
}

int gif_file_info(std::string_view dos_path, GifInfo* out) {
  con::DosFile f;
  if (f.open(dos_path, con::kOpenRead, false) != con::kFileOk) return -1;
  unsigned char head[kGifHeaderRead] = {};
  const long got = f.read(head, sizeof head);
  if (got <= 0) return -1;
  // Passes the count really read and not the buffer size, so the zero padding after a short file
  // is never decoded as a picture size.
  return gif_header_info(head, static_cast<size_t>(got), out);
}

int gif_needs_tag(std::string_view format, const GifInfo& info, std::string_view desc) {
  if (!placeholder_at(format, 0)) return 0;
  const char first = upper(format[1]);
  auto number_of = [&info](char c) {
    switch (c) {
      case 'H':
        return info.height;
      case 'C':
        return info.colours;
      default:
        return info.width;
    }
  };
  if (first == 'W' || first == 'H' || first == 'C') {
    const std::string n = dec(number_of(first));
    // substr stops at the end of a short description, so an empty one compares unequal and is
    // tagged.
    return desc.substr(0, n.size()) == n ? 0 : 1;
  }
  if (first == 'D') {
    // The search starts at 3, just behind the leading "{D}". With "{D} {H}" and a height of 480
    // the description is searched for "480". The number follows the old text there, so it is
    // looked for anywhere and not just at the start.
    const size_t at = next_placeholder(format, 3);
    const char next = at == std::string_view::npos ? 'W' : upper(format[at + 1]);
    return desc.find(dec(number_of(next))) == std::string_view::npos ? 1 : 0;
  }
  return 0;
}

std::string gif_format_text(std::string_view format, const GifInfo& info, std::string_view desc) {
  std::string out;
  // What the placeholder before produced; before the first one, all three.
  std::string previous = dec(info.width) + "x" + dec(info.height) + "x" + dec(info.colours);
  size_t i = 0;
  while (i < format.size()) {
    const size_t at = next_placeholder(format, i);
    if (at == std::string_view::npos) break;
    out.append(format.substr(i, at - i));
    std::string rep;
    switch (upper(format[at + 1])) {
      case 'W':
        rep = dec(info.width);
        break;
      case 'H':
        rep = dec(info.height);
        break;
      case 'C':
        rep = dec(info.colours);
        break;
      case 'D':
        rep = std::string(desc);
        break;
      default:
        // With 640x480 in 256 colours, "{W}-{Z}" gives "640-640", while a format starting with
        // "{Z}" gives "640x480x256" there.
        rep = previous;
        break;
    }
    out += rep;
    previous = rep;
    // Moves on in the format, not in the output, so braces inside an inserted description are
    // never expanded.
    i = at + 3;
  }
  if (i < format.size()) out.append(format.substr(i));
  return out;
}

int16_t res_reflow(std::string& text, int width) {
  if (width < 1) return 0;
  std::string s = text;
  for (char& c : s)
    if (c == '\n') c = ' ';
  // strip_excess_blanks works on a C string in place, hence the writable copy with its own zero
  // byte.
  std::vector<char> buf(s.begin(), s.end());
  buf.push_back('\0');
  strip_excess_blanks(buf.data());
  s = buf.data();

  const size_t w = static_cast<size_t>(width);
  size_t start = 0;
  // The search for a blank begins one past the last allowed column, so a word ending exactly at
  // the width stays whole: at width 5, "abcde fg" breaks into "abcde" and "fg". The loop condition
  // keeps that index inside the text.
  while (s.size() - start > w) {
    size_t b = start + w;
    while (b > start && s[b] != ' ') --b;
    if (b > start) {
      s[b] = '\n';
      start = b + 1;
    } else {
      // One word fills the line: break it at the width.
      s.insert(start + w, 1, '\n');
      // Steps over the line and the line feed just inserted. At width 5, "abcdefgh" becomes
      // "abcde", a line feed and "fgh", with start at 6.
      start += w + 1;
    }
  }
  // No line keeps a blank at its end.
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '\n')
      while (!out.empty() && out.back() == ' ') out.pop_back();
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  text = out;
  return 0;
}

int16_t add_res(Session& s, int16_t a) {
  Progress progress;
  progress.activity = Activity::kGifTags;
  s.report().begin(progress);

  int16_t count = 0;
  for (int i = 0; i < s.Number_Files; ++i) {
    filelist* f = s.file[i];
    if (f == nullptr || f->type != kEntryFile) continue;
    if (std::strncmp(f->ext, "GIF", sizeof f->ext) != 0) continue;
    GifInfo info;
    if (gif_file_info(entry_path(s, a, f), &info) != 0) continue;
    // Read before the store is touched, since {D} builds the new text from the old one.
    const std::string desc = entry_text(s, i);
    if (!gif_needs_tag(s.Settings.Gifformat, info, desc)) continue;

    std::string tagged = gif_format_text(s.Settings.Gifformat, info, desc);
    res_reflow(tagged, 45);
    // The room is made before desc_put writes the longer text, and it includes the terminating
    // zero.
    if (desc_realloc(s, i, static_cast<int>(tagged.size()) + 2) == 0)
      desc_put(s, i, tagged.c_str());
    set_status(s, static_cast<int16_t>(i), 1);
    ++count;
    progress.count = count;
    s.report().step(progress);
  }
  s.report().end(Activity::kGifTags);
  return count;
}

}  // namespace yorl
