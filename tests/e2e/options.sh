# SPDX-License-Identifier: MIT
# The remaining options and menu commands: Info, Clear on Restart, -font, -behind, scroll bars.

# Lines 2 to 31 of the usage text (the first names the program in words of its own).
usage_tail() {
  printf '%b\n' \
    " " \
    "See 'strimble.txt'." \
    " " \
    "usage:" \
    "strimble [options] {-tail <file>} {<file>} [-exec <exe> <args...>]" \
    "options include:" \
    "  -notitle\t -nomenu\t -nohscroll\t -novscroll" \
    "  -behind\t -font <fontsize.fontname>\t -stdin" \
    "  -geometry <width>x<height>+-<xpos>+-<ypos>\t -bl" \
    " " \
    "example:" \
    "strimble -nomenu -geometry 700x200+1+1 -tail /var/log/dpkg.log -exec sh -c 'ls -lR'" \
    " " \
    "explanations:" \
    "  -notitle and -nomenu combined mean you can only quit by keyboard shortcut" \
    "  -nohscroll / -novscroll: inhibit the horizontal / vertical scrollbar" \
    "  -behind: put the window behind all open windows" \
    '  -font : use quotes if fontname contains spaces. e.g.: -font "9.DejaVu Sans Mono Bold"' \
    "  -stdin: use this from a commandline like in 'ls -lR | strimble -stdin'" \
    "  -geometry: values are pixels, <xpos> and <ypos> prefixed by '+' refer " \
    "             to bottom and left, prefixed by '-' they refer to top and right" \
    "  -bl: bottom left - shortcut for my favourite geometry: 700x200+1+1" \
    "  -tail <file>: show lines appended to <file> after program start" \
    "  <file>: simply display the contents of file... nothing else" \
    "  -exec: run executable as child and display it's 'stdout' and 'stderr' streams" \
    "         the child is killed and restarted when you choose 'restartChild'" \
    "         the child is also killed on termination of 'strimble'" \
    " " \
    "  multiple uses of <file> and -tail <file> are allowed on one commandline" \
    "  all other options and commands may only be used once !"
}

# The view holds the usage text followed by the banner.
expect_usage_above_banner() {
  read_text >"$E2E_WORK/shown"
  usage_tail >"$E2E_WORK/usage"
  sed -n '2,31p' "$E2E_WORK/shown" | cmp -s - "$E2E_WORK/usage" ||
    fail "usage text differs: $(sed -n '2,31p' "$E2E_WORK/shown" | diff - "$E2E_WORK/usage" | head)"
  if [ -n "$(sed -n '32p' "$E2E_WORK/shown")" ] ||
    [ "$(sed -n '34p' "$E2E_WORK/shown")" != "--there is nothing to display...--" ]; then
    fail "the banner does not follow the usage text: $(sed -n '32,40p' "$E2E_WORK/shown")"
  fi
}

case_info_from_menu_and_help_option() {
  start_strimble
  wait_text "--there is nothing to display...--"
  menu_pick i
  wait_text "See 'strimble.txt'."
  expect_usage_above_banner
  key_to F3
  expect_exit_zero "$SPID"
  start_strimble -help
  wait_text "See 'strimble.txt'."
  expect_usage_above_banner
}

run_lines() {
  read_text | grep -c '^run '
}

run_lines_are() {
  [ "$(run_lines)" -eq "$1" ]
}

case_clear_on_restart_toggled_from_menu() {
  # shellcheck disable=SC2016
  start_strimble -exec sh -c 'echo "run $$"; exec sleep 1000'
  wait_text "run "
  # Switched off: a restart keeps the earlier run's text.
  menu_pick l
  key_to ctrl+r
  wait_until 20 run_lines_are 2 || fail "with Clear on Restart off the view shows $(run_lines) runs"
  wait_text "--ChildProcess killed"
  # Switched on again: the next restart starts from an empty view.
  menu_pick l
  key_to ctrl+r
  wait_until 20 run_lines_are 1 || fail "with Clear on Restart on the view shows $(run_lines) runs"
}

case_font_changes_text_size() {
  local f="$E2E_WORK/line" size means=()
  echo "MMMMMMMMMMMMMMMM" >"$f"
  for size in 8 28; do
    start_strimble -geometry 600x300+100+100 -font "$size.DejaVu Sans Mono" "$f"
    text_has "unknown option" && fail "-font's value was taken for a file"
    wait_until 20 drawn "$WID" || fail "the window at $size points was never drawn and still"
    window_image "$WID" "$E2E_WORK/font$size.png"
    means+=("$(image_mean "$E2E_WORK/font$size.png")")
    key_to F3
    expect_exit_zero "$SPID"
  done
  awk -v small="${means[0]}" -v big="${means[1]}" 'BEGIN { exit !(big < small - 0.005) }' ||
    fail "text at 28 points is not larger than at 8 (mean brightness ${means[*]})"
}

# drawn WID: the window has been drawn and stands still: its middle, where the view shows no
# text, is one colour (no longer what the screen held before), and two pictures agree.
drawn() {
  settled "$1" || return 1
  geometry "$1"
  strip_blank "$E2E_WORK/settle.2.png" "40x40+$((GW / 2 - 20))+$((GH / 2 - 20))"
}

# Whether a strip of the window is one colour: blank view, not a scroll bar.
strip_blank() {
  awk -v s="$(region_spread "$1" "$2")" 'BEGIN { exit !(s < 0.01) }'
}

stacking_order() {
  local w
  for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,/ /g'); do
    printf '%d\n' "$w"
  done
}

# two_stacked W1 W2: the two windows, bottom to top.
two_stacked() {
  stacking_order | grep -x -e "$1" -e "$2" | tr '\n' ' '
}

stacked_below() {
  [ "$(two_stacked "$1" "$2")" = "$1 $2 " ]
}

case_behind_below_and_inactive() {
  start_strimble
  local front=$WID
  activate "$front"
  start_strimble -behind
  local behind=$WID
  # The window lowers itself once the window manager has framed it, so when it stands below,
  # the window manager has taken every decision on showing it, the focus included.
  wait_until 10 stacked_below "$behind" "$front" ||
    fail "stacking bottom to top is '$(two_stacked "$behind" "$front")', front $front"
  is_active "$behind" && fail "-behind window was activated"
  is_active "$front" || fail "the window in front lost the focus"
}

case_scroll_bar_options() {
  local f="$E2E_WORK/wide" flags right bottom img
  # Too long and too wide for the window, yet blank where it is shown: only bars draw there.
  { printf '%600s\n' y; yes '' | head -n 300; } >"$f"
  # options, then whether the right and the bottom edge show a scroll bar
  while read -r -u 3 flags right bottom; do
    [ "$flags" = none ] && flags=
    # shellcheck disable=SC2086
    start_strimble -nomenu -geometry 500x300+50+50 ${flags//,/ } "$f"
    wait_until 20 drawn "$WID" || fail "${flags:-no options}: the window was never drawn and still"
    img="$E2E_WORK/bars.png"
    window_image "$WID" "$img"
    geometry "$WID"
    local rstrip="8x$((GH - 24))+$((GW - 12))+4" bstrip="$((GW - 24))x8+4+$((GH - 12))"
    if strip_blank "$img" "$rstrip"; then [ "$right" = no ]; else [ "$right" = yes ]; fi ||
      fail "${flags:-no options}: vertical scroll bar expected: $right"
    if strip_blank "$img" "$bstrip"; then [ "$bottom" = no ]; else [ "$bottom" = yes ]; fi ||
      fail "${flags:-no options}: horizontal scroll bar expected: $bottom"
    key_to F3
    expect_exit_zero "$SPID"
  done 3<<TABLE
none yes yes
-novscroll no yes
-nohscroll yes no
-nov,-noh no no
TABLE
}
