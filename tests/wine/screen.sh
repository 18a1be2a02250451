#!/bin/sh
# The one Xvfb screen that every test under Wine shares: Wine's desktop process belongs to the prefix's
# server and stays on the display of the first program that needed it, so programs on screens of their own
# would lose it when that screen ends.
#   screen.sh start FILE      start the screen, FILE records its display number, process id and start time
#   screen.sh stop FILE       stop it
#   screen.sh run FILE cmd... run a command on it, with Mesa's software rasteriser
set -eu
. "$(dirname "$0")/../support/started_process.sh"
action=$1
file=$2
shift 2
# The screen that FILE names, while it still runs: a run that ended early leaves the file behind.
stopScreen() {
    [ -f "$file" ] || return 0
    read -r _ server start <"$file" || true
    ! stillStarted "$server" "$start" || kill "$server" 2>/dev/null || true
    rm -f "$file"
}
case "$action" in
start)
    stopScreen
    dir=$(mktemp -d)
    mkfifo "$dir/display"
    # Detached from the test's output, so that ctest does not wait for the server.
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" </dev/null >/dev/null 2>&1 &
    server=$!
    read -r number <"$dir/display"
    rm -rf "$dir"
    echo "$number $server $(startOf "$server")" >"$file"
    ;;
stop)
    stopScreen
    ;;
run)
    DISPLAY=":$(cut -d' ' -f1 "$file")"
    LIBGL_ALWAYS_SOFTWARE=1
    export DISPLAY LIBGL_ALWAYS_SOFTWARE
    exec "$@"
    ;;
esac
