# SPDX-License-Identifier: MIT
# Text that arrives while the program runs: standard input and followed files.

case_stdin_every_line_in_order() {
  local expected="$E2E_WORK/expected"
  { seq 1 200000; printf '\n--STDIN closed--\n'; } >"$expected"
  start_strimble_piped 'seq 1 200000' -stdin
  wait_until 120 text_has "--STDIN closed--" || fail "standard input never reported closed"
  read_text >"$E2E_WORK/shown"
  cmp -s "$expected" "$E2E_WORK/shown" ||
    fail "view differs from the input: $(diff "$expected" "$E2E_WORK/shown" | head -10)"
}

case_stdin_slow_writer_shows_lines_as_they_come() {
  local w=$E2E_WORK
  # The writer moves on when the case creates the file it waits for.
  start_strimble_piped "echo 'first line'
    until [ -e $w/go ]; do sleep 0.05; done
    echo 'second line'
    until [ -e $w/end ]; do sleep 0.05; done" -stdin
  wait_text "first line"
  touch "$w/go"
  wait_text "second line"
  text_has "STDIN closed" && fail "closed before the end of the input"
  touch "$w/end"
  wait_text "--STDIN closed--"
}

case_tail_follows_growing_file() {
  local f="$E2E_WORK/growing.log" i
  printf 'old line\n' >"$f"
  start_strimble -tail "$f"
  for i in 1 2 3; do
    echo "new line $i" >>"$f"
    wait_text "new line $i"
  done
  # A line still open when the file ends is shown at once; its rest becomes a line of its own.
  printf 'half ' >>"$f"
  wait_text "half "
  printf 'and whole\n' >>"$f"
  wait_text "and whole"
  read_text | grep -qx -- "half " || fail "the open line was not shown as a line of its own"
  text_has "old line" && fail "-tail showed text that was there before the start"
  return 0
}

case_tail_missing_file_reported() {
  start_strimble -tail "$E2E_WORK/missing"
  wait_text "--can not tail $E2E_WORK/missing : 2"
  text_has "--there is nothing to display...--" || fail "no banner after a failed -tail"
}
