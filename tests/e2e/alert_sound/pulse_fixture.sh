#!/usr/bin/env bash
# A private PulseAudio server for the alert's tests: one null sink, whose monitor records what the
# station plays, reached on a unix socket in one folder; nothing shared with a user's sound server.
#   pulse_fixture.sh start DIR   starts the server; clients use PULSE_SERVER=unix:DIR/native
#   pulse_fixture.sh stop DIR    stops the server by its PID and removes DIR
# The sink is "tarvo_alert"; its monitor source is "tarvo_alert.monitor".
set -euo pipefail

action=${1:?start or stop}
dir=${2:?fixture folder}

stop() {
    if [[ -f $dir/pid ]]; then
        local pid
        pid=$(cat "$dir/pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
}

start() {
    stop
    mkdir -p "$dir/runtime" "$dir/home"
    chmod 0700 "$dir/runtime"
    # Run as root it warns that it is meant for one user, and serves all the same. Without a
    # default script it loads only the sink and the socket named here.
    HOME=$dir/home XDG_RUNTIME_DIR=$dir/runtime setsid pulseaudio -n --daemonize=no --use-pid-file=no \
        --exit-idle-time=-1 --disallow-exit --disallow-module-loading=no -F /dev/null \
        --load="module-null-sink sink_name=tarvo_alert" \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
        --log-target=stderr </dev/null >"$dir/server.log" 2>&1 &
    echo $! >"$dir/pid"
    for _ in $(seq 100); do
        if PULSE_SERVER=unix:$dir/native pactl info >/dev/null 2>&1; then
            echo "PulseAudio answers on $dir/native"
            return 0
        fi
        sleep 0.1
    done
    echo "PulseAudio did not start; its log:" >&2
    cat "$dir/server.log" >&2
    return 1
}

case $action in
start) start ;;
stop) stop ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
