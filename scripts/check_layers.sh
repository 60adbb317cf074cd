#!/bin/sh
# Checks every #include "folder/header.h" of the tree against the table of
# the layers (src/layers.txt): a file may include headers of its own folder
# and of the folders its folder's line names, and each folder's line names
# only folders it includes and that stand on an earlier line, so no file
# includes a header of a higher layer and the link lines built from the
# table say what each folder really uses. A test folder of a layer
# (tests/db) may include what its layer may, its layer and tests/support.
# Outside src/platform no file of src/ includes a POSIX or terminal header:
# the host layer is the only way to the host. The code under the screens
# and the programs without a screen include no header of the console
# device: they report through the board's reporter.
#
#   sh scripts/check_layers.sh      (from anywhere; exits 1 on any fault)
set -e
cd "$(dirname "$0")/.."

files=$(sh scripts/code_files.sh)
# Each include line as "file<TAB>line<TAB>< or "<TAB>the header's name".
includes=$(for f in $files; do
  awk -v f="$f" '/^[ \t]*#[ \t]*include[ \t]*["<]/ {
    s = $0; sub(/^[ \t]*#[ \t]*include[ \t]*/, "", s)
    open = substr(s, 1, 1); s = substr(s, 2)
    end = index(s, open == "<" ? ">" : "\"")
    if (end > 0) print f "\t" FNR "\t" open "\t" substr(s, 1, end - 1) }' "$f"
done)
# The folders of src/ and tests/ that exist, so "x/y.h" can be told from an
# outside library's header.
dirs=$(ls -d src/*/ tests/*/ 2>/dev/null | sed 's|/$||')

printf '%s\n' "$includes" | awk -v dirs="$dirs" -v files="$files" '
  BEGIN {
    FS = "\t"
    n = split(dirs, d, "\n")
    for (i = 1; i <= n; i++) isdir[d[i]] = 1
    nf = split(files, fl, "\n")
    bad = 0
    # The host headers only src/platform includes.
    split("unistd.h fcntl.h dirent.h poll.h signal.h termios.h spawn.h pty.h utmp.h pwd.h grp.h " \
          "curses.h ncurses.h ncursesw/curses.h term.h iconv.h langinfo.h dlfcn.h pthread.h " \
          "ftw.h fnmatch.h glob.h wordexp.h", h, " ")
    for (i in h) host[h[i]] = 1
    # The console device, which only the toolkit, the screens and the
    # programs with a screen use: the code under the screens and the
    # programs without one report through the reporter.
    split("platform/console.h platform/headless_backend.h platform/tty_backend.h " \
          "platform/terminfo_caps.h platform/key_decode.h", dh, " ")
    for (i in dh) device[dh[i]] = 1
    split("src/core src/board src/db src/config src/listing src/tools src/files src/proc " \
          "src/primer src/update", nd, " ")
    for (i in nd) no_device[nd[i]] = 1
    # The table.
    table = "src/layers.txt"
    while ((getline line < table) > 0) {
      ++ln
      sub(/#.*/, "", line)
      k = split(line, w, /[ \t]+/)
      first = 1
      for (i = 1; i <= k; i++) {
        if (w[i] == "") continue
        if (first) {
          name = w[i]; first = 0
          if (name in order) { printf "%s:%d: %s is named twice\n", table, ln, name; bad = 1 }
          order[name] = ++count; names[count] = name; uses_list[name] = ""
          continue
        }
        if (!(w[i] in order)) {
          printf "%s:%d: %s uses %s, which is not on an earlier line\n", table, ln, name, w[i]
          bad = 1
        }
        may[name, w[i]] = 1
        uses_list[name] = uses_list[name] " " w[i]
      }
    }
    close(table)
    if (count == 0) { print "check_layers: no layers in " table; exit 1 }
  }

  # The table entry a folder of code belongs to ("" when none).
  function entry(folder,   parts, m) {
    if (folder ~ /^src\/[^\/]+$/) { sub(/^src\//, "", folder); return (folder in order) ? folder : "" }
    if (folder in order) return folder
    return ""
  }
  # Whether a file of the folder may include a header of the target.
  function allowed(folder, target,   e, layer) {
    e = entry(folder)
    if (e != "") return target == e || ((e, target) in may)
    if (folder ~ /^tests\/[^\/]+$/) {
      layer = folder; sub(/^tests\//, "", layer)
      if (layer in order)
        return target == layer || target == "tests/support" || target == folder || ((layer, target) in may)
    }
    return 0
  }
  function folder_of(path) { sub(/\/[^\/]*$/, "", path); return path }

  {
    file = $1; lineno = $2; name = $4
    folder = folder_of(file)
    if ($3 == "<") {
      if (folder ~ /^src\// && folder != "src/platform" && (name in host || name ~ /^sys\//)) {
        printf "%s:%s: includes <%s>: outside src/platform the host is reached through the host layer\n", \
          file, lineno, name
        bad = 1
      }
      next
    }
    if (index(name, "/") == 0) next  # a header of its own folder
    if ((name in device) && folder in no_device) {
      printf "%s:%s: includes \"%s\": below the screens the reporter (board/report.h) takes the place of the console\n", \
        file, lineno, name
      bad = 1
    }
    top = name; sub(/\/.*/, "", top)
    if (("src/" top) in isdir) target = top
    else if (("tests/" top) in isdir) target = "tests/" top
    else next  # an outside library
    if (target == entry(folder) || target == folder) next
    if (!allowed(folder, target)) {
      printf "%s:%s: includes \"%s\", a header of %s, which %s may not use (src/layers.txt)\n", \
        file, lineno, name, target, folder
      bad = 1
    }
    e = entry(folder)
    if (e != "") used[e, target] = 1
  }

  END {
    # Every folder of code is in the table (or is a test folder of a layer).
    for (i = 1; i <= nf; i++) {
      folder = folder_of(fl[i])
      if (folder == fl[i] || folder in seen) continue
      seen[folder] = 1
      if (entry(folder) != "") continue
      layer = folder; sub(/^tests\//, "", layer)
      if (folder ~ /^tests\/[^\/]+$/ && layer in order) continue
      printf "%s: a folder of code that src/layers.txt does not name\n", folder
      bad = 1
    }
    # Every use the table names is real.
    for (i = 1; i <= count; i++) {
      name = names[i]
      k = split(uses_list[name], w, " ")
      for (j = 1; j <= k; j++) {
        if (!((name, w[j]) in used)) {
          printf "src/layers.txt: %s names %s, but none of its files includes a header of it\n", name, w[j]
          bad = 1
        }
      }
    }
    if (bad) exit 1
    printf "check_layers: %d folders, every include as src/layers.txt allows\n", count
  }'
