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
  for way in ctrl+c menu; do
    start_strimble "$f"
    wait_text "50"
    if [ "$way" = menu ]; then menu_pick c; else key_to "$way"; fi
    READ_WAIT=2 read_text >"$E2E_WORK/after"
    [ ! -s "$E2E_WORK/after" ] || fail "clear by $way left text: $(head -c 200 "$E2E_WORK/after")"
    key_to F3
    expect_exit_zero "$SPID"
  done
}

case_ctrl_shift_c_copies_and_keeps_the_text() {
  local f="$E2E_WORK/text"
  seq -f 'row %g' 1 30 >"$f"
  start_strimble "$f"
  wait_text "row 30"
  clipboard_sentinel
  key_to ctrl+a ctrl+shift+c
  wait_until 5 clipboard_changed || fail "Ctrl+Shift+C copied nothing"
  [ "$(clipboard)" = "$(cat "$f")" ] || fail "Ctrl+Shift+C copied '$(clipboard | head -c 200)'"
  [ "$(read_text)" = "$(cat "$f")" ] || fail "the text did not stay after Ctrl+Shift+C"
}

primary_is() {
  [ "$(timeout 10 xclip -o -selection primary 2>/dev/null; echo .)" = "$1." ]
}

case_triple_click_selects_the_line() {
  local f="$E2E_WORK/text"
  printf 'first line here\nsecond line, with words\nthird\n' >"$f"
  start_strimble -nomenu -font "12.DejaVu Sans Mono" "$f"
  wait_text "third"
  geometry "$WID"
  activate
  # Into the second line, on the word "line": a double click alone would take only the word.
  xdotool mousemove "$((GX + 60))" "$((GY + 24))" click --repeat 3 --delay 120 1
  wait_until 5 primary_is $'second line, with words\n' ||
    fail "the primary selection after a triple click is '$(timeout 10 xclip -o -selection primary)'"
  clipboard_sentinel
  key ctrl+Insert
  wait_until 5 clipboard_changed || fail "nothing was selected to copy"
  [ "$(clipboard)" = "second line, with words" ] || fail "a triple click selected '$(clipboard)'"
}

# text_height IMAGE: the height of the dark pixels' bounding box (the text on the light palette).
text_height() {
  convert "$1" -fx 'intensity < 0.5 ? 1 : 0' -format '%@' info: 2>/dev/null | sed -n 's/^[0-9]*x\([0-9]*\)+.*/\1/p'
}

text_taller_than() {
  window_image "$WID" "$E2E_WORK/zoomed.png"
  local now
  now=$(text_height "$E2E_WORK/zoomed.png")
  [ -n "$now" ] && [ "$now" -gt "$1" ]
}

case_ctrl_plus_grows_the_text() {
  local f="$E2E_WORK/text" before
  printf 'Mg\nMg\n' >"$f"
  start_strimble -nomenu -novscroll -nohscroll -font "10.DejaVu Sans Mono" -geometry 400x300+10+10 "$f"
  wait_text "Mg"
  wait_until 10 settled "$WID" || fail "the view never settled"
  window_image "$WID" "$E2E_WORK/before.png"
  before=$(text_height "$E2E_WORK/before.png")
  [ -n "$before" ] || fail "no text drawn before the zoom"
  key_to ctrl+plus ctrl+plus ctrl+plus ctrl+plus
  wait_until 10 text_taller_than $((before + 6)) ||
    fail "after Ctrl+plus the text is $(text_height "$E2E_WORK/zoomed.png") pixels high, before $before"
  key_to ctrl+0
  wait_until 10 settled "$WID" || fail "the view never settled"
  window_image "$WID" "$E2E_WORK/back.png"
  [ "$(text_height "$E2E_WORK/back.png")" = "$before" ] || fail "Ctrl+0 did not bring back the size it started with"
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

# Output that fits the window is shown from its first line once the child has ended.
case_output_that_fits_shown_from_its_first_line() {
  start_strimble -nomenu -geometry 600x540+10+10 -exec sh -c 'sleep 1; seq 1 20'
  wait_text "--ChildProcess returned 0"
  local first
  first=$(first_visible_line)
  [ "$first" = "1" ] || fail "the view starts at '$first', not at the first line of output that fits"
}

# text_area WID FILE: the window's text, without the scroll bars (whose thumbs move as text comes).
text_area() {
  window_image "$1" "$2.png"
  convert "$2.png" -gravity SouthEast -chop 24x24 +repage "$2"
}

# text_still WID: the text shown is the same in two pictures taken a moment apart.
text_still() {
  text_area "$1" "$E2E_WORK/still.1.png"
  sleep 0.3
  text_area "$1" "$E2E_WORK/still.2.png"
  [ "$(compare -metric AE "$E2E_WORK/still.1.png" "$E2E_WORK/still.2.png" null: 2>&1)" = 0 ]
}

text_moving() {
  ! text_still "$1"
}

# A line every 50 ms: held by the wheel the text stands still while lines come; Ctrl+End follows
# them again.
case_wheel_hold_survives_new_lines() {
  local written="$E2E_WORK/written" n
  # shellcheck disable=SC2016 # the child's shell expands them
  start_strimble -nomenu -geometry 500x400+10+10 -exec sh -c \
    'i=1; while :; do echo "line $i"; echo $i >>"$0"; i=$((i+1)); sleep 0.05; done' "$written"
  wait_until 20 lines_written "$written" 60 || fail "the child wrote no lines"
  text_moving "$WID" || fail "the view does not follow the child's lines"
  geometry "$WID"
  xdotool mousemove $((GX + 100)) $((GY + 100)) click 4
  wait_until 10 text_still "$WID" || fail "new lines move a view scrolled back with the wheel"
  text_area "$WID" "$E2E_WORK/held.1.png"
  n=$(wc -l <"$written")
  wait_until 20 lines_written "$written" $((n + 40)) || fail "the child stopped writing"
  text_area "$WID" "$E2E_WORK/held.2.png"
  [ "$(compare -metric AE "$E2E_WORK/held.1.png" "$E2E_WORK/held.2.png" null: 2>&1)" = 0 ] ||
    fail "forty new lines moved a view held by the wheel"
  key_to ctrl+End
  wait_until 10 text_moving "$WID" || fail "after Ctrl+End the view does not follow again"
}
