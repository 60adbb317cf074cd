#!/bin/sh
# Prints the C++ files of the tree, one path a line relative to its top: in a
# git checkout those git tracks and the new ones it does not ignore, else
# every one outside the build folders. The tree checks of scripts/test.sh
# (check_layers.sh, the format check) read this list.
set -e
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files --cached --others --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc' |
    while read -r f; do [ -f "$f" ] && printf '%s\n' "$f"; done
else
  find . \( -name 'build*' -o -name '.*' ! -name . \) -prune -o \
    \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print | sed 's|^\./||'
fi
