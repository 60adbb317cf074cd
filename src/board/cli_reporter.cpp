// The command-line programs' reporter.
#include "board/cli_reporter.h"

#include <cstdio>
#include <utility>

#include "core/message_text.h"
#include "platform/dos_file.h"
#include "platform/host_log.h"

namespace yorl {

// Turns popups, safety-net messages and finished file writes into output lines and a failure count
// for a run without a screen. The constructor hands the platform layer a lambda that holds `this`,
// so committed() runs for the writes it reports. The destructor puts an empty observer in its
// place, or a later write would call into a destroyed object.
CliReporter::CliReporter(CliReportOptions options) : options_(std::move(options)) {
  platform::set_safe_write_observer(
      [this](const std::string& host_path, bool ok) { committed(host_path, ok); });
}

CliReporter::~CliReporter() { platform::set_safe_write_observer({}); }

int16_t CliReporter::popup(const Popup& p) {
  const std::string entry = popup_log_entry(p.text);
  platform::host_log_line("YORL_POPUP_LOG", entry);
  last_message_ = entry;
  if (p.tone == Tone::kError) {
    // rfind with position 0 can match only at the start, so this is a case-sensitive prefix test.
    if (entry.rfind("Warning", 0) == 0)
      say("warning: " + entry);
    else
      fail(entry);
  }
  if (p.wait == Wait::kNone) return 0;
  std::string line = "the run stopped where it would wait for a key";
  // last_message_ was set from this same popup above, so the line names the message that waits.
  if (options_.name_last_message && !last_message_.empty())
    line += " (last message: " + last_message_ + ")";
  fail(line);
  if (options_.stop) options_.stop();
  // 27 is ESC, which Reporter::ask takes as no; it is returned only when `stop` is empty or comes
  // back.
  return 27;
}

void CliReporter::left_alone(std::string_view popup, std::string_view line) {
  const std::string entry = popup_log_entry(popup);
  platform::host_log_line("YORL_POPUP_LOG", entry);
  last_message_ = entry;
  // Counted here instead of through fail(), which would put the program name in front of the line.
  ++failures_;
  platform::print_error_line(line);
}

void CliReporter::held(std::string_view popup, std::string_view line) {
  const std::string entry = popup_log_entry(popup);
  platform::host_log_line("YORL_POPUP_LOG", entry);
  last_message_ = entry;
  print_note(line);
}

void CliReporter::say(const std::string& text) {
  platform::print_error_line(platform::program_name() + ": " + text);
}

void CliReporter::fail(const std::string& text) {
  say(text);
  ++failures_;
}

void CliReporter::committed(const std::string& host_path, bool ok) {
  if (!ok) {
    fail("could not write " + host_path);
    return;
  }
  // insert().second is true only for a path not yet in the set, so a file written twice is printed
  // once.
  if (options_.print_writes && printed_.insert(host_path).second) {
    std::printf("%s\n", host_path.c_str());
    std::fflush(stdout);
  }
}

}  // namespace yorl
