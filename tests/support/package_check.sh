# Sourced first by the Windows package tests, with what they all begin with: what Explorer reads from an
# executable (windows_resources.sh) and the game followed on the screen (game_on_screen.sh), and
#   $work         a scratch folder, removed at the end with the game still running in the background, whose
#                 process id and start time (started_process.sh) the test keeps in $game and $gameStart
#   fail TEXT     prints "FAIL: TEXT" and lets the check go on; it ends with $status, 1 after any failure
#   $titleTimeout and $endTimeout, the seconds that the title card and Escape's end may take
packageCheck=$(dirname "${BASH_SOURCE[0]}")
. "$packageCheck/windows_resources.sh"
. "$packageCheck/game_on_screen.sh"
titleTimeout=30
endTimeout=15

work=$(mktemp -d)
game=
gameStart=
cleanUp() {
  ! stillStarted "$game" "$gameStart" || kill -KILL "$game" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanUp EXIT

status=0
fail() {
  echo "FAIL: $*"
  status=1
}
