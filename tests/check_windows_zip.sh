#!/usr/bin/env bash
# check_windows_zip.sh BUILD VERSION ICON TAP_KEY: makes the Windows zip with CPack, unpacks it and checks it
# as a player gets it: ploven.exe, README.txt and LICENSE.txt with Windows line ends; the program's version
# and icon resources; and the program, started from the unpacked folder under Wine, shows the title card and
# ends with status 1 on Escape (sent with TAP_KEY). Run by ctest on a 640 x 480 screen ($DISPLAY) with a Wine
# prefix of its own.
set -euo pipefail
build=$1
version=$2
icon=$3
tapKey=$4
. "$(dirname "$0")/support/package_check.sh"

(cd "$build" && cpack -G ZIP -B "$work/zip" >/dev/null)
zip=$work/zip/ploven-$version-windows.zip
[ -f "$zip" ] || { echo "FAIL: cpack made no $(basename "$zip")"; exit 1; }
mkdir "$work/player"
(cd "$work/player" && cmake -E tar xf "$zip")
folder=$work/player/ploven-$version-windows
contents=$(cd "$work/player" && find . -type f | sort | tr '\n' ' ')
expected="./ploven-$version-windows/LICENSE.txt ./ploven-$version-windows/README.txt ./ploven-$version-windows/ploven.exe "
[ "$contents" = "$expected" ] || { echo "FAIL: the zip holds $contents, not $expected"; exit 1; }

for text in README.txt LICENSE.txt; do
  lines=$(grep -c '' "$folder/$text")
  crlf=$(grep -c $'\r$' "$folder/$text" || true)
  [ "$lines" -eq "$crlf" ] || fail "$text has $((lines - crlf)) of its $lines lines without a Windows line end"
done
for word in Space Left Right Escape 1025 "Ploven $version"; do
  grep -qF -- "$word" "$folder/README.txt" || fail "README.txt does not mention $word"
done
grep -q 'MIT License' "$folder/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"

# The version strings as Explorer reads them, and the icon at the sizes of the project's .ico.
lacks=$(versionLacks "$folder/ploven.exe" "$version" | paste -sd, -)
[ -z "$lacks" ] || fail "the version resource of ploven.exe is wrong: $lacks"
[ -n "$(iconSizes "$icon")" ] && [ "$(iconSizes "$folder/ploven.exe")" = "$(iconSizes "$icon")" ] ||
  fail "the program's icon has the sizes '$(iconSizes "$folder/ploven.exe")', not those of $(basename "$icon"): $(iconSizes "$icon")"

# Started from the unpacked folder as Explorer would.
(cd "$folder" && exec wine ./ploven.exe) >"$work/game.log" 2>&1 &
game=$!
gameStart=$(startOf "$game")
if ! awaitTitle "$game" "$gameStart" "$titleTimeout" "$work/screen.png"; then
  cat "$work/game.log"
  echo "FAIL: the zip's program did not show its title card"
  exit 1
fi
# Escape released on the title ends it with status 1.
escapeEndsWithOne "the zip's program" "$game" "$gameStart" "$endTimeout" "$tapKey" || status=1
exit $status
