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
  // Trims the collected line and keeps it only if something is left. The empty piece between CR
  // and LF therefore vanishes: "A.ZIP \r\n" gives the single line "A.ZIP".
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
  // Takes a last line without a line end as well; parse_queue_record cuts such a tail off before
  // it calls this function.
  flush();
  return out;
}

// Expects a line already trimmed by queue_lines: a leading blank would give an empty name.
std::string queue_line_name(const std::string& line) {
  size_t end = 0;
  while (end < line.size() && !is_blank(line[end])) ++end;
  return line.substr(0, end);
}

QueueRecord parse_queue_record(std::string_view text, bool* torn) {
  QueueRecord rec;
  const size_t end = text.find_last_of("\r\n");
  // With no line end at all, npos + 1 wraps to 0, so any text but an empty one counts as cut. "D
  // 1\r\nD 2" has 8 bytes and end is 4: 5 differs from 8, and the first 5 bytes are kept.
  const bool cut = end + 1 != text.size();
  if (torn != nullptr) *torn = cut;
  if (cut) text = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
  // Grows together with rec.lines, so a D line can mark only a Q line that stands before it.
  std::vector<bool> done;
  for (const std::string& l : queue_lines(text)) {
    if (l.size() > 2 && l[0] == 'W' && l[1] == ' ') {
      const size_t sp = l.find(' ', 2);
      if (sp == std::string::npos) continue;
      rec.taken_size = std::strtoull(l.c_str() + 2, nullptr, 10);
      rec.taken_hash = l.substr(sp + 1);
    } else if (l.size() > 2 && l[0] == 'Q' && l[1] == ' ') {
      const size_t sp = l.find(' ', 2);
      if (sp == std::string::npos || sp + 1 >= l.size()) continue;
      QueuedLine q;
      q.first_seen = std::strtoll(l.c_str() + 2, nullptr, 10);
      q.line = l.substr(sp + 1);
      rec.lines.push_back(std::move(q));
      done.push_back(false);
    } else if (l.size() > 2 && l[0] == 'D' && l[1] == ' ') {
      char* stop = nullptr;
      const unsigned long long k = std::strtoull(l.c_str() + 2, &stop, 10);
      if (*stop == 0 && k >= 1 && k <= done.size()) done[k - 1] = true;
    }
  }
  // Done lines are removed only now, because D numbers count every Q line accepted; removing them
  // earlier would shift the numbers that follow.
  size_t kept = 0;
  for (size_t i = 0; i < rec.lines.size(); ++i) {
    if (done[i]) continue;
    if (kept != i) rec.lines[kept] = std::move(rec.lines[i]);
    ++kept;
  }
  rec.lines.resize(kept);
  return rec;
}

std::string format_queue_record(const QueueRecord& record) {
  // The leading ; matches none of the three line kinds, so parse_queue_record passes over it.
  std::string text = "; yorlproc --queue: uploads taken from the queue and not yet processed\r\n";
  if (!record.taken_hash.empty())
    text += "W " + std::to_string(record.taken_size) + " " + record.taken_hash + "\r\n";
  for (const QueuedLine& q : record.lines)
    text += "Q " + std::to_string(q.first_seen) + " " + q.line + "\r\n";
  return text;
}

std::string queue_done_line(size_t k) { return "D " + std::to_string(k) + "\r\n"; }

}  // namespace yorl
