#!/bin/sh
# Creates the build folder's Wine prefix the first time the Windows tests run; later runs find it ready.
# ctest runs it as the set-up of every test under Wine, with WINEPREFIX set.
set -eu
ready="$WINEPREFIX/ploven-ready"
[ -f "$ready" ] && exit 0
rm -rf "$WINEPREFIX"
wineboot -i
# The registry reaches the disk only when the prefix's server ends.
wineserver -w
touch "$ready"
