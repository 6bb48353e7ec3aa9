#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cached /similar answers where a real user base lands: 20,000 distinct artists in the cache,
# asked at random, beside one artist asked again and again; wrk at 64 connections against one
# corvale-service on an SQLite cache, offline catalog. Every artist is asked once before (in
# order, as a warm-up), and the two runs alternate twice; the better of each is printed, as
# the machine's other load comes and goes.
# Usage: bash bench/service-many-artists.sh [seconds] [artists]
#   (needs build/Service/corvale-service, build/bench/service_cache_fill, wrk, curl)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
DURATION=${1:-10}
ARTISTS=${2:-20000}
PORT=${PORT:-18643}
BASE="http://127.0.0.1:$PORT"
scratch=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT

"$BUILD_DIR/bench/service_cache_fill" "$scratch/cache.sqlite" "$ARTISTS"
"$BUILD_DIR/Service/corvale-service" --listen "127.0.0.1:$PORT" --providers catalog --cache "$scratch/cache.sqlite" >/dev/null &
pid=$!
for _ in $(seq 50); do curl -fsS -o /dev/null "$BASE/version.txt" 2>/dev/null && break; sleep 0.1; done
source=$(curl -fsS -D - -o /dev/null "$BASE/similar?artist=Listener%20Artist%20$ARTISTS&format=tagged" | tr -d '\r' | awk -F': ' 'tolower($1) == "x-corvale-source" {print $2}')
[ "$source" = cache ] || { echo "the filled cache is not served (source: $source)" >&2; exit 1; }

cat >"$scratch/random.lua" <<LUA
math.randomseed(os.time())
request = function()
  return wrk.format(nil, "/similar?artist=Listener%20Artist%20" .. math.random(1, $ARTISTS) .. "&format=tagged")
end
LUA
cat >"$scratch/in-order.lua" <<LUA
n = 0
request = function()
  n = n % $ARTISTS + 1
  return wrk.format(nil, "/similar?artist=Listener%20Artist%20" .. n .. "&format=tagged")
end
LUA
rps() { awk '/^Requests\/sec:/ { printf "%.0f\n", $2 }'; }
one_url="$BASE/similar?artist=Listener%20Artist%201&format=tagged"
# One connection asks every artist in order, until all have been asked.
warm=$(wrk -t1 -c1 -d"$((ARTISTS / 2000 + 5))s" -s "$scratch/in-order.lua" "$BASE/" | awk '/requests in/ {print $1}')
[ "$warm" -ge "$ARTISTS" ] || { echo "the warm-up asked only $warm of $ARTISTS artists" >&2; exit 1; }
one=0 many=0
for _ in 1 2; do
  r=$(wrk -t2 -c64 -d"${DURATION}s" "$one_url" | rps); [ "$r" -gt "$one" ] && one=$r
  r=$(wrk -t2 -c64 -d"${DURATION}s" -s "$scratch/random.lua" "$BASE/" | rps); [ "$r" -gt "$many" ] && many=$r
done
echo "== wrk, 2 threads, 64 connections, ${DURATION}s; one process on SQLite, $ARTISTS artists cached"
awk -v one="$one" -v many="$many" -v n="$ARTISTS" 'BEGIN {
  printf "one artist again and again: %8d req/s\n%d artists at random:      %8d req/s   (%.2f of one artist)\n", one, n, many, many / one }'
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
echo "service resident memory after the runs: $((rss / 1024)) MiB"
