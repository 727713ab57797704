# SPDX-License-Identifier: MIT
# A full main queue: standard input and the child flood the view faster than it takes their
# lines, so its queue stays full for as long as the case runs. The keys must still act and not
# one line may be lost.
#
# "Full" is observed, not assumed: the flood on standard input waits in a write to a full pipe,
# and a reader thread of Strimble sleeps until the view makes room, which it does only when the
# queue refused its line.

# Writes the floods. flood.sh TAG: lines "TAG 1" upwards as fast as they are taken, until the
# stop file appears; the last number then goes to TAG.last. Its pid goes to TAG.pid (the shell
# becomes awk). A flood that may be killed writes each line on its own, so it ends on a whole
# line. child.sh: one run of the child, tagged C1, C2, ... by a counter of runs.
write_floods() {
  local w=$E2E_WORK
  cat >"$w/flood.sh" <<SCRIPT
echo \$\$ >"$w/\$1.pid"
exec awk -v tag="\$1" -v each="\${2:-0}" -v stop="$w/stop" -v last="$w/\$1.last" 'BEGIN {
  for (i = 1; ; i++) {
    printf "%s %d\n", tag, i
    if (each) fflush()
    if (i % 1024 == 0 && (getline junk < stop) >= 0) break
  }
  print i > last
}'
SCRIPT
  cat >"$w/child.sh" <<SCRIPT
run=\$((\$(cat "$w/runs" 2>/dev/null || echo 0) + 1))
echo \$run >"$w/runs"
exec sh "$w/flood.sh" "C\$run" 1
SCRIPT
}

# slow_view: Strimble's main thread gets 5 ms of processor time in every 100 ms, its readers as
# much as they take, as on a slow or busy machine. A view that has the processor to itself takes
# whole reads faster than the floods can write them, and its queue would never fill. The
# thread goes into a cgroup of its own: cgroup v1's cpu hierarchy, or a threaded cgroup of v2.
slow_view() {
  local v1=/sys/fs/cgroup/cpu v2=/sys/fs/cgroup name="strimble-e2e-$$-$SPID"
  if [ -w "$v1/tasks" ]; then
    E2E_CGROUPS+=("$v1/$name")
    mkdir "$v1/$name" && echo 100000 >"$v1/$name/cpu.cfs_period_us" &&
      echo 5000 >"$v1/$name/cpu.cfs_quota_us" && echo "$SPID" >"$v1/$name/tasks" && return 0
  elif [ -w "$v2/cgroup.subtree_control" ]; then
    grep -qw cpu "$v2/cgroup.subtree_control" || echo +cpu >"$v2/cgroup.subtree_control"
    E2E_CGROUPS+=("$v2/$name" "$v2/$name/view")
    mkdir "$v2/$name" && echo "$SPID" >"$v2/$name/cgroup.procs" && mkdir "$v2/$name/view" &&
      echo threaded >"$v2/$name/view/cgroup.type" && echo +cpu >"$v2/$name/cgroup.subtree_control" &&
      echo "5000 100000" >"$v2/$name/view/cpu.max" && echo "$SPID" >"$v2/$name/view/cgroup.threads" && return 0
  fi
  fail "no cgroup to slow the view in (as root, cgroup v1's cpu hierarchy or v2 with its cpu controller)"
}

# fast_view: the main thread back beside the other threads, with the processor it can get.
fast_view() {
  local view=${E2E_CGROUPS[-1]}
  if [[ $view == */view ]]; then
    echo "$SPID" >"${view%/view}/cgroup.threads"
  else
    echo "$SPID" >"${view%/*}/tasks"
  fi
}

main_thread_rests() {
  [[ $(cat "/proc/$SPID/task/$SPID/wchan" 2>/dev/null) == *poll* ]]
}

# Strimble fed by a flood on standard input and a flooding child; sets FLOOD (the pid of the
# standard-input flood) and MARK (carried by every process of the run). Standard input waits
# for the first run: its start clears the view (Clear on Restart is on), and would take with
# it what standard input had shown so far.
start_floods() {
  local w=$E2E_WORK
  rm -f "$w"/*.pid "$w"/*.last "$w/runs" "$w/stop"
  MARK="pressure-$RANDOM$RANDOM"
  STRIMBLE_E2E_MARK=$MARK start_strimble_piped \
    "until [ -s $w/C1.pid ]; do sleep 0.01; done; exec sh $w/flood.sh S" -stdin -exec sh "$w/child.sh"
  slow_view
  wait_until 20 test -s "$w/C1.pid" || fail "the child did not start"
  wait_until 20 test -s "$w/S.pid" || fail "the flood on standard input did not start"
  FLOOD=$(cat "$w/S.pid")
}

# Strimble's own threads besides the main one (readers, runners, listeners): Qt's threads
# carry names of their own, Strimble's that of the program.
own_threads() {
  local task name
  name=$(cat "/proc/$SPID/comm" 2>/dev/null) || return 0
  for task in /proc/"$SPID"/task/*; do
    [ "${task##*/}" != "$SPID" ] && [ "$(cat "$task/comm" 2>/dev/null)" = "$name" ] && echo "$task"
  done
}

queue_full() {
  [[ $(cat "/proc/$FLOOD/wchan" 2>/dev/null) == *pipe_write ]] || return 1
  local task
  for task in $(own_threads); do
    [[ $(cat "$task/wchan" 2>/dev/null) == *futex* ]] && return 0
  done
  return 1
}

expect_queue_full() {
  wait_until 10 queue_full || fail "the queue is not full $1"
  note "queue full $1 (${SECONDS}s)"
}

no_own_threads() {
  [ -z "$(own_threads)" ]
}

case_keys_act_while_the_queue_is_full() {
  local w=$E2E_WORK
  write_floods
  start_floods
  expect_queue_full "at the start"

  # The Options menu opens and takes a pick: Clear on Restart, on by default, goes off. The
  # restart below proves it: the text before it stays.
  menu_pick l
  expect_queue_full "after the Options menu"

  local windows
  windows=$(window_count "$SPID")
  key_to ctrl+s
  wait_until 10 count_is_above "$SPID" "$windows" || fail "Ctrl+S opened no search dialog"
  expect_queue_full "with the search dialog open"
  key Escape
  wait_until 10 count_is "$SPID" "$windows" || fail "Escape left the search dialog open"
  expect_queue_full "after the search dialog"

  local first
  first=$(cat "$w/C1.pid")
  key_to ctrl+r
  wait_until 20 not_running "$first" || fail "Ctrl+R left the first run ($first) running"
  wait_until 20 test -s "$w/C2.pid" || fail "Ctrl+R started no second run"
  expect_queue_full "after the restart"

  # The floods end; the view catches up and shows every line they wrote.
  touch "$w/stop"
  fast_view
  wait_until 30 not_running "$FLOOD" || fail "the flood on standard input does not end"
  wait_until 30 not_running "$(cat "$w/C2.pid")" || fail "the second run does not end"
  wait_until 30 no_own_threads || fail "threads still run: $(own_threads | tr '\n' ' ')"
  # The readers have posted their last texts; the main thread rests only once it took them all.
  local rests
  for rests in 1 2; do
    wait_until 30 main_thread_rests || fail "the view never caught up ($rests)"
  done
  local shown="$w/shown"
  read_all "$shown"
  note "read back $(wc -c <"$shown") bytes, $(wc -l <"$shown") lines (${SECONDS}s)"
  if ! grep -qx "C1 1" "$shown" || ! grep -qx "S 1" "$shown"; then
    fail "the restart cleared the view: Clear on Restart was not switched off"
  fi
  local verdict
  verdict=$(check_runs "$shown" S C1 C2) || fail "lines lost, repeated or out of order: $(head -20 <<<"$verdict")"
  note "$verdict"
  local tag n
  for tag in S C2; do
    n=$(cat "$w/$tag.last")
    grep -qxF "$tag 1..$n ($n lines)" <<<"$verdict" || fail "$tag wrote $n lines: $verdict"
  done
  grep -qx -- "--STDIN closed--" "$shown" || fail "no end of standard input shown"
  [ "$(grep -x -- '--ChildProcess.*' "$shown" | tr '\n' ,)" = "--ChildProcess killed,--ChildProcess returned 0," ] ||
    fail "the child's ends shown: $(grep -x -- '--ChildProcess.*' "$shown" | tr '\n' ,)"

  key_to F3
  expect_exit_zero "$SPID"
  wait_until 20 none_marked "$MARK" || fail "still running after F3: $(marked "$MARK" | tr '\n' ' ')"
}

# Ending Strimble while the floods keep its queue full: it exits with 0 at once and takes its
# child with it; the flood on standard input ends on the closed pipe.
case_ends_while_the_queue_is_full() {
  write_floods
  local way
  for way in F3 window_close SIGTERM; do
    start_floods
    expect_queue_full "before $way"
    case $way in
    F3) key_to F3 ;;
    window_close) key_to alt+F4 ;;
    SIGTERM) kill -TERM "$SPID" ;;
    esac
    wait_exit "$SPID" 20
    [ "$EXIT_RC" -eq 0 ] || fail "exit code $EXIT_RC after $way"
    wait_until 20 none_marked "$MARK" || fail "still running after $way: $(marked "$MARK" | tr '\n' ' ')"
  done
}
