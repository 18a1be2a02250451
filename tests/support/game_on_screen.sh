# Sourced by the package tests: a game they started in the background (a child of the sourcing shell, so that
# its status can be had), followed on the X display $DISPLAY as a player sees it.
#   gameRunning PID                     succeeds while the game is running
#   awaitTitle PID SECONDS SHOT         succeeds once the game shows its title card, fails when it ends or
#                                       does not within SECONDS; the last screen stays in SHOT
#   escapeEndsWithOne WHAT PID SECONDS TAP_KEY
#                                       Escape released on the title (escape_on_title.sh, with TAP_KEY); the
#                                       game must end within SECONDS with status 1. Prints "FAIL: ..." naming
#                                       WHAT for each fault and fails on any.
gameOnScreen=$(dirname "${BASH_SOURCE[0]}")

# Asked of ps, not kill -0: a game started through sudo is root's, which kill -0 may not signal.
gameRunning() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ "$state" != Z* ]]
}

awaitTitle() {
  local pid=$1 seconds=$2 shot=$3
  for _ in $(seq $((seconds * 2))); do
    gameRunning "$pid" || return 1
    "$gameOnScreen/title_shown.sh" "$DISPLAY" "$shot" && return 0
    sleep 0.5
  done
  return 1
}

escapeEndsWithOne() {
  local what=$1 pid=$2 seconds=$3 tapKey=$4 exitStatus=0
  if ! "$gameOnScreen/escape_on_title.sh" "$DISPLAY" "$tapKey"; then
    echo "FAIL: $what did not take Escape"
    return 1
  fi
  for _ in $(seq $((seconds * 10))); do
    gameRunning "$pid" || break
    sleep 0.1
  done
  if gameRunning "$pid"; then
    echo "FAIL: $what does not end on Escape"
    return 1
  fi
  wait "$pid" || exitStatus=$?
  [ "$exitStatus" -eq 1 ] || { echo "FAIL: Escape ended $what with status $exitStatus, not 1"; return 1; }
}
