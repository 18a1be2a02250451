# Sourced by the scripts that watch or stop a process they started in the background. Its id alone does not
# name it: once it has ended and been reaped, the id passes to a later process, on a busy machine within a
# minute or two. The id and the start time together do, so such a process is taken to be running, and is
# signalled, only while both still match.
#   startOf PID             the start time of process PID, in clock ticks since boot; nothing once it is gone
#   stillStarted PID START  succeeds while PID is the process that started at START and has not ended

# The fields after the name, which may itself hold spaces and parentheses; the state comes first.
statAfterName() {
  [ -n "$1" ] && sed -n 's/^.*) //p' "/proc/$1/stat" 2>/dev/null
}

startOf() {
  statAfterName "$1" | cut -d' ' -f20
}

stillStarted() {
  local fields
  fields=$(statAfterName "$1") || return 1
  case "$fields" in
  Z* | X* | '') return 1 ;;
  esac
  [ -n "$2" ] && [ "$(echo "$fields" | cut -d' ' -f20)" = "$2" ]
}
