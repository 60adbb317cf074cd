// A reporter for tests: records every report of the board in order, answers
// the popups that wait from a list of keys and may pass each report on to
// another reporter (the popup reporter, so the screen still shows it).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "board/report.h"
#include "core/message_text.h"

namespace yorl::test {

class RecordingReporter : public Reporter {
 public:
  struct Event {
    std::string kind;  // "popup", "begin", "step", "end"
    std::string text;  // a popup's log line (core/message_text.h); a step's area name
    Tone tone = Tone::kError;
    Wait wait = Wait::kNone;
    int area = -1;  // begin, step
  };

  // With `forward`, every report goes on to it too, and its answers count
  // (the list of keys is then not used).
  explicit RecordingReporter(Reporter* forward = nullptr) : forward_(forward) {}

  std::vector<Event> events;
  // Answers of the popups that wait, first to last; when none is left, ESC.
  std::deque<int16_t> keys;
  bool is_interactive = false;

  // The log lines of the error popups, in order.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const Event& e : events)
      if (e.kind == "popup" && e.tone == Tone::kError) out.push_back(e.text);
    return out;
  }

  bool interactive() const override {
    return forward_ != nullptr ? forward_->interactive() : is_interactive;
  }
  int16_t popup(const Popup& p) override {
    events.push_back({"popup", popup_log_entry(p.text), p.tone, p.wait});
    if (forward_ != nullptr) return forward_->popup(p);
    if (p.wait == Wait::kNone) return 0;
    if (keys.empty()) return 27;
    const int16_t key = keys.front();
    keys.pop_front();
    return key;
  }
  void begin(const Progress& p) override {
    events.push_back({"begin", std::string(p.name), Tone::kStatus, Wait::kNone, p.area});
    if (forward_ != nullptr) forward_->begin(p);
  }
  void step(const Progress& p) override {
    events.push_back({"step", std::string(p.name), Tone::kStatus, Wait::kNone, p.area});
    if (forward_ != nullptr) forward_->step(p);
  }
  void end(Activity a) override {
    events.push_back({"end", "", Tone::kStatus, Wait::kNone, -1});
    if (forward_ != nullptr) forward_->end(a);
  }
  void tick() override {
    if (forward_ != nullptr) forward_->tick();
  }

 private:
  Reporter* forward_;
};

}  // namespace yorl::test
