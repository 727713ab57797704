# SPDX-License-Identifier: MIT
# Files that are no ordinary file, or that change while followed: start-up waits only for what
# ends (a FIFO named as a file), the window says what became of each, and it stays responsive.

case_odd_objects_reported_followed_fifo_and_truncation() {
  local w=$E2E_WORK
  mkdir "$w/directory"
  mkfifo "$w/fifo" "$w/named"
  # A FIFO named as a file is read to its end: start-up waits for its writer.
  echo "through a named fifo" >"$w/named" &
  # Longer than what replaces it: a file cut and refilled past the read position within one
  # poll cannot be told from one that grew.
  yes 'old line' | head -n 100 >"$w/log"
  start_strimble -tail /dev/zero -tail "$w/directory" -tail "$w/fifo" -tail "$w/log" \
    "$w/directory" /dev/zero "$w/named"
  local expected
  for expected in "--can not tail /dev/zero : 19" "--can not tail $w/directory : 21" \
    "--unknown option:$w/directory--" "--unknown option:/dev/zero--" "through a named fifo"; do
    wait_text "$expected" 5
  done
  wait_until 10 follower_has_read "$SPID" "$w/log" || fail "the listener never skipped what the log held"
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



# A log rotated as logrotate does by default (renamed, a new file created under the name):
# what the old file still gets is shown, then the new file from its start, in this order.
case_tail_follows_a_rotated_log() {
  local log=$E2E_WORK/app.log
  echo "old content" >"$log"
  start_strimble -tail "$log"
  wait_until 10 follower_has_read "$SPID" "$log" || fail "the listener never skipped what the log held"
  echo "before the rotation" >>"$log"
  wait_text "before the rotation"
  mv "$log" "$log.1"
  echo "last line of the old file" >>"$log.1"
  echo "first line of the new file" >"$log"
  echo "second line of the new file" >>"$log"
  wait_text "second line of the new file"
  printf '%s\n' "before the rotation" "last line of the old file" "first line of the new file" \
    "second line of the new file" >"$E2E_WORK/expected"
  read_text | cmp -s - "$E2E_WORK/expected" || fail "shown in this order: $(read_text)"
  key_to F3
  expect_exit_zero "$SPID"
}
