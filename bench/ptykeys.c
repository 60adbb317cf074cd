/* ptykeys: the terminal bytes a full-screen program sends for each key, for
 * the benchmark (bench/run.sh). Runs PROGRAM on a pseudo-terminal of 80 by
 * 25, waits until its output has been quiet for a while (the first frame),
 * then types the keys named on the command line one by one; after each it
 * waits for the output to go quiet again and prints the key's label, the
 * bytes that came and 1 when they scrolled part of the screen on the
 * terminal (set a scroll region), else 0. Then it hangs up the terminal
 * and waits for the program.
 *
 *   ptykeys [-q MS] [-o FILE] LABEL=KEY... -- PROGRAM [ARG...]
 *
 * KEY: DOWN UP PGDN PGUP HOME END ENTER or a single character. The program
 * inherits the environment (TERM, LANG and the program's own variables).
 * -q: the quiet time that ends a key's output (default 250 ms); -o: each
 * key's output is also written to FILE, after a line "=== LABEL". */
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

static const struct {
  const char* name;
  const char* bytes;
} keys[] = {{"DOWN", "\033[B"}, {"UP", "\033[A"},   {"PGDN", "\033[6~"}, {"PGUP", "\033[5~"},
            {"HOME", "\033[H"}, {"END", "\033[F"}, {"ENTER", "\r"}};

/* Reads what the program writes until it has been quiet for quiet_ms (or
 * for 3 s when nothing comes at all); the number of bytes. */
static FILE* g_copy = NULL;
static int g_scrolled = 0;

/* Whether the bytes set a scroll region: ESC [ digits ; digits r. A
 * sequence cut between two reads is not seen (the backend writes a frame
 * in one piece). */
static int sets_region(const char* p, size_t n) {
  for (size_t i = 0; i + 2 < n; ++i) {
    if (p[i] != '\033' || p[i + 1] != '[') continue;
    size_t j = i + 2, digits = 0;
    while (j < n && p[j] >= '0' && p[j] <= '9') ++j, ++digits;
    if (digits == 0 || j >= n || p[j] != ';') continue;
    ++j;
    digits = 0;
    while (j < n && p[j] >= '0' && p[j] <= '9') ++j, ++digits;
    if (digits > 0 && j < n && p[j] == 'r') return 1;
  }
  return 0;
}

static long drain(int fd, int quiet_ms) {
  long total = 0;
  char buf[65536];
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    const int r = poll(&p, 1, total == 0 ? 3000 : quiet_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return total;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return total;
    if (g_copy != NULL) fwrite(buf, 1, (size_t)n, g_copy);
    if (sets_region(buf, (size_t)n)) g_scrolled = 1;
    total += n;
  }
}

int main(int argc, char** argv) {
  int quiet = 250, i = 1;
  const char* copy = NULL;
  while (i + 1 < argc && (strcmp(argv[i], "-q") == 0 || strcmp(argv[i], "-o") == 0)) {
    if (argv[i][1] == 'q') quiet = atoi(argv[i + 1]);
    else copy = argv[i + 1];
    i += 2;
  }
  int first_key = i;
  while (i < argc && strcmp(argv[i], "--") != 0) ++i;
  if (i + 1 >= argc) {
    fprintf(stderr, "usage: ptykeys [-q MS] [-o FILE] LABEL=KEY... -- PROGRAM [ARG...]\n");
    return 2;
  }
  const int last_key = i;
  struct winsize ws = {25, 80, 0, 0};
  int master = -1;
  const pid_t pid = forkpty(&master, NULL, NULL, &ws);
  if (pid < 0) {
    perror("forkpty");
    return 1;
  }
  if (pid == 0) {
    execvp(argv[last_key + 1], argv + last_key + 1);
    perror(argv[last_key + 1]);
    _exit(127);
  }
  drain(master, 1000);
  if (copy != NULL && (g_copy = fopen(copy, "wb")) == NULL) {
    perror(copy);
    return 1;
  }
  int status = 0;
  for (int k = first_key; k < last_key; ++k) {
    const char* eq = strchr(argv[k], '=');
    if (eq == NULL) {
      fprintf(stderr, "ptykeys: %s is not LABEL=KEY\n", argv[k]);
      status = 2;
      break;
    }
    const char* key = eq + 1;
    const char* bytes = strlen(key) == 1 ? key : NULL;
    for (size_t j = 0; j < sizeof keys / sizeof keys[0] && bytes == NULL; ++j)
      if (strcmp(keys[j].name, key) == 0) bytes = keys[j].bytes;
    if (bytes == NULL) {
      fprintf(stderr, "ptykeys: no key %s\n", key);
      status = 2;
      break;
    }
    if (g_copy != NULL) fprintf(g_copy, "\n=== %.*s\n", (int)(eq - argv[k]), argv[k]);
    if (write(master, bytes, strlen(bytes)) < 0) {
      perror("write");
      status = 1;
      break;
    }
    g_scrolled = 0;
    const long got = drain(master, quiet);
    printf("%.*s %ld %d\n", (int)(eq - argv[k]), argv[k], got, g_scrolled);
    fflush(stdout);
  }
  if (g_copy != NULL) fclose(g_copy);
  kill(pid, SIGHUP);
  close(master);
  waitpid(pid, NULL, 0);
  return status;
}
