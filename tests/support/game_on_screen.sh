# Sourced by the Windows package tests: a game they started in the background (a child of the sourcing
# shell, so that its status can be had), followed on the X display $DISPLAY as a player sees it.
#   awaitTitle PID SECONDS SHOT         succeeds once the game shows its title card, fails when it ends or
#                                       does not within SECONDS; the last screen stays in SHOT
#   escapeEndsWithOne WHAT PID SECONDS TAP_KEY
#                                       Escape released on the title (escape_on_title.sh, with TAP_KEY); the
#                                       game must end within SECONDS with status 1. Prints "FAIL: ..." naming
#                                       WHAT for each fault and fails on any.
gameOnScreen=$(dirname "${BASH_SOURCE[0]}")

awaitTitle() {
  local pid=$1 seconds=$2 shot=$3
  for _ in $(seq $((seconds * 2))); do
    kill -0 "$pid" 2>/dev/null || return 1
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
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: $what does not end on Escape"
    return 1
  fi
  wait "$pid" || exitStatus=$?
  [ "$exitStatus" -eq 1 ] || { echo "FAIL: Escape ended $what with status $exitStatus, not 1"; return 1; }
}
