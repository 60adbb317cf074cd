#!/bin/sh
# Installs the Debian packages the build and the tests need, when run as root
# and something is missing. Safe to run again: it does nothing when all is there.
set -e
PKGS="cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux valgrind unzip"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "Installing:$missing"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
  else
    echo "Missing Debian packages:$missing (run as root to install them)" >&2
    exit 1
  fi
fi
