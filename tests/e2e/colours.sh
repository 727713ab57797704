# SPDX-License-Identifier: MIT
# Colours that programs write for a terminal: drawn, and never part of the text.

# reddish_box IMAGE: the bounding box (WxH+X+Y) of the clearly red pixels.
reddish_box() {
  convert "$1" -fx '(r > g + 0.25 && r > b + 0.25) ? 1 : 0' -format '%@' info: 2>/dev/null
}

# dark_box IMAGE: the bounding box of the text drawn dark on the light palette.
dark_box() {
  convert "$1" -fx 'intensity < 0.5 ? 1 : 0' -format '%@' info: 2>/dev/null
}

case_red_drawn_where_sgr_31_was_written() {
  start_strimble -nomenu -novscroll -nohscroll -font "16.DejaVu Sans Mono" -geometry 500x200+10+10 \
    -exec printf 'plain line\n\033[31mRED RED RED\033[0m\nplain again\n'
  wait_text "--ChildProcess returned 0"
  local img="$E2E_WORK/colours.png" red dark
  window_image "$WID" "$img"
  red=$(reddish_box "$img")
  dark=$(dark_box "$img")
  note "red pixels in $red, dark ones in $dark"
  [[ "$red" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no red pixels ($red)"
  local redH=${BASH_REMATCH[2]} redTop=${BASH_REMATCH[4]}
  [[ "$dark" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no dark pixels ($dark)"
  local darkTop=${BASH_REMATCH[4]}
  # The red text is the second line: below the first line's text, one line high.
  [ "$redTop" -gt $((darkTop + 8)) ] || fail "red starts at $redTop, the text at $darkTop"
  [ "$redH" -lt 30 ] || fail "red spans $redH pixels: more than its line"
}

case_copied_text_holds_no_escape_bytes() {
  local f="$E2E_WORK/coloured" expected="$E2E_WORK/expected"
  printf '\033]0;a title\007\033[01;34mbin\033[0m  \033[01;32mrun.sh\033[0m\033[K\n' >"$f"
  printf '\033]8;;file:///x\033\\link\033]8;;\033\\ \033(Bcharset\033[38;5;196m256\033[38;2;1;2;3m24-bit\033[m\n' >>"$f"
  printf 'bin  run.sh\nlink charset25624-bit\n' >"$expected"
  start_strimble "$f"
  read_text >"$E2E_WORK/shown"
  cmp -s "$expected" "$E2E_WORK/shown" ||
    fail "copied text differs: $(od -c "$E2E_WORK/shown" | head -10)"
}

case_dark_draws_a_dark_background() {
  local img="$E2E_WORK/dark.png" mean
  start_strimble -dark -nomenu -geometry 500x200+10+10 -exec printf 'plain\n\033[31mred\033[0m\n'
  wait_text "--ChildProcess returned 0"
  window_image "$WID" "$img"
  mean=$(image_mean "$img")
  note "mean brightness with -dark: $mean"
  awk -v m="$mean" 'BEGIN { exit !(m < 0.3) }' || fail "-dark drew a window of mean brightness $mean"
  [[ "$(convert "$img" -fx 'intensity > 0.6 ? 1 : 0' -format '%@' info: 2>/dev/null)" =~ ^[0-9]+x[0-9]+ ]] ||
    fail "no light text on the dark background"
  [[ "$(reddish_box "$img")" =~ ^[0-9]+x[0-9]+ ]] || fail "the red text is not drawn red"
  key_to F3
  expect_exit_zero "$SPID"
  # Without a session bus to ask, the window stays light (each case runs in a shell of its own).
  unset DBUS_SESSION_BUS_ADDRESS
  start_strimble -nomenu -geometry 500x200+10+10 -exec printf 'plain\n'
  wait_text "--ChildProcess returned 0"
  window_image "$WID" "$img"
  mean=$(image_mean "$img")
  awk -v m="$mean" 'BEGIN { exit !(m > 0.7) }' || fail "without -dark the window's mean brightness is $mean"
}

case_highlight_rule_draws_its_matches_red() {
  start_strimble -nomenu -novscroll -nohscroll -font "16.DejaVu Sans Mono" -geometry 500x200+10+10 \
    -highlight 'ERR[A-Z]+=red' -highlight 'x=pink' \
    -exec printf 'plain line\nsee ERROR here\n\033[32mgreen, no err\033[0m\n'
  wait_text "--ChildProcess returned 0"
  text_has "--option -highlight: not a colour: x=pink--" || fail "the refused rule is not reported"
  local img="$E2E_WORK/highlight.png" red
  window_image "$WID" "$img"
  red=$(reddish_box "$img")
  note "red pixels in $red"
  [[ "$red" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no red pixels ($red)"
  local redW=${BASH_REMATCH[1]} redH=${BASH_REMATCH[2]} redLeft=${BASH_REMATCH[3]}
  # "ERROR" alone: five characters from the fifth column on, one line high.
  [ "$redH" -lt 30 ] || fail "red spans $redH pixels: more than a line"
  [ "$redLeft" -gt 20 ] || fail "red starts at $redLeft: before the match"
  [ "$redW" -lt 120 ] || fail "red is $redW pixels wide: more than the match"
}
