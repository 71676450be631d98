#!/usr/bin/env bash
# A throwaway PostgreSQL 15 server for the test runs.
#
#   scripts/ci-postgres.sh start DIR   initdb and start a server under DIR (absolute or
#                                      relative to the current folder; data
#                                      folder DIR/data, socket folder DIR/socket),
#                                      listening on 127.0.0.1 only, with trust
#                                      authentication for loopback connections only;
#                                      writes its connection string to DIR/conninfo
#   scripts/ci-postgres.sh stop DIR    stop it (nothing to do when it is not running)
#
# Run as root (CI) the server runs as the postgres user through runuser; run as
# another user, it runs as that user.  The server is tuned for throwaway data:
# no fsync, no synchronous commit.
set -euo pipefail

bindir=/usr/lib/postgresql/15/bin
if [ ! -x "$bindir/pg_ctl" ]; then
  echo "ci-postgres: PostgreSQL 15 is not installed ($bindir/pg_ctl is missing); run scripts/install-deps.sh --tests" >&2
  exit 1
fi

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  local p
  for p in $(seq 55432 55532); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return; fi
  done
  echo "ci-postgres: no free port between 55432 and 55532" >&2
  exit 1
}

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi

case "$cmd" in
start)
  mkdir -p "$dir/data" "$dir/socket"
  dir=$(cd "$dir" && pwd)  # the server and its logs need the folder's full path
  chmod 700 "$dir/data"
  if [ "$(id -u)" -eq 0 ]; then chown -R postgres:postgres "$dir"; fi
  cd "$dir"  # the server user must be able to stand in the working folder
  as_server "$bindir/initdb" -D "$dir/data" -U postgres --auth=reject --encoding=UTF8 --locale=C >"$dir/initdb.log"
  # Loopback only, without password; nothing else may connect.
  cat >"$dir/data/pg_hba.conf" <<'HBA'
host all all 127.0.0.1/32 trust
host all all ::1/128 trust
HBA
  port=$(free_port)
  as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start -o \
    "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir/socket \
     -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" >/dev/null
  "$bindir/psql" -q -X -h 127.0.0.1 -p "$port" -U postgres -d postgres -c "CREATE DATABASE kestav_test" >/dev/null
  echo "host=127.0.0.1 port=$port user=postgres dbname=kestav_test" >"$dir/conninfo"
  echo "ci-postgres: server on 127.0.0.1:$port ($dir)"
  ;;
stop)
  if [ -f "$dir/data/postmaster.pid" ]; then
    dir=$(cd "$dir" && pwd)
    cd "$dir"
    as_server "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
  fi
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
