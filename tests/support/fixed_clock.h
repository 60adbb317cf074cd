// A clock pinned to one moment, for tests that set it as the programs'
// clock (platform::set_clock).
#pragma once

#include "platform/clock.h"

namespace yorl::test {

class FixedClock : public platform::Clock {
 public:
  // By default the moment the end-to-end runs pin too: 2026-12-19 10:30:00.
  explicit FixedClock(platform::DateTime t = {2026, 12, 19, 10, 30, 0}) : t_(t) {}
  platform::DateTime now() override { return t_; }

 private:
  platform::DateTime t_;
};

}  // namespace yorl::test
