// Message strings as text.
#include "core/message_text.h"

#include "platform/cp437.h"

namespace yorl {

namespace {

// A popup line of the full screen holds 80 - 6 - 2 columns.
constexpr size_t kLineMax = 72;

// Appends one field and the comma that closes it. An empty piece still writes its comma, so the
// fields after it keep their places.
void add_field(std::string* out, std::string_view piece) {
  for (char c : piece) *out += c == ',' ? ' ' : c;
  *out += ',';
}

}  // namespace

std::string popup_log_entry(std::string_view message) {
  size_t comma = message.find(',');
  std::string entry = platform::cp437_to_utf8(message.substr(0, comma));
  if (comma == std::string_view::npos) return entry;
  // The prompt is not logged.
  comma = message.find(',', comma + 1);
  // For "T,P,,A,B," this starts behind the comma after P; the empty fields are skipped and the
  // entry becomes "T | A | B". With a single comma in the message the loop does not run and the
  // title stands alone.
  while (comma != std::string_view::npos) {
    const size_t from = comma + 1;
    comma = message.find(',', from);
    const std::string_view line = message.substr(
        from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    entry += " | ";
    entry += platform::cp437_to_utf8(line);
  }
  return entry;
}

std::string write_failure_text(std::string_view title, std::string_view prompt,
                               std::string_view what, std::string_view dos_path,
                               std::string_view outcome, std::string_view cause) {
  std::string path(dos_path);
  // An 80-byte path keeps its last 69 bytes behind the three dots, 72 in all.
  if (path.size() > kLineMax) path = "..." + path.substr(path.size() - (kLineMax - 3));
  std::string out;
  add_field(&out, title);
  add_field(&out, prompt);
  // The bare comma is an empty third field, a blank line above the body.
  out += ',';
  add_field(&out, what);
  add_field(&out, path);
  add_field(&out, cause.empty() ? std::string_view("The file could not be written.") : cause);
  if (!outcome.empty()) add_field(&out, outcome);
  return out;
}

}  // namespace yorl
