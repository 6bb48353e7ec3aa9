#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole program's start and quit with its stored state: a defaults file with 200 saved
# lookups and an empty history, against the same file with 20,000 stored artists (written by
# build/bench/stored_state through the defaults store itself). Measured alternately, headless
# (QT_QPA_PLATFORM=offscreen) on a private session bus:
#   start: exec to the first painted frame (CORVALE_REPORT_FIRST_PAINT=1);
#   quit:  SIGTERM to exit, which saves the lookups and the history and writes the file, of a
#          program that has been running for a second and a half.
# Usage: bash bench/state.sh [runs] [corvale binary]     (needs a build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${CORVALE_STATE_BUS:-}" ]; then
  CORVALE_STATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${1:-10}
CORVALE=${2:-$BUILD_DIR/corvale}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$XDG_CONFIG_HOME/corvale" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
for artists in 0 20000; do
  "$BUILD_DIR/bench/stored_state" "$scratch/state-$artists.json" "$artists" 200
done
# Every run starts from the same file; the banner stays off (its page is not measured here)
# and the service address points nowhere, so no run waits on the network.
install_state() {
  sed -e 's/^{/{"ShowBanner": false, "ServiceURL": "http:\/\/127.0.0.1:9",/' "$scratch/state-$1.json" \
    >"$XDG_CONFIG_HOME/corvale/defaults.json"
}
now_us() { echo $((${EPOCHREALTIME/./})); }

start_ms() { # artists
  install_state "$1"
  local start end
  start=$(date +%s%3N)
  end=$(CORVALE_REPORT_FIRST_PAINT=1 "$CORVALE" 2>/dev/null | awk '$1 == "first-paint" { print $2 }' | head -1)
  echo $((end - start))
}
quit_ms() { # artists
  install_state "$1"
  "$CORVALE" >/dev/null 2>&1 &
  local pid=$! t0 t1
  sleep 1.5
  t0=$(now_us)
  kill -TERM "$pid"
  wait "$pid" || true
  t1=$(now_us)
  echo $(((t1 - t0) / 1000))
}
stats() { sort -n | awk '{ a[NR] = $1 } END { printf "%d %d", a[1], a[int((NR + 1) / 2)] }'; }

for what in start quit; do
  : >"$scratch/$what-0"
  : >"$scratch/$what-20000"
done
for _ in $(seq "$RUNS"); do
  for artists in 0 20000; do
    start_ms "$artists" >>"$scratch/start-$artists"
    quit_ms "$artists" >>"$scratch/quit-$artists"
  done
done
report() { # what, label
  local min0 med0 min1 med1
  read -r min0 med0 <<<"$(stats <"$scratch/$1-0")"
  read -r min1 med1 <<<"$(stats <"$scratch/$1-20000")"
  awk -v l="$2" -v a="$min0" -v b="$med0" -v c="$min1" -v d="$med1" \
    'BEGIN { printf "%-34s empty %4d %4d   20,000 artists %4d %4d   (%.2fx, %.2fx)\n", l, a, b, c, d, c / (a ? a : 1), d / (b ? b : 1) }'
}
echo "== $RUNS runs each, alternately (ms): min, median; 20,000 stored artists against the empty history"
report start "exec to the first painted frame"
report quit "SIGTERM to exit (saves)"
