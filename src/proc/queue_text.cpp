// The texts of the upload queue: queue lines and the runner's record.
#include "proc/queue_text.h"

#include <cstdlib>

namespace yorl {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> queue_lines(std::string_view bytes) {
  std::vector<std::string> out;
  std::string line;
  // CR and LF each end a line, so a CR LF pair calls this twice; the second call sees an empty
  // line and adds nothing. "A.ZIP  \r\n" gives the single line "A.ZIP".
  auto flush = [&] {
    size_t a = 0, b = line.size();
    while (a < b && is_blank(line[a])) ++a;
    while (b > a && is_blank(line[b - 1])) --b;
    if (b > a) out.push_back(line.substr(a, b - a));
    line.clear();
  };
  for (char c : bytes) {
    if (c == '\r' || c == '\n') {
      flush();
    } else if (c != '\x1a' && c != '\0') {
      line += c;
    }
  }
  // Takes a last line that has no line end.
  flush();
  return out;
}

std::string queue_line_name(const std::string& line) {
  size_t end = 0;
  while (end < line.size() && !is_blank(line[end])) ++end;
  return line.substr(0, end);
}

QueueRecord parse_queue_record(std::string_view text) {
  QueueRecord rec;
  for (const std::string& l : queue_lines(text)) {
    if (l.size() > 2 && l[0] == 'W' && l[1] == ' ') {
      // The search starts after the tag's own blank: in "W 120 ab12" it finds index 5, strtoull
      // stops there with 120, and the hash is "ab12".
      const size_t sp = l.find(' ', 2);
      if (sp == std::string::npos) continue;
      rec.taken_size = std::strtoull(l.c_str() + 2, nullptr, 10);
      rec.taken_hash = l.substr(sp + 1);
    } else if (l.size() > 2 && l[0] == 'Q' && l[1] == ' ') {
      const size_t sp = l.find(' ', 2);
      if (sp == std::string::npos || sp + 1 >= l.size()) continue;
      QueuedLine q;
      q.first_seen = std::strtoll(l.c_str() + 2, nullptr, 10);
      // Everything after the second blank is kept, so a queued line with blanks inside it comes
      // back as it was written.
      q.line = l.substr(sp + 1);
      rec.lines.push_back(std::move(q));
    }
  }
  return rec;
}

std::string format_queue_record(const QueueRecord& record) {
  std::string text = "; yorlproc --queue: uploads taken from the queue and not yet processed\r\n";
  // An empty hash means no W line, and parsing then leaves the size at 0 and the hash empty.
  if (!record.taken_hash.empty())
    text += "W " + std::to_string(record.taken_size) + " " + record.taken_hash + "\r\n";
  for (const QueuedLine& q : record.lines)
    text += "Q " + std::to_string(q.first_seen) + " " + q.line + "\r\n";
  return text;
}

}  // namespace yorl
