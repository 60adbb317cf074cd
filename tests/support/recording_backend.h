// A console backend wrapped around another that also keeps the screen each
// timed wait showed, so popups that close by themselves (error popups,
// warnings) can be checked in screen tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless_backend.h"

namespace yorl::test {

// Passes console calls on to the backend it owns, and keeps a copy of the last presented screen.
// When a timed wait begins, that copy is formatted as text and added to the caller's list, so each
// entry shows what stood on the screen during one wait.
class RecordingBackend : public platform::ConsoleBackend {
 public:
  RecordingBackend(std::unique_ptr<platform::ConsoleBackend> inner, std::vector<std::string>* waits)
      : inner_(std::move(inner)), waits_(waits) {}
  int start(std::string* err) override { return inner_->start(err); }
  void stop() override { inner_->stop(); }
  int initial_mode() override { return inner_->initial_mode(); }
  int rows_for_mode(int mode) override { return inner_->rows_for_mode(mode); }
  void present(const platform::Cell* cells, int rows, int mode, int cur_col, int cur_row,
               platform::CursorShape shape) override {
    // Copied because the wait comes in a later call, when the caller's cells may have changed.
    cells_.assign(cells, cells + static_cast<size_t>(rows) * platform::kScreenCols);
    rows_ = rows;
    inner_->present(cells, rows, mode, cur_col, cur_row, shape);
  }
  bool read_input(int timeout_ms, platform::InputEvent* ev) override {
    return inner_->read_input(timeout_ms, ev);
  }
  void sleep_ms(int ms) override {
    // A wait before the first present has no screen to record. The cursor is given as hidden at
    // 1,1, so its place makes no difference to the text.
    if (!cells_.empty())
      waits_->push_back(platform::format_snap(cells_.data(), rows_, 1, 1, false, 1));
    inner_->sleep_ms(ms);
  }
  void suspend() override { inner_->suspend(); }
  void resume() override { inner_->resume(); }
  bool exhausted() override { return inner_->exhausted(); }
  bool is_headless() const override { return true; }
  void write_final_dump() override { inner_->write_final_dump(); }

 private:
  std::unique_ptr<platform::ConsoleBackend> inner_;
  // Not owned: the list must outlive this backend.
  std::vector<std::string>* waits_;
  std::vector<platform::Cell> cells_;
  int rows_ = 25;
};

}  // namespace yorl::test
