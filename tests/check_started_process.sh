#!/usr/bin/env bash
# A process started in the background is taken to be running, and is stopped, only while its id still names
# it (started_process.sh): not once it has ended, been reaped or become a zombie, nor when the id names a
# later process; a name with spaces and parentheses keeps its start. The shared screen's stop leaves alone
# the process that a stale record's id now names.
set -euo pipefail
here=$(dirname "$0")
. "$here/support/started_process.sh"

work=$(mktemp -d)
# Each child as "id start", stopped at the end only while it is still that child.
children=()
keep() {
  children+=("$1 $(startOf "$1")")
}
cleanUp() {
  local child
  for child in "${children[@]}"; do
    if stillStarted "${child% *}" "${child#* }"; then
      kill -KILL "${child% *}" || true
      wait "${child% *}" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanUp EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A FIFO that no one writes: a reader of it blocks until it is killed.
mkfifo "$work/never"

# A child that blocks until the test ends; its id in $child.
sleeper() {
  cat "$work/never" &
  child=$!
  keep "$child"
}

# Gone and reaped: its id stands for no process, and the record of its start names nothing.
sleeper
ended=$child
endedStart=$(startOf "$ended")
kill "$ended"
wait "$ended" || true
! stillStarted "$ended" "$endedStart" || fail "an ended, reaped process is taken to be running"

# Still running, under the start recorded for it: running, and the guarded stop ends it.
sleeper
started=$child
startedStart=$(startOf "$started")
[ -n "$startedStart" ] || fail "a running process has no start time"
stillStarted "$started" "$startedStart" || fail "a running process is taken to have ended"

# A reused id: a live process under the start of the one that ended before it.
sleeper
later=$child
! stillStarted "$later" "$endedStart" || fail "the process that now has an id is taken for the one that had it"
! stillStarted "$later" "" || fail "a process with no recorded start is taken to be running"

# A zombie, which no one has reaped yet, has ended: its parent has become a program that never waits.
mkfifo "$work/end" "$work/zombie"
bash -c 'read -r _ <"$1" & echo $! >"$2"; exec cat "$3"' _ "$work/end" "$work/zombie" "$work/never" &
parent=$!
keep "$parent"
read -r zombie <"$work/zombie"
zombieStart=$(startOf "$zombie")
stillStarted "$zombie" "$zombieStart" || fail "the child to be a zombie is taken to have ended too soon"
for _ in $(seq 100); do
  [ "$(cat "/proc/$parent/comm")" != cat ] || break
  sleep 0.1
done
echo >"$work/end"
for _ in $(seq 100); do
  [ "$(statAfterName "$zombie" | cut -d' ' -f1)" != Z ] || break
  sleep 0.1
done
[ "$(statAfterName "$zombie" | cut -d' ' -f1)" = Z ] || fail "no zombie came about"
! stillStarted "$zombie" "$zombieStart" || fail "a zombie is taken to be running"

# Wine names a process after its program, which may hold spaces and parentheses: its start stays the same.
mkfifo "$work/rename" "$work/renamed"
bash -c 'read -r _ <"$1"; printf "%s" "a) b (c" >/proc/$BASHPID/comm; echo >"$2"; read -r _ <"$3"' \
  _ "$work/rename" "$work/renamed" "$work/never" &
renamed=$!
keep "$renamed"
renamedStart=$(startOf "$renamed")
echo >"$work/rename"
read -r _ <"$work/renamed"
[ "$(cat "/proc/$renamed/comm")" = "a) b (c" ] || fail "the renamed process is called $(cat "/proc/$renamed/comm")"
[ "$(startOf "$renamed")" = "$renamedStart" ] ||
  fail "a name with spaces and parentheses moves the start from $renamedStart to $(startOf "$renamed")"
stillStarted "$renamed" "$renamedStart" || fail "a process with spaces and parentheses in its name is taken to have ended"

# The shared screen's stop: a record whose id now names another process leaves that process running; the
# record of the screen's own process stops it. Either way the record goes.
record=$work/screen
echo "0 $later $endedStart" >"$record"
"$here/wine/screen.sh" stop "$record"
stillStarted "$later" "$(startOf "$later")" || fail "the screen's stop killed the process that now has its id"
[ ! -e "$record" ] || fail "the screen's stop leaves a stale record"
echo "0 $started $startedStart" >"$record"
"$here/wine/screen.sh" stop "$record"
status=0
wait "$started" || status=$?
[ "$status" -eq 143 ] || fail "the screen's stop did not end its own process (status $status)"

[ "$failures" -eq 0 ] || exit 1
echo "started processes: every case passed"
