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
  # Once the child has ended, the title adds how (case_exec_title_says_how_the_run_ended).
  local title
  title=$(
    cat <<'END'
Strimble: sh -c 'echo "out line"; echo "err line" >&2; exit 3' 'two words'
END
  )
  title_starts "$title" || fail "title is '$(xdotool getwindowname "$WID")'"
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
  # The old run's last words come before the clear, not at the top of the new run.
  text_has "--ChildProcess killed" && fail "the cleared window shows the old run's end"
  key_to F3
  expect_exit_zero "$SPID"
  wait_until 20 all_gone "${second[@]}" || fail "the child's tree survived the end of Strimble"
}

# expect_report_last LAST_LINE REPORT PROGRAM ARGS...: runs the program; once its report shows,
# the view holds 1..LAST_LINE in order, then the closing notices of standard output and
# standard error, and the report last.
expect_report_last() {
  local last=$1 report=$2
  shift 2
  start_strimble -exec "$@"
  wait_text "$report" 60
  local shown=$E2E_WORK/shown
  read_all "$shown"
  { seq 1 "$last"; echo "--child Process <stdout> closed"; echo "--child Process <stderr> closed"; echo "$report"; } \
    >"$E2E_WORK/expected"
  cmp -s "$shown" "$E2E_WORK/expected" ||
    fail "$*: not 1..$last, the closing notices and the report in this order: $(diff "$E2E_WORK/expected" "$shown" | head -8)"
  key_to F3
  expect_exit_zero "$SPID"
}

# The report stands last, below everything the child's tree wrote: for a child that ends at
# once, after a flood, and after a grandchild that writes once its parent has gone.
case_end_report_after_the_last_line() {
  expect_report_last 12 "--ChildProcess returned 0" seq 1 12
  expect_report_last 30000 "--ChildProcess returned 0" seq 1 30000
  expect_report_last 12 "--ChildProcess returned 4" sh -c '(sleep 0.5; seq 1 12) & exit 4'
  # Both streams end together while the output still has lines to show: again and again, the
  # notices stand below the last line.
  local round
  for round in 1 2 3 4; do
    note "round $round"
    expect_report_last 32 "--ChildProcess returned 0" sh -c 'sleep 0.2; seq 1 32'
  done
}

# Every line the child wrote shows, empty ones too, from pipes and from pseudo-terminals.
case_exec_blank_lines_kept() {
  local mode expected=$E2E_WORK/expected
  printf 'a\n\nb\n\n\nc\n--child Process <stdout> closed\n--child Process <stderr> closed\n--ChildProcess returned 0\n' \
    >"$expected"
  for mode in pipes -pty; do
    if [ "$mode" = -pty ]; then
      start_strimble -pty -exec printf 'a\n\nb\n\n\r\nc\n'
    else
      start_strimble -exec printf 'a\n\nb\n\n\r\nc\n'
    fi
    wait_text "--ChildProcess returned 0"
    read_all "$E2E_WORK/shown"
    cmp -s "$expected" "$E2E_WORK/shown" || fail "$mode: $(diff "$expected" "$E2E_WORK/shown" | head -10)"
    key_to F3
    expect_exit_zero "$SPID"
  done
}

title_starts() {
  [[ "$(xdotool getwindowname "$WID")" == "$1"* ]]
}

case_exec_title_says_how_the_run_ended() {
  start_strimble -exec sh -c 'sleep 0.5; exit 3'
  local title
  wait_until 20 title_starts "Strimble: sh -c 'sleep 0.5; exit 3' (returned 3 after " ||
    fail "title is '$(xdotool getwindowname "$WID")'"
  title=$(xdotool getwindowname "$WID")
  [[ "$title" =~ after\ (0\.[5-9]|[1-9][0-9]*\.[0-9])\ s\)$ ]] || fail "no duration in '$title'"
  text_has "--ChildProcess returned 3" || fail "the report changed"
}
