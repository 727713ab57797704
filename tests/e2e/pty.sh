# SPDX-License-Identifier: MIT
# A child on pseudo-terminals (-pty): lines as a terminal shows them, its window size following
# the window's, and its whole tree ended by a restart and by F3 as with pipes.

case_progress_lines_on_a_terminal() {
  start_strimble -pty -exec sh -c 'printf "10%%\r50%%\r100%%\n"; [ -t 1 ] && [ -t 2 ] && echo "both on terminals"
    printf "half\r\033[Kwhole\n"'
  wait_text "both on terminals"
  wait_text "--child Process <stderr> closed"
  local text
  text=$(read_text)
  grep -qx "100%" <<<"$text" || fail "the progress line is not one line 100%: $text"
  grep -q "50%\|half" <<<"$text" && fail "overwritten text is still shown: $text"
  grep -qx "whole" <<<"$text" || fail "the erased line is not 'whole': $text"
}

# The line being built shows before its line feed, as the last line, and is replaced in place;
# at its line feed it stands as one ordinary line. The child goes on only once a state was seen.
case_line_being_built_shows_before_its_line_feed() {
  local go=$E2E_WORK/go done=$E2E_WORK/done text
  # shellcheck disable=SC2016 # $1 and $2 are the child shell's own
  start_strimble -pty -exec sh -c 'echo first; printf "step 1"; until [ -e "$1" ]; do sleep 0.05; done
    printf "\rstep 2"; until [ -e "$2" ]; do sleep 0.05; done; printf "\n\033[1Gspin\033[1Gdone\n"' \
    sh "$go" "$done"
  wait_text "step 1"
  : >"$go"
  wait_text "step 2"
  text=$(read_text)
  grep -q "step 1" <<<"$text" && fail "step 1 is still shown beside step 2: $text"
  [ "$(tail -n1 <<<"$text")" = "step 2" ] || fail "step 2 is not the last line: $text"
  : >"$done"
  wait_text "--child Process <stderr> closed"
  text=$(read_text)
  [ "$(grep -cx "step 2" <<<"$text")" = 1 ] || fail "step 2 is not one line: $text"
  grep -qx "done" <<<"$text" || fail "the spinner's line is not 'done': $text"
  # The other stream's closing notice may come at any place.
  [ "$(grep -v '^--' <<<"$text" | head -n2)" = $'first\nstep 2' ] || fail "the lines are not in their order: $text"
}

# The rows and columns that stty reads, at the start and after every resize.
size_line() {
  read_text | grep -E '^[0-9]+ [0-9]+$' | tail -n1
}

size_changed_from() {
  local now
  now=$(size_line)
  [ -n "$now" ] && [ "$now" != "$1" ]
}

case_window_size_follows_the_window() {
  start_strimble -geometry 400x200+20+20 -pty -exec sh -c \
    'trap "stty size </dev/tty" WINCH; stty size </dev/tty; echo ready; while :; do sleep 0.1; done'
  wait_text ready
  local before after
  before=$(size_line)
  [ -n "$before" ] || fail "no size shown: $(read_text)"
  xdotool windowsize "$WID" 900 600
  wait_until 20 size_changed_from "$before" || fail "no new size after the resize: $(read_text)"
  after=$(size_line)
  local rows_before cols_before rows_after cols_after
  read -r rows_before cols_before <<<"$before"
  read -r rows_after cols_after <<<"$after"
  { [ "$rows_after" -gt "$rows_before" ] && [ "$cols_after" -gt "$cols_before" ]; } ||
    fail "the size went from $before to $after for a larger window"
  # A character cell of the default font is at least 5 by 8 pixels and at most 20 by 40.
  { [ "$cols_after" -ge 45 ] && [ "$cols_after" -le 180 ] && [ "$rows_after" -ge 15 ] && [ "$rows_after" -le 75 ]; } ||
    fail "$after characters for a window of 900x600 pixels"
}

# ink_right IMAGE [CROP]: where the dark pixels (the text) end on the right.
ink_right() {
  local box
  box=$(convert "$1" ${2:+-crop "$2" +repage} -fx 'intensity < 0.5 ? 1 : 0' -format '%@' info: 2>/dev/null)
  [[ "$box" =~ ^([0-9]+)x[0-9]+\+([0-9]+)\+ ]] && echo $((BASH_REMATCH[1] + BASH_REMATCH[2]))
}

# As many characters as the terminal has columns fit the text area, and one more does not: a
# line of that many ends inside it, a line of one more is cut off at its right edge.
# The child reads its size once the window has settled: the window manager may still resize a
# window that has just been mapped, and a child that asked before that saw the size of the moment.
case_columns_are_those_that_fit_the_text_area() {
  local go=$E2E_WORK/go cols img="$E2E_WORK/rows.png" fitting longer
  # shellcheck disable=SC2016 # the child's shell expands them
  start_strimble -nomenu -novscroll -nohscroll -font "10.DejaVu Sans Mono" -geometry 853x200+20+20 -pty \
    -exec sh -c 'until [ -e "$1" ]; do sleep 0.05; done; cols=$(stty size </dev/tty | cut -d" " -f2)
      printf "%${cols}s\n%$((cols + 1))s\n" | tr " " M; echo "columns $cols"' sh "$go"
  wait_until 10 settled "$WID" || fail "the empty window never settled"
  : >"$go"
  wait_text "--ChildProcess returned 0"
  cols=$(read_text | sed -n 's/^columns //p')
  [ -n "$cols" ] || fail "no columns shown: $(read_text)"
  key_to ctrl+End # no selection's highlight reaching the right edge
  wait_until 10 settled "$WID" || fail "the view never settled"
  geometry "$WID"
  window_image "$WID" "$img"
  fitting=$(ink_right "$img" "${GW}x10+0+3")
  longer=$(ink_right "$img")
  note "$cols columns in a text area $GW pixels wide; the lines of M end at $fitting and $longer"
  if [ -z "$fitting" ] || [ -z "$longer" ]; then
    fail "the lines of M are not drawn"
  fi
  [ "$fitting" -lt "$GW" ] || fail "a line of $cols characters does not fit into $GW pixels"
  [ "$longer" -ge $((GW - 2)) ] || fail "a line of $((cols + 1)) characters ends at $longer, inside $GW pixels"
}

run_pids() {
  marked "$MARK" | grep -vx "$SPID"
}

first_run_gone() {
  local pid
  for pid in $FIRST_RUN; do
    running "$pid" && return 1
  done
  return 0
}

case_restart_and_f3_end_the_tree() {
  MARK="pty-$RANDOM$RANDOM"
  STRIMBLE_E2E_MARK=$MARK start_strimble -pty -exec sh -c 'sleep 1000 & sleep 1000 & echo "ready $$"; wait'
  wait_text ready
  # The keeper, the shell and its two sleeps.
  wait_until 20 at_least_marked "$MARK" 5 || fail "only $(marked "$MARK" | wc -l) processes of the run are up"
  FIRST_RUN=$(run_pids)
  key_to ctrl+r
  wait_until 20 first_run_gone || fail "the first run's tree survived Ctrl+R: $FIRST_RUN"
  wait_text ready
  wait_until 20 at_least_marked "$MARK" 5 || fail "Ctrl+R started no new tree"
  key_to F3
  expect_exit_zero "$SPID"
  wait_until 20 none_marked "$MARK" || fail "still running after F3: $(marked "$MARK")"
}

at_least_marked() {
  [ "$(marked "$1" | wc -l)" -ge "$2" ]
}
