// Reading PCBoard's conferences for the upload processor, with the printed
// messages of a program that has no screen.
#include "proc/proc_conf.h"

#include <cstdio>
#include <cstdlib>

#include "platform/cli_text.h"
#include "platform/startup.h"

namespace yorl {

conflist* Proc_Conf[kMaxConfs];
int16_t Number_Proc_Confs = 0;

namespace {

constexpr int kDefaultRetryMs = 3000;

// The upload processor's messages go to standard output, as PCBTEST.BAT
// has always shown them.
void say(ConfReadEvent event, int attempt, std::string_view path) {
  const std::string line =
      platform::locale_text(platform::cp437_data_utf8(conf_read_line(event, attempt, path)));
  std::printf("yorlproc: %s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int conf_retry_wait_ms() {
  const char* v = platform::dos_getenv("YORL_RETRY_MS");
  if (v == nullptr || *v == '\0') return kDefaultRetryMs;
  char* end = nullptr;
  long ms = std::strtol(v, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 600000) return kDefaultRetryMs;
  return static_cast<int>(ms);
}

int16_t proc_readconf() {
  return read_conferences({say, conf_retry_wait_ms()}, {}, Proc_Conf, &Number_Proc_Confs, nullptr);
}

void proc_freeconf() { release_conferences(Proc_Conf, &Number_Proc_Confs); }

}  // namespace yorl
