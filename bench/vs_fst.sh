#!/bin/sh
# ravek's residue check side by side with a finite-state cascade (foma) on the same random
# feature rules and words; prints a table of wall times, ratios and peak memory.
#   bench/vs_fst.sh [--words N] [--rules 10,20,40] [--runs N] [--before OTHER_RAVEK]
# Installs foma and GNU time with apt-get when they are missing (never in CI: there it stops).
set -e
cd "$(dirname "$0")/.."
need=""
command -v foma >/dev/null 2>&1 && command -v flookup >/dev/null 2>&1 || need="$need foma"
[ -x /usr/bin/time ] || need="$need time"
if [ -n "$need" ]; then
  if [ -n "$CI" ]; then
    echo "vs_fst.sh: missing$need; not installed in CI" >&2
    exit 1
  fi
  apt-get install -y $need >/dev/null || { apt-get update >/dev/null && apt-get install -y $need >/dev/null; }
fi
[ -x build/ravek ] || make build
exec python3 bench/vs_fst.py "$@"
