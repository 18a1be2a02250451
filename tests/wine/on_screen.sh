#!/bin/bash
# on_screen.sh GEOMETRY COMMAND...: runs a command under Wine on an Xvfb screen of its own (for instance
# 640x480x24), with a private copy of the build folder's prefix (its snapshot), and leaves neither the
# server, nor a Wine process, nor the copy behind. ctest runs the Windows tests that open windows with it.
set -euo pipefail
geometry=$1
shift
here=$(dirname "$0")
. "$here/../support/started_process.sh"

private=$(mktemp -d "$WINEPREFIX-screen.XXXXXX")
ready=$(mktemp -u "$private.ready.XXXXXX")
mkfifo "$ready"
xvfb=
xvfbStart=
finish() {
  WINEPREFIX="$private/prefix" wineserver -k 2>/dev/null || true
  # The server's own processes hold the screen until they are gone.
  WINEPREFIX="$private/prefix" wineserver -w 2>/dev/null || true
  if [ -n "$xvfb" ]; then
    ! stillStarted "$xvfb" "$xvfbStart" || kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$private" "$ready"
}
trap finish EXIT
trap 'exit 143' TERM INT

"$here/copy_prefix.sh" "$PLOVEN_WINE_SNAPSHOT" "$private/prefix"
# Xvfb writes its display number to the pipe once it accepts clients.
Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset 3>"$ready" >/dev/null 2>&1 &
xvfb=$!
xvfbStart=$(startOf "$xvfb")
read -r -t 30 display <"$ready"

DISPLAY=":$display" WINEPREFIX="$private/prefix" "$@"
