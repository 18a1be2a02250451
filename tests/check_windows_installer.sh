#!/usr/bin/env bash
# check_windows_installer.sh SETUP VERSION ICON READ_SHORTCUT TAP_KEY: the Windows installer as a player meets
# it, in a Wine prefix that has never seen the game: its manifest asks for no administrator, both it and the
# uninstaller it writes carry the version resource; a silent install puts the files in the user's programs
# folder, two Start menu entries with the game's icon (the game, and one player against two computers) and the
# uninstall key with its values; the program that each entry starts, with its options, shows the title card
# and ends with status 1 on Escape (sent with TAP_KEY); a silent uninstall leaves no file, shortcut or key.
# Run by ctest on a 640 x 480 screen ($DISPLAY) with a copy of the build's prefix of its own.
set -euo pipefail
setup=$1
version=$2
icon=$3
readShortcut=$4
tapKey=$5
. "$(dirname "$0")/support/package_check.sh"
# Wine would copy the Start menu entry into the desktop's own menus, outside the prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"
uninstallKey='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ploven'

[ -f "$setup" ] || { echo "FAIL: no installer at $setup"; exit 1; }
lacks=$(versionLacks "$setup" "$version" | paste -sd, -)
[ -z "$lacks" ] || fail "the installer's version resource is wrong: $lacks"
wrestool -x --raw -t 24 "$setup" 2>/dev/null | grep -q 'requestedExecutionLevel level="asInvoker"' ||
  fail "the installer's manifest does not let it run without administrator rights"

# Windows paths as the prefix's user has them, and the same on this side.
windowsVariable() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
localAppData=$(windowsVariable LOCALAPPDATA)
appData=$(windowsVariable APPDATA)
temp=$(windowsVariable TEMP)
folder="$localAppData\\Programs\\Ploven"
startMenu="$appData\\Microsoft\\Windows\\Start Menu\\Programs"
# Each entry's name and the options it starts the game with.
entries=("Ploven|" "Ploven Against Two Computers|--computer 2,3")
folderHere=$(winepath -u "$folder" 2>/dev/null)
tempHere=$(realpath -m "$(winepath -u "$temp" 2>/dev/null)")

# Everything on the prefix's disk but Windows' own folder and the temporary files, where the uninstaller's
# copy of itself stays as every NSIS uninstaller's does; and every registry entry naming the game, which
# reaches the registry's files once the prefix's server has ended.
drive=$(realpath "$WINEPREFIX/drive_c")
disk() { find "$drive" -path "$drive/windows" -prune -o -path "$tempHere" -prune -o -print | sort; }
registryMentions() {
  wineserver -w
  grep -il ploven "$WINEPREFIX"/*.reg || true
}
disk >"$work/disk-before"
[ -z "$(registryMentions)" ] || { echo "FAIL: the prefix's registry names Ploven before the install"; exit 1; }

wine "$setup" /S || fail "the silent install ended with status $?"

installed=$(cd "$folderHere" 2>/dev/null && find . -type f | sort | tr '\n' ' ')
expected="./LICENSE.txt ./README.txt ./ploven.exe ./uninstall.exe "
[ "$installed" = "$expected" ] || { echo "FAIL: $folder holds '$installed', not '$expected'"; exit 1; }
for program in ploven.exe uninstall.exe; do
  lacks=$(versionLacks "$folderHere/$program" "$version" | paste -sd, -)
  [ -z "$lacks" ] || fail "the version resource of the installed $program is wrong: $lacks"
done
[ -n "$(iconSizes "$icon")" ] && [ "$(iconSizes "$folderHere/ploven.exe")" = "$(iconSizes "$icon")" ] ||
  fail "the installed program's icon has the sizes '$(iconSizes "$folderHere/ploven.exe")', not $(iconSizes "$icon")"

# The Start menu entries, read as Explorer reads them: target, arguments, working folder and icon.
for entry in "${entries[@]}"; do
  name=${entry%%|*}
  options=${entry#*|}
  shortcut="$startMenu\\$name.lnk"
  [ -f "$(winepath -u "$shortcut" 2>/dev/null)" ] || { echo "FAIL: no Start menu entry at $shortcut"; exit 1; }
  wine "$readShortcut" "$shortcut" 2>&1 | tr -d '\r' >"$work/shortcut" || fail "the entry $name cannot be read"
  printf '%s\n' "$folder\\ploven.exe" "$options" "$folder" "$folder\\ploven.exe,0" >"$work/shortcut-expected"
  diff -u --label expected --label "Start menu entry $name" "$work/shortcut-expected" "$work/shortcut" ||
    fail "the Start menu entry $name does not start the installed program with its options and icon"
done

# The list of installed programs: name, version, publisher, icon and how to uninstall, quietly too.
wine reg query "$uninstallKey" 2>/dev/null | tr -d '\r' |
  sed -nE 's/^    (.+)    (REG_[A-Z_]+)    (.*)$/\1|\2|\3/p' | sort >"$work/key" || true
sort >"$work/key-expected" <<EOF
DisplayIcon|REG_SZ|$folder\\ploven.exe,0
DisplayName|REG_SZ|Ploven
DisplayVersion|REG_SZ|$version
InstallLocation|REG_SZ|$folder
NoModify|REG_DWORD|0x1
NoRepair|REG_DWORD|0x1
Publisher|REG_SZ|The Ploven developers
QuietUninstallString|REG_SZ|"$folder\\uninstall.exe" /S
URLInfoAbout|REG_SZ|https://ploven.example.org/
UninstallString|REG_SZ|"$folder\\uninstall.exe"
EOF
diff -u --label expected --label "$uninstallKey" "$work/key-expected" "$work/key" ||
  fail "the uninstall key does not hold the expected values"

# The program each entry names, started in its working folder with the entry's options, which it takes: the
# title card shows, and Escape released on it ends the game with status 1.
for entry in "${entries[@]}"; do
  name=${entry%%|*}
  read -r -a options <<<"${entry#*|}"
  (cd "$folderHere" && exec wine "$folder\\ploven.exe" "${options[@]}") >"$work/game.log" 2>&1 &
  game=$!
  gameStart=$(startOf "$game")
  if ! awaitTitle "$game" "$gameStart" "$titleTimeout" "$work/screen.png"; then
    cat "$work/game.log"
    echo "FAIL: the program of the entry $name did not show its title card"
    exit 1
  fi
  escapeEndsWithOne "the program of the entry $name" "$game" "$gameStart" "$endTimeout" "$tapKey" || status=1
  # Still there, the clean-up ends it.
  ! stillStarted "$game" "$gameStart" || exit 1
  game=
done

# The uninstaller runs on from a copy of itself in the temporary folder: its end is the prefix's end.
wine "$folderHere/uninstall.exe" /S || fail "the silent uninstall ended with status $?"
left=$(registryMentions | xargs -r -n 1 basename | paste -sd' ' -)
[ -z "$left" ] || fail "after the uninstall the registry still names Ploven in $left"
for entry in "${entries[@]}"; do
  [ ! -e "$(winepath -u "$startMenu\\${entry%%|*}.lnk" 2>/dev/null)" ] ||
    fail "the uninstall leaves the Start menu entry ${entry%%|*}"
done
disk >"$work/disk-after"
diff -u --label before --label after "$work/disk-before" "$work/disk-after" ||
  fail "the uninstall leaves files on the disk that the install made"
exit $status
