# SPDX-License-Identifier: MIT
# The real binary under the worst input on every source at once: it takes all of it, stays
# responsive and ends cleanly. What each source shows byte for byte is tested in-process.

# Random bytes, NULs, invalid UTF-8, a million empty lines, a 50 MB line, CRs alone.
write_worst_input() {
  {
    head -c 1048576 /dev/urandom
    printf 'ab\0cd\n\377\376\303\050 \355\240\200\n'
    head -c 1000000 /dev/zero | tr '\0' '\n'
    head -c 52428800 /dev/zero | tr '\0' x
    head -c 100000 /dev/zero | tr '\0' '\r'
    printf '\nend of input\n'
  } >"$1"
}

# search_selects TEXT: Ctrl+F, TEXT in place of what the entry field held, Enter; true when the
# view then selects TEXT (up to the end of its line).
search_selects() {
  key_to ctrl+f
  wait_until 10 search_dialog_active || return 1
  key End shift+Home
  type_text "$1"
  key Return
  clipboard_sentinel
  key_to shift+End ctrl+Insert
  wait_until 5 clipboard_changed && [ "$(clipboard)" = "$1" ]
}

search_dialog_active() {
  local w
  w=$(xdotool search --all --onlyvisible --pid "$SPID" --name '^search for$' 2>/dev/null | head -n1)
  [ -n "$w" ] && is_active "$w"
}

case_worst_input_on_every_source_then_f3() {
  local w=$E2E_WORK in=$E2E_WORK/input log=$E2E_WORK/log
  write_worst_input "$in"
  : >"$log"
  start_strimble_piped "cat '$in'; touch '$w/stdin-done'" -stdin -tail "$log" "$in" \
    -exec sh -c "cat '$in'; touch '$w/exec-done'"
  cat "$in" >>"$log"
  wait_until 120 test -e "$w/stdin-done" || fail "standard input was not taken"
  wait_until 120 test -e "$w/exec-done" || fail "the child's output was not taken"
  running "$SPID" || fail "strimble ended: $(cat "$SLOG")"
  local marker="followed to the end $RANDOM"
  echo "$marker" >>"$log"
  wait_until 60 search_selects "$marker" || fail "the window never found '$marker'"
  local tree pid
  tree=$(descendants "$SPID")
  key_to F3
  expect_exit_zero "$SPID" 60
  for pid in $tree; do
    running "$pid" && fail "process $pid of strimble outlived it"
  done
  return 0
}
