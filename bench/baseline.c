/* baseline: the plain programs the benchmark (bench/run.sh) measures yorl's
 * jobs against, each doing the least work the job's result needs in one
 * process, so that process start-up does not flatter the ratios.
 *
 *   baseline save DLDIR DB      lists and stats every file of DLDIR, reads
 *                               DB, writes it to DB.tmp, fsyncs it, renames
 *                               it over DB and fsyncs DB's folder (loading
 *                               an area with the disk check and saving it)
 *   baseline copy OUTDIR FILE...  copies each FILE into a new file of the
 *                               same name in OUTDIR, then sync() (writing
 *                               the DIR files)
 *
 * Exit status 0, or 1 when a file could not be read or written. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char buf[1 << 17];

/* Copies all of in to out; 0 or -1. */
static int pump(int in, int out) {
  for (;;) {
    const ssize_t n = read(in, buf, sizeof buf);
    if (n < 0) return -1;
    if (n == 0) return 0;
    if (write(out, buf, (size_t)n) != n) return -1;
  }
}

static int save(const char* dldir, const char* db) {
  DIR* d = opendir(dldir);
  if (d == NULL) return 1;
  struct dirent* e;
  long files = 0;
  while ((e = readdir(d)) != NULL) {
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, 0) == 0) ++files;
  }
  closedir(d);
  char tmp[4096];
  snprintf(tmp, sizeof tmp, "%s.tmp", db);
  const int in = open(db, O_RDONLY);
  const int out = open(tmp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || pump(in, out) != 0 || fsync(out) != 0) return 1;
  close(in);
  close(out);
  if (rename(tmp, db) != 0) return 1;
  char folder[4096];
  snprintf(folder, sizeof folder, "%s", db);
  const int dfd = open(dirname(folder), O_RDONLY | O_DIRECTORY);
  if (dfd < 0 || fsync(dfd) != 0) return 1;
  close(dfd);
  return files > 0 ? 0 : 1;
}

static int copy(const char* outdir, int n, char** files) {
  for (int i = 0; i < n; ++i) {
    char path[4096];
    char name[4096];
    snprintf(name, sizeof name, "%s", files[i]);
    snprintf(path, sizeof path, "%s/%s", outdir, basename(name));
    const int in = open(files[i], O_RDONLY);
    const int out = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || pump(in, out) != 0) return 1;
    close(in);
    close(out);
  }
  sync();
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 4 && strcmp(argv[1], "save") == 0) return save(argv[2], argv[3]);
  if (argc >= 3 && strcmp(argv[1], "copy") == 0) return copy(argv[2], argc - 3, argv + 3);
  fprintf(stderr,
          "usage: baseline save DLDIR DB | copy OUTDIR FILE...\n");
  return 2;
}
