# Sourced by the package tests: a game they started in the background (a child of the sourcing shell, so that
# its status can be had), named by its id and start time (started_process.sh, which reads them for a game
# started through sudo too), followed on the X display $DISPLAY as a player sees it.
#   awaitTitle PID START SECONDS SHOT   succeeds once the game shows its title card, fails when it ends or
#                                       does not within SECONDS; the last screen stays in SHOT
#   escapeEndsWithOne WHAT PID START SECONDS TAP_KEY
#                                       Escape released on the title (escape_on_title.sh, with TAP_KEY); the
#                                       game must end within SECONDS with status 1. Prints "FAIL: ..." naming
#                                       WHAT for each fault and fails on any.
gameOnScreen=$(dirname "${BASH_SOURCE[0]}")
. "$gameOnScreen/started_process.sh"

awaitTitle() {
  local pid=$1 start=$2 seconds=$3 shot=$4
  for _ in $(seq $((seconds * 2))); do
    stillStarted "$pid" "$start" || return 1
    "$gameOnScreen/title_shown.sh" "$DISPLAY" "$shot" && return 0
    sleep 0.5
  done
  return 1
}

escapeEndsWithOne() {
  local what=$1 pid=$2 start=$3 seconds=$4 tapKey=$5 exitStatus=0
  if ! "$gameOnScreen/escape_on_title.sh" "$DISPLAY" "$tapKey"; then
    echo "FAIL: $what did not take Escape"
    return 1
  fi
  for _ in $(seq $((seconds * 10))); do
    stillStarted "$pid" "$start" || break
    sleep 0.1
  done
  if stillStarted "$pid" "$start"; then
    echo "FAIL: $what does not end on Escape"
    return 1
  fi
  wait "$pid" || exitStatus=$?
  [ "$exitStatus" -eq 1 ] || { echo "FAIL: Escape ended $what with status $exitStatus, not 1"; return 1; }
}
