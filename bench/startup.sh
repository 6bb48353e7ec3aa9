#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up and memory of corvale on a private X server (Xvfb), beside a minimal Qt Widgets
# window built with the same Qt (build/bench/minimal_window), measured alternately in one run
# so that both see the same machine:
#   1. exec to the first painted frame: the minimal window, corvale with the banner off, and
#      with it on; corvale starts with five saved lookups and its local service answering;
#   2. exec to the banner settled (its frame and pictures shown), against the minimal window's
#      first frame;
#   3. resident memory after 10 s: the minimal window, corvale without and with the banner
#      (the app's own process and any child processes it started).
# Usage: bash bench/startup.sh [runs]     (needs Xvfb, a build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${1:-10}
PORT=${PORT:-18652}
scratch=$(mktemp -d)
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
"$BUILD_DIR/Service/corvale-service" --listen "127.0.0.1:$PORT" --providers catalog --cache "$scratch/cache.sqlite" >/dev/null 2>&1 &
service=$!
trap 'kill $xvfb $service 2>/dev/null || true; rm -rf "$scratch"' EXIT
sleep 1
export DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime
# A fresh user: no music index or cache of an earlier run.
export XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache
mkdir -p "$XDG_CONFIG_HOME/corvale" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
settings() { # banner on or off
  printf '{"ServiceURL":"http://127.0.0.1:%s","ShowBanner":%s,"CorrelationLookupNodes":["Massive Attack","Radiohead","Björk","Portishead","Air"]}\n' "$PORT" "$1" \
    > "$XDG_CONFIG_HOME/corvale/defaults.json"
}

# Milliseconds from exec to the line the program prints ("<what> <ms since the epoch>").
measure() { # what, command...
  local what=$1; shift
  local start end
  start=$(date +%s%3N)
  end=$(dbus-run-session -- "$@" 2>/dev/null | awk -v w="$what" '$1 == w { print $2 }' | head -1)
  echo $((end - start))
}
stats() { sort -n | awk '{ a[NR] = $1 } END { printf "%d %d", a[1], a[int((NR + 1) / 2)] }'; }

: >"$scratch/floor"; : >"$scratch/off"; : >"$scratch/on"; : >"$scratch/settled"
for _ in $(seq "$RUNS"); do
  measure first-paint "$BUILD_DIR/bench/minimal_window" >>"$scratch/floor"
  settings false
  CORVALE_REPORT_FIRST_PAINT=1 measure first-paint "$BUILD_DIR/corvale" >>"$scratch/off"
  settings true
  CORVALE_REPORT_FIRST_PAINT=1 measure first-paint "$BUILD_DIR/corvale" >>"$scratch/on"
  CORVALE_REPORT_BANNER=1 measure banner "$BUILD_DIR/corvale" >>"$scratch/settled"
done
read -r floor_min floor_med <<<"$(stats <"$scratch/floor")"
line() { # label, file
  local min med
  read -r min med <<<"$(stats <"$2")"
  awk -v l="$1" -v a="$min" -v b="$floor_min" -v c="$med" -v d="$floor_med" \
    'BEGIN { printf "%-28s %5d %5d   (%.2fx, %.2fx)\n", l, a, c, a / b, c / d }'
}
echo "== exec to the first painted frame, $RUNS runs each, alternately (ms): min, median, and against the minimal window"
echo "minimal Qt window             $floor_min $floor_med"
line "corvale, banner off" "$scratch/off"
line "corvale, banner on" "$scratch/on"
echo "== exec to the banner settled (ms): min, median, and against the minimal window's first frame"
line "corvale, banner settled" "$scratch/settled"

rss() { # command...: the resident memory 10 s after start, of the process and its children (MiB)
  dbus-run-session -- "$@" >/dev/null 2>&1 &
  local runner=$!
  sleep 10
  local name app total=0
  name=$(basename "$1")
  app=$(pgrep -n -x "$name")
  for pid in $app $(pgrep -P "$app" 2>/dev/null); do
    total=$((total + $(awk '/VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)))
  done
  echo "$(( $(pgrep -P "$app" 2>/dev/null | wc -l) )) children, $(awk -v k="$total" 'BEGIN { printf "%.1f", k / 1024 }') MiB"
  kill "$app" 2>/dev/null; wait "$runner" 2>/dev/null || true
}
echo "== resident memory after 10 s (the process and any children it started)"
echo "minimal Qt window      $(rss "$BUILD_DIR/bench/minimal_window" --stay)"
settings false
echo "corvale, banner off    $(rss "$BUILD_DIR/corvale")"
settings true
echo "corvale, banner on     $(rss "$BUILD_DIR/corvale")"
