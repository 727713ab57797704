# SPDX-License-Identifier: MIT
# Runs of the child as the options drive them: reruns on a change (-watch), restarts after an
# end (-respawn), a grace before the kill (-grace).

# A child that records its own id and a grandchild's in $1/pids, one run a line, and waits.
write_sleeper() {
  cat >"$1/child.sh" <<SCRIPT
sleep 1000 &
echo \$! \$\$ >>"$1/pids"
echo "run \$\$ started"
wait
SCRIPT
}

runs_are() {
  [ "$(wc -l 2>/dev/null <"$E2E_WORK/pids")" -eq "$1" ]
}

runs_reach() {
  [ "$(wc -l 2>/dev/null <"$E2E_WORK/pids")" -ge "$1" ]
}

# start_sleeper OPTIONS...: Strimble with the options running the sleeper, once its first run has
# started.
start_sleeper() {
  mkdir -p "$E2E_WORK/src/lib"
  write_sleeper "$E2E_WORK"
  start_strimble "$@" -exec sh "$E2E_WORK/child.sh"
  wait_until 20 runs_are 1 || fail "the child never started"
}

# run_ids N: the grandchild's and the child's id of run N, in RUN.
run_ids() {
  read -r -a RUN < <(sed -n "$1p" "$E2E_WORK/pids")
}

none_running() {
  local pid
  for pid in "$@"; do
    running "$pid" && return 1
  done
  return 0
}

case_watch_change_reruns_and_ends_the_old_tree() {
  start_sleeper -watch "$E2E_WORK/src"
  run_ids 1
  local first=("${RUN[@]}")
  wait_text "run ${first[1]} started"
  echo change >"$E2E_WORK/src/lib/a.c"
  wait_until 20 runs_are 2 || fail "a change under the watched folder reran nothing"
  wait_until 20 none_running "${first[@]}" || fail "the first run's tree survived the rerun"
  run_ids 2
  wait_text "run ${RUN[1]} started"
  text_has "run ${first[1]} started" && fail "Clear on Restart kept the first run's text"
  key_to F3
  wait_exit "$SPID"
  wait_until 20 none_running "${RUN[@]}" || fail "the second run's tree survived F3"
}

# Thirty writes give one rerun: the one change after them makes the third run, not the fourth;
# a change inside .git makes none.
case_watch_burst_gives_one_rerun() {
  start_sleeper -watch "$E2E_WORK/src"
  local i
  for i in $(seq 30); do
    echo "$i" >>"$E2E_WORK/src/f$((i % 4))"
  done
  wait_until 20 runs_reach 2 || fail "the burst reran nothing"
  echo last >"$E2E_WORK/src/g"
  wait_until 20 runs_reach 3 || fail "the change after the burst reran nothing"
  runs_are 3 || fail "$(wc -l <"$E2E_WORK/pids") runs: the burst gave more than one rerun"
  git_rule_holds
}

git_rule_holds() {
  mkdir -p "$E2E_WORK/src/.git"
  echo ref >"$E2E_WORK/src/.git/HEAD"
  echo last >>"$E2E_WORK/src/g"
  wait_until 20 runs_reach 4 || fail "the change after the .git one reran nothing"
  runs_are 4 || fail "a change inside .git reran the child"
}

case_watch_failures_are_reported_and_the_rest_goes_on() {
  start_sleeper -watch "$E2E_WORK/missing" -watch "$E2E_WORK/src"
  wait_text "--watch $E2E_WORK/missing: not watched, error 2--"
  echo change >"$E2E_WORK/src/a"
  wait_until 20 runs_are 2 || fail "the watch that was set reran nothing"
}

case_watch_without_exec_is_reported() {
  start_strimble -watch "$E2E_WORK" "$E2E_WORK"
  wait_text "--option -watch needs -exec--"
}

# With -grace, Ctrl+R lets a trapping child write its last words before the next run begins;
# one that ignores SIGTERM is killed when the grace is over, and F3 leaves nothing behind.
case_grace_gives_last_words_and_still_kills() {
  cat >"$E2E_WORK/child.sh" <<SCRIPT
trap 'echo "bye \$\$" >>"$E2E_WORK/last"; exit 0' TERM
echo \$\$ >>"$E2E_WORK/pids"
[ -e "$E2E_WORK/deaf" ] && trap '' TERM
touch "$E2E_WORK/deaf"
while :; do sleep 0.05; done
SCRIPT
  start_strimble -grace 2 -exec sh "$E2E_WORK/child.sh"
  wait_until 20 runs_are 1 || fail "the child never started"
  local first second
  first=$(sed -n 1p "$E2E_WORK/pids")
  key_to ctrl+r
  wait_until 20 runs_are 2 || fail "Ctrl+R started no new run"
  grep -qx "bye $first" "$E2E_WORK/last" || fail "the first run wrote no last words"
  second=$(sed -n 2p "$E2E_WORK/pids")
  key_to ctrl+r
  wait_until 20 runs_are 3 || fail "the run that ignores SIGTERM was never killed"
  not_running "$second" || fail "the deaf run still runs"
  [ "$(wc -l <"$E2E_WORK/last")" -eq 1 ] || fail "the deaf run wrote last words"
  key_to F3
  wait_exit "$SPID"
  wait_until 20 none_running "$(sed -n 3p "$E2E_WORK/pids")" || fail "the third run survived F3 and its grace"
}

# A child that fails at once starts again after one second, then after two; each end is reported.
case_respawn_restarts_a_failing_child_with_growing_pauses() {
  start_strimble -respawn -exec sh -c "date +%s.%N >>'$E2E_WORK/starts'; echo \$\$ >>'$E2E_WORK/pids'; exit 1"
  wait_until 30 runs_reach 3 || fail "the failing child was not started again twice"
  local gaps
  gaps=$(awk 'NR > 1 { printf "%.2f ", $1 - last } { last = $1 }' "$E2E_WORK/starts")
  awk -v g="$gaps" 'BEGIN { split(g, p, " "); exit !(p[1] >= 1 && p[2] >= 2) }' ||
    fail "pauses between the starts: $gaps"
  wait_text "--ChildProcess returned 1"
  key_to ctrl+r
  wait_until 20 runs_reach 4 || fail "Ctrl+R did not restart at once"
}
