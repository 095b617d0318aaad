#!/usr/bin/env bash
# Starts (or stops) a throw-away PostgreSQL server for the cloud service's tests, from Debian's
# package: one data folder in /tmp, reached only through a Unix socket in that folder, so runs
# beside each other never meet. `start STATE` writes the connection URL to STATE/url (nothing
# when PostgreSQL cannot be had: the tests then skip and say why); `stop STATE` ends it.
set -uo pipefail
action=${1:?start or stop}
state=${2:?state folder}
mkdir -p "$state"

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
run() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
start)
  rm -f "$state/url"
  if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    echo "PostgreSQL is not installed (package postgresql); its cloud tests are skipped"
    exit 0
  fi
  if [ -f "$state/dir" ]; then "$0" stop "$state"; fi
  dir=$(mktemp -d /tmp/lidomere-pg-XXXXXX)
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  echo "$dir" > "$state/dir"
  if ! run "$bindir/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 >"$state/initdb.log" 2>&1; then
    cat "$state/initdb.log"; echo "initdb failed; the PostgreSQL cloud tests are skipped"; exit 0
  fi
  if ! run "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
      -o "-c listen_addresses='' -k $dir -c fsync=off -c synchronous_commit=on" start >/dev/null; then
    cat "$dir/server.log"; echo "PostgreSQL did not start; its cloud tests are skipped"; exit 0
  fi
  echo "postgresql://postgres@/postgres?host=$dir" > "$state/url"
  echo "PostgreSQL ready at $dir"
  ;;
stop)
  if [ -f "$state/dir" ]; then
    dir=$(cat "$state/dir")
    [ -n "$bindir" ] && [ -d "$dir/data" ] && run "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1
    rm -rf "$dir" "$state/dir" "$state/url"
  fi
  ;;
esac
exit 0
