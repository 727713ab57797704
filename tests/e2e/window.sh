# SPDX-License-Identifier: MIT
# The window itself: title, menu bar, the ways to end the program, and no display at all.

case_title_and_menu() {
  start_strimble
  [ "$(xdotool getwindowname "$WID")" = Strimble ] ||
    fail "title is '$(xdotool getwindowname "$WID")', expected 'Strimble'"
  open_menu || fail "Alt+O opened no Options menu"
  import -window root "$E2E_ARTIFACTS/options-menu.png" 2>/dev/null
  key Escape Escape
  text_has "--there is nothing to display...--" || fail "no banner without arguments"
}

case_nomenu_hides_menu_bar_f3_still_exits() {
  start_strimble -nomenu
  ! MENU_WAIT=3 open_menu || fail "-nomenu still has an Options menu"
  key_to F3
  expect_exit_zero "$SPID"
}

case_f3_exits() {
  start_strimble
  key_to F3
  expect_exit_zero "$SPID"
}

case_window_manager_close_exits() {
  start_strimble
  # openbox binds Alt+F4 to its own Close, which asks the client to close its window.
  key_to alt+F4
  expect_exit_zero "$SPID"
}

case_alt_f4_accelerator_exits() {
  start_strimble
  # Sent to the window itself, so that the window manager's grab of Alt+F4 is bypassed.
  xdotool key --window "$WID" alt+F4
  expect_exit_zero "$SPID"
}

case_close_button_exits() {
  start_strimble
  activate
  geometry "$WID"
  # openbox's default title layout ends with the close button at the right of the title bar.
  xdotool mousemove $((GX + GW + FR - 10)) $((GY - FT / 2)) click 1
  expect_exit_zero "$SPID"
}

case_menu_exit() {
  start_strimble
  open_menu || fail "Alt+O opened no Options menu"
  key x
  expect_exit_zero "$SPID"
}

case_no_display_reports_and_fails() {
  local out="$E2E_WORK/nodisplay.log" rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$STRIMBLE" </dev/null >"$out" 2>&1 || rc=$?
  [ "$rc" -eq 1 ] || fail "exit code $rc without a display, expected 1; output: $(cat "$out")"
  [ "$(grep -c "^cannot open display (DISPLAY unset, WAYLAND_DISPLAY unset): .*: hab$" "$out")" -eq 2 ] ||
    fail "no 'cannot open display' report, twice, saying why: $(cat "$out")"
}

# The terminal's own requests need no display and open no window.
case_help_and_version_in_the_terminal() {
  local out="$E2E_WORK/terminal.log" rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$STRIMBLE" -bl --version >"$out" 2>&1 || rc=$?
  { [ "$rc" -eq 0 ] && grep -qx "strimble [0-9][0-9.]*" "$out"; } || fail "--version: exit code $rc, said: $(cat "$out")"
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$STRIMBLE" file --help >"$out" 2>/dev/null || rc=$?
  { [ "$rc" -eq 0 ] && grep -q "^Usage: strimble" "$out" && grep -q -- "-pty" "$out"; } ||
    fail "--help: exit code $rc, said: $(cat "$out")"
  # After -exec it is the child's, and a help form of the window's own stays in the window.
  # shellcheck disable=SC2016 # the child's shell expands it
  start_strimble -exec sh -c 'echo "child got $1"' sh --help
  wait_text "child got --help"
  start_strimble -help
  wait_text "explanations:"
}
