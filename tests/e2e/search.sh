# SPDX-License-Identifier: MIT
# The search dialog: opened by its keys, searching forwards from the cursor and round again.

dialog_window() {
  xdotool search --all --onlyvisible --pid "$SPID" --name '^search for$' 2>/dev/null | head -n1
}

dialog_shown() {
  [ -n "$(dialog_window)" ]
}

primary() {
  timeout 10 xclip -o -selection primary 2>/dev/null
}

primary_is() {
  [ "$(primary)" = "$1" ]
}

dialog_hidden() {
  ! dialog_shown
}

# The found match and the rest of its line: Shift+End in the view extends the selection.
match_line() {
  clipboard_sentinel
  key_to shift+End ctrl+Insert
  wait_until 5 clipboard_changed && clipboard
}

expect_match() {
  local got
  got=$(match_line)
  [ "$got" = "$1" ] || fail "selected '$got', expected '$1'"
}

# open_dialog KEYS: the keys show the dialog and put the focus into its entry field.
open_dialog() {
  key_to "$1"
  wait_until 10 dialog_shown || fail "$1 showed no search dialog"
  wait_until 10 is_active "$(dialog_window)" || fail "the search dialog is not active"
}

case_search_finds_next_and_wraps() {
  local f="$E2E_WORK/words"
  printf 'one two three\nfour TWO five\nsix two seven\n' >"$f"
  start_strimble "$f"
  open_dialog ctrl+f
  type_text "two"
  key Return
  wait_until 5 primary_is two || fail "the match is not the primary selection: '$(primary)'"
  expect_match "two three"
  open_dialog ctrl+s
  key Return
  expect_match "TWO five"
  # The case-sensitive box is the next tab stop after the entry field.
  open_dialog ctrl+f
  key Tab space shift+Tab
  key Return
  expect_match "two seven"
  open_dialog ctrl+s
  key Return
  expect_match "two three"
}

case_escape_hides_dialog_ctrl_s_shows_it() {
  start_strimble
  open_dialog ctrl+f
  local first
  first=$(dialog_window)
  key Escape
  wait_until 10 dialog_hidden || fail "Escape did not hide the search dialog"
  open_dialog ctrl+s
  [ "$(dialog_window)" = "$first" ] || fail "Ctrl+S made a second dialog"
}

# Share of strongly coloured pixels (a selection's highlight) in an image.
coloured_share() {
  convert "$1" -colorspace HSL -channel G -separate -threshold 40% -format '%[fx:mean]' info:
}

# match_beside_dialog: the screen shows highlighted text in the view outside the dialog.
match_beside_dialog() {
  local shot="$E2E_WORK/shot.png" view="$E2E_WORK/view.png" dialog
  geometry "$WID"
  local vx=$GX vy=$GY vw=$GW vh=$GH
  dialog=$(dialog_window)
  [ -n "$dialog" ] || return 1
  geometry "$dialog"
  import -window root "$shot" 2>/dev/null || return 1
  convert "$shot" -fill white -draw "rectangle $((GX - FL)),$((GY - FT)) $((GX + GW + FR)),$((GY + GH + FB))" \
    -crop "${vw}x${vh}+${vx}+${vy}" +repage "$view"
  MATCH_SHARE=$(coloured_share "$view")
  awk -v s="$MATCH_SHARE" 'BEGIN { exit !(s > 0.0005) }'
}

# dialog_over_window: the dialog's middle lies in the middle third of Strimble's window.
dialog_over_window() {
  geometry "$WID"
  local wx=$GX wy=$GY ww=$GW wh=$GH
  geometry "$(dialog_window)"
  local cx=$((GX + GW / 2)) cy=$((GY + GH / 2))
  [ "$cx" -gt $((wx + ww / 3)) ] && [ "$cx" -lt $((wx + ww * 2 / 3)) ] &&
    [ "$cy" -gt $((wy + wh / 3)) ] && [ "$cy" -lt $((wy + wh * 2 / 3)) ]
}

case_match_selected_clear_of_dialog() {
  local f="$E2E_WORK/lines"
  { seq -f 'line %g' 1 7; echo needle; seq -f 'line %g' 9 400; } >"$f"
  # A low window: the dialog opens over its middle rows, where the match already is in sight.
  start_strimble -nomenu -geometry 700x260+0+0 "$f"
  open_dialog ctrl+f
  dialog_over_window || fail "the dialog at ${GX},${GY} is not over the middle of the window"
  type_text needle
  key Return
  wait_until 10 match_beside_dialog ||
    fail "the selected match is not in sight beside the dialog (coloured share $MATCH_SHARE)"
  expect_match needle
}

# ticks_on_scroll_bar: the right edge of the window, where the vertical scroll bar is, shows
# the highlight's colour of the ticks.
ticks_on_scroll_bar() {
  local shot="$E2E_WORK/ticks.png"
  geometry "$WID"
  import -window root -crop "12x$((GH - 40))+$((GX + GW - 14))+$((GY + 20))" +repage "$shot" 2>/dev/null || return 1
  TICK_SHARE=$(coloured_share "$shot")
  awk -v s="$TICK_SHARE" 'BEGIN { exit !(s > 0.005) }'
}

case_search_back_with_shift_enter_regex_and_ticks() {
  local f="$E2E_WORK/log" i
  for i in $(seq 1 400); do
    if [ $((i % 100)) -eq 0 ]; then echo "worker $i failed"; else echo "line $i ok"; fi
  done >"$f"
  start_strimble -nomenu -geometry 700x300+0+0 "$f"
  open_dialog ctrl+f
  type_text 'WORKER [0-9]+ fail'
  key alt+r
  wait_until 10 ticks_on_scroll_bar || fail "no ticks on the scroll bar (coloured share $TICK_SHARE)"
  key Return
  wait_until 5 primary_is "worker 100 fail" || fail "the expression selected '$(primary)'"
  open_dialog ctrl+s
  key shift+Return
  wait_until 5 primary_is "worker 400 fail" || fail "Shift+Enter from the first match selected '$(primary)'"
  key shift+Return
  wait_until 5 primary_is "worker 300 fail" || fail "Shift+Enter selected '$(primary)'"
}
