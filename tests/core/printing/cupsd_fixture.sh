#!/usr/bin/env bash
# A private CUPS scheduler for the printing tests: its own configuration, spool and unix socket under
# one folder, nothing shared with a system cupsd.
#   cupsd_fixture.sh start DIR   starts it, adds the queues, returns once it answers
#   cupsd_fixture.sh stop DIR    stops it by the PID it wrote and removes DIR
# Queues: "tarvo-receipts" (the default) and "tarvo-rejecting" (refuses every job). Both are file:
# devices whose pass-through driver copies the PDF as it is, to DIR/out/<queue>.pdf.
set -euo pipefail

action=${1:?start or stop}
dir=${2:?fixture folder}
socket=$dir/cups.sock
pid_file=$dir/cupsd.pid

stop() {
    [[ -f $pid_file ]] || return 0
    local pid
    pid=$(<"$pid_file")
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
    fi
    rm -f "$pid_file"
}

write_config() {
    mkdir -p "$dir"/{spool,tmp,cache,state,log,out,ppd}
    # Filters run as the unprivileged "lp" user when cupsd runs as root: they must reach these.
    chmod 0755 "$dir"
    chmod 1777 "$dir/out" "$dir/tmp"
    cat >"$dir/cupsd.conf" <<CONF
Listen $socket
LogLevel info
WebInterface No
Browsing No
DefaultShared No
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/printcap
FileDevice Yes
SystemGroup root
CONF
    # A raw file: queue writes nothing and still reports success; this driver copies the PDF as it is.
    # A filter gets the job's file as its sixth argument, or the document on its standard input.
    printf '#!/bin/sh\nif [ $# -ge 6 ]; then exec cat "$6"; fi\nexec cat\n' >"$dir/passthrough"
    chmod 0755 "$dir/passthrough"
    cat >"$dir/passthrough.ppd" <<PPD
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TARVOPT.PPD"
*Manufacturer: "Tarvo"
*Product: "(Receipt test printer)"
*ModelName: "Tarvo pass-through"
*ShortNickName: "Tarvo pass-through"
*NickName: "Tarvo pass-through"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 $dir/passthrough"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Roll80
*PageSize Roll80/80mm roll: ""
*CloseUI: *PageSize
*DefaultImageableArea: Roll80
*ImageableArea Roll80/80mm roll: "0 0 210 842"
*DefaultPaperDimension: Roll80
*PaperDimension Roll80/80mm roll: "210 842"
PPD
}

wait_until_answering() {
    local pid
    pid=$(<"$pid_file")
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        [[ -S $socket ]] && CUPS_SERVER=$socket lpstat -r 2>/dev/null | grep -q "is running" && return 0
        sleep 0.1
    done
    echo "cupsd did not answer; its log:" >&2
    cat "$dir/log/error_log" >&2 || true
    return 1
}

add_queue() {
    local name=$1 description=$2
    lpadmin -h "$socket" -p "$name" -E -v "file://$dir/out/$name.pdf" -P "$dir/passthrough.ppd" \
        -D "$description" 2>&1 | grep -v -i "deprecated" >&2 || true
}

start() {
    stop
    rm -rf "$dir"
    write_config
    setsid cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" \
        </dev/null >"$dir/log/cupsd.out" 2>&1 &
    echo $! >"$pid_file"
    wait_until_answering
    add_queue tarvo-receipts "Tarvo Receipts"
    add_queue tarvo-rejecting "Tarvo Rejecting"
    lpadmin -h "$socket" -d tarvo-receipts
    cupsreject -h "$socket" tarvo-rejecting
    CUPS_SERVER=$socket lpstat -d -a
}

case $action in
    start) start ;;
    stop) stop; rm -rf "$dir" ;;
    *) echo "unknown action: $action" >&2; exit 2 ;;
esac
