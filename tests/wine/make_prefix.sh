#!/bin/sh
# Creates the build folder's Wine prefix, and the snapshot of it that private copies are made from, the first
# time the Windows tests run; later runs find them ready. ctest runs it as the set-up of every test under
# Wine, with WINEPREFIX and PLOVEN_WINE_SNAPSHOT set.
set -eu
ready="$WINEPREFIX/ploven-ready"
[ -f "$ready" ] && [ -d "$PLOVEN_WINE_SNAPSHOT" ] && exit 0
rm -rf "$WINEPREFIX" "$PLOVEN_WINE_SNAPSHOT"
wineboot -i
# The registry reaches the disk only when the prefix's server ends.
wineserver -w
"$(dirname "$0")/copy_prefix.sh" "$WINEPREFIX" "$PLOVEN_WINE_SNAPSHOT"
touch "$ready"
