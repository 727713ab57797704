# SPDX-License-Identifier: MIT
# Files that are no ordinary file, or that change while followed: start-up never waits for
# them, the window says what became of each, and it stays responsive.

case_odd_objects_reported_followed_fifo_and_truncation() {
  local w=$E2E_WORK
  mkdir "$w/directory"
  mkfifo "$w/fifo"
  # Longer than what replaces it: a file cut and refilled past the read position within one
  # poll cannot be told from one that grew.
  yes 'old line' | head -n 100 >"$w/log"
  start_strimble -tail /dev/zero -tail "$w/directory" -tail "$w/fifo" -tail "$w/log" \
    "$w/directory" /dev/zero "$w/fifo"
  local expected
  for expected in "--can not tail /dev/zero : 19" "--can not tail $w/directory : 21" \
    "--unknown option:$w/directory--" "--unknown option:/dev/zero--" "--unknown option:$w/fifo--"; do
    wait_text "$expected" 5
  done
  sleep 0.5 # the listeners have skipped what was there
  echo "through the fifo" >"$w/fifo"
  wait_text "through the fifo"
  printf 'after truncation\n' >"$w/log"
  wait_text "after truncation"
  text_has "old line" && fail "-tail showed what the file held at the start"
  key_to F3
  expect_exit_zero "$SPID"
}

# Root reads any file whatever its permissions; the in-process tests use a socket instead.
case_unreadable_file_reported() {
  if [ "$(id -u)" -eq 0 ]; then
    note "skipped: permissions do not stop root"
    return 0
  fi
  local f=$E2E_WORK/locked
  printf 'secret\n' >"$f"
  chmod 000 "$f"
  start_strimble -tail "$f" "$f"
  wait_text "--can not tail $f : 13" 5
  wait_text "--unknown option:$f--" 5
  text_has secret && fail "an unreadable file was shown"
  key_to F3
  expect_exit_zero "$SPID"
}


