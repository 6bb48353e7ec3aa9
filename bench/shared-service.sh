#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Figures of one service for many listeners, on this machine: a PostgreSQL server of its own
# (initdb/pg_ctl in a scratch folder, as the postgres user when run as root), corvale-service
# processes sharing its database, nginx in front of them with the packaged site's proxy
# settings, and a local fake upstream that counts what reaches it.
#   1. a cache miss (offline catalog, first lookup of 40 names, curl's total time) on
#      PostgreSQL beside the same on SQLite: median and the ratio;
#   2. 100 clients asking one new artist at once, spread over two processes: the requests that
#      reach the fake MusicBrainz and ListenBrainz (one each is the aim);
#   3. cached /similar answers through nginx (its answer cache off, so the processes answer)
#      with 1, 2 and 4 processes on PostgreSQL, and one process on SQLite asked directly:
#      wrk, 64 connections. nginx, the processes and wrk share the machine's cores.
# Usage: bash bench/shared-service.sh [seconds per wrk run]
#   (needs build/Service/corvale-service, postgresql, nginx, wrk, curl, python3)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
DURATION=${1:-10}
SERVICE="$PWD/$BUILD_DIR/Service/corvale-service"
[ -x "$SERVICE" ] || { echo "build $SERVICE first" >&2; exit 1; }
PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
NGINX=$(command -v nginx || echo /usr/sbin/nginx)

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
as_postgres=()
[ "$(id -u)" -eq 0 ] && as_postgres=(runuser -u postgres --)

scratch=$(mktemp -d)
chmod 755 "$scratch"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -d "$scratch/pg/data" ] && "${as_postgres[@]}" "$PGBIN/pg_ctl" -D "$scratch/pg/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

echo "== PostgreSQL ($PGBIN)"
mkdir -p "$scratch/pg/socket"
[ "$(id -u)" -eq 0 ] && chown -R postgres:postgres "$scratch/pg"
pg_port=$(free_port)
"${as_postgres[@]}" "$PGBIN/initdb" -D "$scratch/pg/data" -U corvale -A trust -E UTF8 --locale=C >/dev/null
"${as_postgres[@]}" "$PGBIN/pg_ctl" -D "$scratch/pg/data" -l "$scratch/pg/log" -w \
  -o "-p $pg_port -k $scratch/pg/socket -c listen_addresses=127.0.0.1 -c max_connections=100" start >/dev/null
database() { "$PGBIN/psql" -h 127.0.0.1 -p "$pg_port" -U corvale -d postgres -qc "CREATE DATABASE $1" >/dev/null; echo "postgresql://corvale@127.0.0.1:$pg_port/$1"; }

# MusicBrainz and ListenBrainz, answering after 200 ms, counting the requests in a file.
cat >"$scratch/upstream.py" <<'PY'
import http.server, socketserver, sys, time, threading
count = {"ws": 0, "labs": 0}
lock = threading.Lock()
MB = b'{"count":1,"artists":[{"id":"8f6bd1e4-fbe1-4f50-aa9b-94c450ec0f11","score":100,"name":"New Artist"}]}'
LB = b'[' + b','.join(b'{"artist_mbid":"00000000-0000-4000-8000-0000000000%02d","name":"Similar %d","score":%d}' % (i, i, 4000 - 50 * i) for i in range(40)) + b']'
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_GET(self):
        kind = "ws" if self.path.startswith("/ws/") else "labs"
        with lock:
            count[kind] += 1
            open(sys.argv[2], "w").write("%d %d\n" % (count["ws"], count["labs"]))
        time.sleep(0.2)
        body = MB if kind == "ws" else LB
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args): pass
class Server(socketserver.ThreadingMixIn, http.server.HTTPServer): daemon_threads = True
Server(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
PY
upstream_port=$(free_port)
echo "0 0" >"$scratch/upstream.count"
python3 "$scratch/upstream.py" "$upstream_port" "$scratch/upstream.count" &
pids+=($!)

start_service() { # port cache providers [options…]
  local port=$1 cache=$2 providers=$3; shift 3
  "$SERVICE" --listen "127.0.0.1:$port" --cache "$cache" --providers "$providers" \
    --musicbrainz-url "http://127.0.0.1:$upstream_port" --listenbrainz-url "http://127.0.0.1:$upstream_port/labs" "$@" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do curl -fsS -o /dev/null "http://127.0.0.1:$port/version.txt" 2>/dev/null && return; sleep 0.1; done
  echo "corvale-service on $port did not start" >&2; exit 1
}
stop_services() { for pid in "${pids[@]:1}"; do kill "$pid" 2>/dev/null || true; done; wait "${pids[@]:1}" 2>/dev/null || true; pids=("${pids[0]}"); }

names=$(grep -v '^#' Service/data/catalog.txt | grep . | cut -d'|' -f1 | sed 's/ *$//' | head -n 40 | python3 -c 'import sys, urllib.parse; [print(urllib.parse.quote(l.strip())) for l in sys.stdin]')
miss_median() { # base → median ms of the first lookup of each name
  for name in $names; do curl -s -o /dev/null -w '%{time_total}\n' "$1/similar?artist=$name&format=tagged"; done |
    sort -n | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)]*1000}'
}

echo "== 1. a cache miss served from the offline catalog, 40 names"
p=$(free_port); start_service "$p" "$scratch/miss.sqlite" catalog
sqlite_miss=$(miss_median "http://127.0.0.1:$p"); stop_services
p=$(free_port); start_service "$p" "$(database miss)" catalog
pg_miss=$(miss_median "http://127.0.0.1:$p"); stop_services
awk -v s="$sqlite_miss" -v p="$pg_miss" 'BEGIN { printf "  median: SQLite %.2f ms, PostgreSQL %.2f ms (%.2f×)\n", s, p, p / s }'

echo "== 2. 100 clients ask one new artist at once, over two processes on one database"
shared=$(database race)
p1=$(free_port); start_service "$p1" "$shared" listenbrainz
p2=$(free_port); start_service "$p2" "$shared" listenbrainz
echo "0 0" >"$scratch/upstream.count"
seq 100 | xargs -P 100 -I{} sh -c 'port=$(( {} % 2 == 0 ? '"$p1"' : '"$p2"' )); curl -s -o /dev/null -w "%{http_code}\n" "http://127.0.0.1:$port/similar?artist=New%20Artist&format=tagged"' \
  >"$scratch/race.codes"
read -r ws labs <"$scratch/upstream.count"
echo "  answers: $(sort "$scratch/race.codes" | uniq -c | awk '{printf "%s×%s ", $1, $2}')"
echo "  upstream requests: MusicBrainz $ws, ListenBrainz $labs"
stop_services

echo "== 3. cached answers, wrk 2 threads, 64 connections, ${DURATION}s"
rps() { awk '/^Requests\/sec:/ { printf "%.0f\n", $2 }'; }
path="/similar?artist=Radiohead&format=tagged"
p=$(free_port); start_service "$p" "$scratch/load.sqlite" catalog
curl -fsS -o /dev/null "http://127.0.0.1:$p$path"
sqlite_rps=$(wrk -t2 -c64 -d"${DURATION}s" "http://127.0.0.1:$p$path" | rps); stop_services
printf '  %-34s %8d req/s\n' "1 process on SQLite, direct" "$sqlite_rps"
load_db=$(database load)
nginx_port=$(free_port)
mkdir -p "$scratch/nginx"
for n in 1 2 4; do
  servers=""
  for _ in $(seq "$n"); do p=$(free_port); start_service "$p" "$load_db" catalog; servers+="    server 127.0.0.1:$p;"$'\n'; done
  cat >"$scratch/nginx/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $scratch/nginx/nginx.pid;
error_log $scratch/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $scratch/nginx/body;
  proxy_temp_path $scratch/nginx/proxy;
  fastcgi_temp_path $scratch/nginx/fastcgi;
  uwsgi_temp_path $scratch/nginx/uwsgi;
  scgi_temp_path $scratch/nginx/scgi;
  keepalive_requests 1000000;
  upstream corvale_service {
    least_conn;
$servers    keepalive 64;
  }
  server {
    listen 127.0.0.1:$nginx_port;
    location / {
      proxy_pass http://corvale_service;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header Host \$host;
    }
  }
}
CONF
  "$NGINX" -p "$scratch/nginx" -c "$scratch/nginx/nginx.conf" &
  nginx_pid=$!
  for _ in $(seq 100); do curl -fsS -o /dev/null "http://127.0.0.1:$nginx_port$path" 2>/dev/null && break; sleep 0.1; done
  for _ in $(seq $((n * 4))); do curl -fsS -o /dev/null "http://127.0.0.1:$nginx_port$path"; done # each process has it in memory
  r=$(wrk -t2 -c64 -d"${DURATION}s" "http://127.0.0.1:$nginx_port$path" | rps)
  kill "$nginx_pid"; wait "$nginx_pid" 2>/dev/null || true
  stop_services
  printf '  %-34s %8d req/s  (%d per process, %.2f× one on SQLite)\n' "$n on PostgreSQL behind nginx" "$r" $((r / n)) "$(awk -v a="$r" -v b="$sqlite_rps" 'BEGIN {print a / b}')"
done
