# SPDX-License-Identifier: MIT
# Children that try to outlive Strimble: each kind of child against each way Strimble ends.
# Every process of a run carries a mark of its own in its environment, which every descendant
# inherits (setsid'd ones too), so a scan of /proc finds whatever is left of the run.

# The kinds: each shows "ready" once all of its processes are up.
write_kinds() {
  cat >"$E2E_WORK/closes_output.sh" <<'SCRIPT'
echo ready
exec >&- 2>&-
while :; do sleep 1; done
SCRIPT
  cat >"$E2E_WORK/ignores_term.sh" <<'SCRIPT'
trap '' TERM HUP INT
sleep 1000 &
echo ready
while :; do wait; done
SCRIPT
  cat >"$E2E_WORK/hundred_grandchildren.sh" <<'SCRIPT'
i=0
while [ $i -lt 100 ]; do sleep 1000 & i=$((i + 1)); done
echo ready
wait
SCRIPT
  cat >"$E2E_WORK/setsid.sh" <<'SCRIPT'
setsid sleep 1000 &
setsid sh -c 'sleep 1000 & exec sleep 1000' &
sleep 0.2
echo ready
wait
SCRIPT
}

KINDS="closes_output ignores_term hundred_grandchildren setsid"

marked_count() {
  marked "$1" | wc -l
}

at_least_marked() {
  [ "$(marked_count "$1")" -ge "$2" ]
}

# marked_besides PIDS: a process of the run is up that is not among these.
marked_besides() {
  local pid
  for pid in $(marked "$MARK"); do
    case " $1 " in *" $pid "*) ;; *) return 0 ;; esac
  done
  return 1
}

# start_kind KIND: Strimble running the kind's script, shown "ready"; sets MARK.
start_kind() {
  MARK="$1-$RANDOM$RANDOM"
  STRIMBLE_E2E_MARK=$MARK start_strimble -exec sh "$E2E_WORK/$1.sh"
  wait_text ready
}

# Strimble, its keeper, the shell and at least one process of its own.
expect_tree_up() {
  local least=4
  [ "$1" = hundred_grandchildren ] && least=103
  wait_until 20 at_least_marked "$MARK" "$least" ||
    fail "$1: only $(marked_count "$MARK") processes of the run are up"
}

expect_nothing_left() {
  # shellcheck disable=SC2016 # the inner shell expands it, for each process
  wait_until 20 none_marked "$MARK" ||
    fail "$1 after $2: still running: $(marked "$MARK" | xargs -r -I{} sh -c 'echo "{}: $(tr "\0" " " </proc/{}/cmdline)"' | head -5)"
}

# end_with WAY: ends Strimble as a user or the system would.
end_with() {
  case $1 in
  F3) key_to F3 ;;
  window_close) key_to alt+F4 ;;
  SIGTERM) kill -TERM "$SPID" ;;
  SIGKILL) kill -KILL "$SPID" ;;
  esac
  wait_exit "$SPID" 20
  [ "$1" = SIGKILL ] || [ "$EXIT_RC" -eq 0 ] || fail "exit code $EXIT_RC after $1"
}

each_kind_ended_by() {
  write_kinds
  local kind
  for kind in $KINDS; do
    start_kind "$kind"
    expect_tree_up "$kind"
    end_with "$1"
    expect_nothing_left "$kind" "$1"
  done
}

case_f3_leaves_no_process() {
  each_kind_ended_by F3
}

case_window_close_leaves_no_process() {
  each_kind_ended_by window_close
}

case_sigterm_leaves_no_process() {
  each_kind_ended_by SIGTERM
}

case_sigkill_leaves_no_process() {
  each_kind_ended_by SIGKILL
}

# restart_past PIDS: Ctrl+R ends every process of the run (PIDS, Strimble among them) and
# starts a new one, which has closed its output.
restart_past() {
  key_to ctrl+r
  local pid
  for pid in $1; do
    [ "$pid" = "$SPID" ] && continue
    wait_until 20 not_running "$pid" || fail "process $pid of the earlier run survived Ctrl+R"
  done
  wait_until 20 marked_besides "$1" || fail "Ctrl+R started no new run"
}

closed_run="ready
--child Process <stdout> closed
--child Process <stderr> closed"

shows_exactly() {
  [ "$(read_text)" = "$1" ]
}

# A child that closed its output but runs on: both pipes report closed, no end report comes
# while it runs, and Ctrl+R still kills it (with what it started) and runs it again.
case_closed_output_child_is_still_restarted() {
  write_kinds
  start_kind closes_output
  wait_text "--child Process <stderr> closed"
  # With Clear on Restart off the first run's text stays: the one end report behind its closing
  # notices is the one Ctrl+R brought about, so none came while it ran.
  menu_pick l
  restart_past "$(marked "$MARK")"
  wait_until 20 shows_exactly "$closed_run
--ChildProcess killed
$closed_run" || fail "the runs were not reported in order: $(read_text | head -c 600)"
  # With it on, the window starts with the new run: the run that Ctrl+R ended gave its last
  # words before the clear.
  menu_pick l
  restart_past "$(marked "$MARK")"
  wait_until 20 shows_exactly "$closed_run" ||
    fail "the cleared window shows more than the new run: $(read_text | head -c 600)"
  key_to F3
  expect_exit_zero "$SPID"
  expect_nothing_left closes_output F3
}
