# SPDX-License-Identifier: MIT
# One child program: its output, how it ended, restarts, and its process tree at the end.

# A child that prints its own id, keeps a grandchild and records both ids in $1/pids.
write_child() {
  cat >"$1/child.sh" <<SCRIPT
echo "run \$\$ started"
echo "to stderr" >&2
sleep 1000 &
echo \$! \$\$ >>"$1/pids"
wait
SCRIPT
}

all_gone() {
  local pid
  for pid in "$@"; do
    running "$pid" && return 1
  done
  return 0
}

pid_count() {
  local n
  n=$(wc -w 2>/dev/null <"$E2E_WORK/pids")
  [ "${n:-0}" -ge "$1" ]
}

case_exec_output_and_end_report() {
  start_strimble -exec sh -c 'echo "out line"; echo "err line" >&2; exit 3' "two words"
  [ "$(xdotool getwindowname "$WID")" = 'Strimble: sh -c echo "out line"; echo "err line" >&2; exit 3 two words ' ] ||
    fail "title is '$(xdotool getwindowname "$WID")'"
  local expected
  for expected in "out line" "err line" "--ChildProcess returned 3" \
    "--child Process <stdout> closed" "--child Process <stderr> closed"; do
    wait_text "$expected"
  done
}

case_exec_missing_program_reported() {
  start_strimble -exec "$E2E_WORK/no such program"
  wait_text "Execution error 2: $E2E_WORK/no such program"
}

case_exec_restart_kills_tree_and_f3_ends_it() {
  write_child "$E2E_WORK"
  start_strimble -exec sh "$E2E_WORK/child.sh"
  wait_until 20 pid_count 2 || fail "the child never started"
  local first
  read -r -a first <"$E2E_WORK/pids"
  wait_text "run ${first[1]} started"
  wait_text "to stderr"
  key_to ctrl+r
  wait_until 20 pid_count 4 || fail "Ctrl+R started no new child"
  wait_until 20 all_gone "${first[@]}" || fail "the first child's tree survived Ctrl+R"
  local second
  read -r -a second < <(sed -n 2p "$E2E_WORK/pids")
  wait_text "run ${second[1]} started"
  text_has "run ${first[1]} started" && fail "Clear on Restart kept the first run's text"
  key_to F3
  expect_exit_zero "$SPID"
  wait_until 20 all_gone "${second[@]}" || fail "the child's tree survived the end of Strimble"
}

# expect_report_last LAST_LINE REPORT PROGRAM ARGS...: runs the program; once its report shows,
# the view holds 1..LAST_LINE in order, the standard output's closing notice below them, the
# standard error's anywhere (that stream has nothing to wait for), and the report last.
expect_report_last() {
  local last=$1 report=$2
  shift 2
  start_strimble -exec "$@"
  wait_text "$report" 60
  local shown=$E2E_WORK/shown
  read_all "$shown"
  [ "$(tail -n1 "$shown")" = "$report" ] || fail "$*: the last line is '$(tail -n1 "$shown")', not the report"
  [ "$(grep -cx -- "--child Process <stderr> closed" "$shown")" -eq 1 ] || fail "$*: no standard error notice"
  { seq 1 "$last"; echo "--child Process <stdout> closed"; echo "$report"; } >"$E2E_WORK/expected"
  grep -vx -- "--child Process <stderr> closed" "$shown" | cmp -s - "$E2E_WORK/expected" ||
    fail "$*: not 1..$last, the closing notice and the report in this order: $(tail -n4 "$shown")"
  key_to F3
  expect_exit_zero "$SPID"
}

# The report stands last, below everything the child's tree wrote: for a child that ends at
# once, after a flood, and after a grandchild that writes once its parent has gone.
case_end_report_after_the_last_line() {
  expect_report_last 12 "--ChildProcess returned 0" seq 1 12
  expect_report_last 30000 "--ChildProcess returned 0" seq 1 30000
  expect_report_last 12 "--ChildProcess returned 4" sh -c '(sleep 0.5; seq 1 12) & exit 4'
}
