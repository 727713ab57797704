# SPDX-License-Identifier: MIT
# What the view shows and how the window is placed and decorated.

case_files_shown_exactly_later_file_on_top() {
  local a="$E2E_WORK/first.txt" b="$E2E_WORK/second file.txt" expected="$E2E_WORK/expected"
  printf 'alpha\tone\nlast line without newline' >"$a"
  printf 'B: grüße, ünïcödé\n\n  indented\n%0300d\n' 0 >"$b"
  start_strimble "$a" "$b"
  cat "$b" "$a" >"$expected"
  read_text >"$E2E_WORK/shown"
  cmp -s "$expected" "$E2E_WORK/shown" ||
    fail "view differs from the files: $(diff "$expected" "$E2E_WORK/shown" | head -20)"
  [ "$(xdotool getwindowname "$WID")" = "Strimble: $b" ] ||
    fail "title '$(xdotool getwindowname "$WID")' does not name the last file"
}

# The window says so, and the terminal it was typed in too; the window stays and ends as always.
case_unknown_argument_reported() {
  local bogus
  for bogus in -bogus --bogus; do
    start_strimble "$bogus"
    wait_text "--unknown option:$bogus--"
    { [ "$(grep -c . "$SLOG")" -eq 1 ] && grep -qxF "strimble: unknown option '$bogus' (strimble --help lists them)" "$SLOG"; } ||
      fail "$bogus: the terminal got: $(cat "$SLOG")"
    key_to F3
    expect_exit_zero "$SPID"
  done
}

case_clear_by_keys_and_menu() {
  local f="$E2E_WORK/text" way
  seq 1 50 >"$f"
  for way in ctrl+c ctrl+shift+c menu; do
    start_strimble "$f"
    wait_text "50"
    if [ "$way" = menu ]; then menu_pick c; else key_to "$way"; fi
    READ_WAIT=2 read_text >"$E2E_WORK/after"
    [ ! -s "$E2E_WORK/after" ] || fail "clear by $way left text: $(head -c 200 "$E2E_WORK/after")"
    key_to F3
    expect_exit_zero "$SPID"
  done
}

# placed WID LEFT BOTTOM WIDTH HEIGHT: the frame, or its client area where the platform sizes
# that instead, has this size, and its left and bottom edges are at these X coordinates.
placed() {
  local left=$2 bottom=$3 w=$4 h=$5
  geometry "$1"
  local ow=$((GW + FL + FR)) oh=$((GH + FT + FB))
  { near "$GW" "$w" && near "$GH" "$h"; } || { near "$ow" "$w" && near "$oh" "$h"; } || return 1
  { near "$GX" "$left" || near $((GX - FL)) "$left"; } || return 1
  near $((GY + GH)) "$bottom" || near $((GY + GH + FB)) "$bottom"
}

case_geometry_places_window() {
  local value left bottom w h
  # value, then the expected left edge and bottom edge (X coordinates), width and height
  while read -r -u 3 value left bottom w h; do
    start_strimble -geometry "$value"
    wait_until 10 placed "$WID" "$left" "$bottom" "$w" "$h" ||
      fail "-geometry $value: client ${GW}x${GH}+${GX}+${GY}, extents $FL,$FR,$FT,$FB;" \
        "expected ${w}x${h} with left $left, bottom $bottom"
    key_to F3
    expect_exit_zero "$SPID"
  done 3<<TABLE
400x300+10+20 10 $((E2E_SCREEN_H - 20)) 400 300
400x300-10-20 $((E2E_SCREEN_W - 10 - 400)) $((20 + 300)) 400 300
TABLE
}

case_bl_bottom_left() {
  start_strimble -bl
  wait_until 10 placed "$WID" 1 $((E2E_SCREEN_H - 1)) 700 200 ||
    fail "-bl: client ${GW}x${GH}+${GX}+${GY}, extents $FL,$FR,$FT,$FB"
}

case_notitle_undecorated() {
  start_strimble
  geometry "$WID"
  [ "$FT" -gt 0 ] || fail "a normal window has no title bar (extents $FL,$FR,$FT,$FB)"
  key_to F3
  expect_exit_zero "$SPID"
  start_strimble -notitle
  geometry "$WID"
  [ $((FL + FR + FT + FB)) -eq 0 ] || fail "-notitle window is decorated ($FL,$FR,$FT,$FB)"
  key_to F3
  expect_exit_zero "$SPID"
}

# The first line the view shows (without a menu bar): a click at its top left puts the cursor
# there.
first_visible_line() {
  geometry "$WID"
  clipboard_sentinel
  activate
  xdotool mousemove "$((GX + 5))" "$((GY + 5))" click 1
  key Home shift+End ctrl+Insert
  wait_until 5 clipboard_changed && clipboard
}

case_file_shown_from_its_start() {
  local f="$E2E_WORK/long"
  seq -f 'line %g' 1 300 >"$f"
  start_strimble -nomenu "$f"
  local first
  first=$(first_visible_line)
  [ "$first" = "line 1" ] || fail "the view starts at '$first', not at the file's first line"
}

lines_written() {
  [ "$(wc -l <"$1" 2>/dev/null || echo 0)" -ge "$2" ]
}

case_following_survives_shrinking_window() {
  local written="$E2E_WORK/written"
  # shellcheck disable=SC2016 # the child's shell expands them
  start_strimble -nomenu -geometry 700x500+10+10 -exec sh -c \
    'i=1; while [ $i -le 100 ]; do echo "line $i"; echo $i >>"$0"; i=$((i+1)); sleep 0.05; done' "$written"
  wait_until 20 lines_written "$written" 20 || fail "the child wrote no lines"
  xdotool windowsize "$WID" 400 150
  wait_until 30 lines_written "$written" 100 || fail "the child stopped writing"
  wait_until 20 settled "$WID" || fail "the view never settled"
  local first
  first=$(first_visible_line)
  { [ "${first#line }" != "$first" ] && [ "${first#line }" -ge 90 ]; } ||
    fail "after shrinking, the view shows '$first' at the top instead of the last lines"
}

# The text copied must be the lines selected with Ctrl+A, none of those that came later.
case_selection_survives_inserts() {
  local written="$E2E_WORK/written" copied="$E2E_WORK/copied" before
  # shellcheck disable=SC2016 # the child's shell expands them
  start_strimble -nomenu -exec sh -c \
    'i=1; while :; do echo "Line $i"; echo $i >>"$0"; i=$((i+1)); sleep 0.1; done' "$written"
  wait_until 20 lines_written "$written" 5 || fail "the child wrote no lines"
  key_to ctrl+a
  before=$(wc -l <"$written")
  wait_until 20 lines_written "$written" $((before + 10)) || fail "the child stopped writing"
  clipboard_sentinel
  key ctrl+Insert
  wait_until 5 clipboard_changed || fail "Ctrl+Insert copied nothing after new lines came in"
  clipboard >"$copied"
  check_runs "$copied" Line >/dev/null || fail "copied text is not a run of lines: $(head -c 300 "$copied")"
  local count
  count=$(wc -l <"$copied")
  { [ "$count" -ge 5 ] && [ "$count" -le $((before + 2)) ]; } ||
    fail "copied $count lines; $before had been written when Ctrl+A was pressed"
  [ "$(timeout 30 xclip -o -selection primary)" = "$(cat "$copied")" ] ||
    fail "the primary selection lost what was selected"
}
