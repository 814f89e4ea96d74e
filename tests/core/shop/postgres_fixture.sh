#!/usr/bin/env bash
# A private PostgreSQL server for the shop register tests: its own cluster in one folder, reached on
# a unix socket in that folder only (no TCP), nothing shared with a system server.
#   postgres_fixture.sh start DIR    makes the cluster, starts it, adds role and database "tarvo"
#   postgres_fixture.sh pause DIR    stops the server by its PID and keeps the cluster
#   postgres_fixture.sh resume DIR   starts the kept cluster again
#   postgres_fixture.sh stop DIR     stops the server by its PID and removes DIR
# The server refuses to run as root: as root, the cluster belongs to the "postgres" user.
# Clients connect with "host=DIR user=tarvo dbname=tarvo".
set -euo pipefail

action=${1:?start, pause, resume or stop}
dir=${2:?fixture folder}
bin=/usr/lib/postgresql/15/bin
data=$dir/data

as_owner() {
    if [[ $(id -u) -eq 0 ]]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

server_pid() {
    [[ -f $data/postmaster.pid ]] && head -n 1 "$data/postmaster.pid"
}

pause() {
    local pid
    pid=$(server_pid) || return 0
    if kill -0 "$pid" 2>/dev/null; then
        kill -INT "$pid" # fast shutdown: open connections end at once
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
    fi
    rm -f "$data/postmaster.pid"
}

resume() {
    as_owner "$bin/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 30 \
        -o "-k $dir -c listen_addresses= -c fsync=off" start >/dev/null
}

start() {
    [[ -d $data ]] && pause
    rm -rf "$dir"
    mkdir -p "$dir"
    chmod 0755 "$dir"
    [[ $(id -u) -eq 0 ]] && chown postgres: "$dir"
    as_owner "$bin/initdb" -D "$data" -A trust -U postgres -E UTF8 --no-locale >"$dir/initdb.log"
    resume
    as_owner "$bin/psql" -h "$dir" -U postgres -d postgres -q -v ON_ERROR_STOP=1 \
        -c "CREATE ROLE tarvo LOGIN" -c "CREATE DATABASE tarvo OWNER tarvo"
    echo "PostgreSQL answers on $dir"
}

case $action in
    start) start ;;
    pause) pause ;;
    resume) resume ;;
    stop) pause; rm -rf "$dir" ;;
    *) echo "unknown action: $action" >&2; exit 2 ;;
esac
