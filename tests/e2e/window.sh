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

# One line on standard error says which displays were tried and what they said: with neither
# variable set and with displays that are not there, with and without a runtime folder.
case_no_display_reports_and_fails() {
  local out="$E2E_WORK/nodisplay.out" err="$E2E_WORK/nodisplay.err" n=$((RANDOM % 900 + 100))
  local run settings tried said rc
  while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((RANDOM % 900 + 100)); done
  local x_unset="could not connect to display" x_absent="could not connect to display :$n"
  local no_runtime="no Wayland display without XDG_RUNTIME_DIR"
  local no_socket="Failed to create wl_display (No such file or directory)"
  local runs=(
    "-u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR|DISPLAY unset, WAYLAND_DISPLAY unset|$x_unset; $no_runtime"
    "-u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=$E2E_WORK|DISPLAY unset, WAYLAND_DISPLAY unset|$x_unset; $no_socket"
    "-u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=:$n|DISPLAY=\":$n\", WAYLAND_DISPLAY unset|$x_absent; $no_runtime"
    "DISPLAY=:$n WAYLAND_DISPLAY=absent XDG_RUNTIME_DIR=$E2E_WORK|DISPLAY=\":$n\", WAYLAND_DISPLAY=\"absent\"|$x_absent; $no_socket"
  )
  for run in "${runs[@]}"; do
    IFS='|' read -r settings tried said <<<"$run"
    rc=0
    # shellcheck disable=SC2086 # the settings are words for env
    env $settings timeout 30 "$STRIMBLE" -exec echo hi </dev/null >"$out" 2>"$err" || rc=$?
    [ "$rc" -eq 1 ] || fail "exit code $rc with $settings, expected 1; said: $(cat "$out" "$err")"
    [ ! -s "$out" ] || fail "with $settings standard output got: $(cat "$out")"
    [ "$(cat "$err")" = "strimble: cannot open display ($tried): $said" ] ||
      fail "with $settings standard error got: $(cat "$err")"
  done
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

# The title names what the window shows: the child's command line as a shell takes it back,
# else the followed files and standard input.
case_title_names_what_is_shown() {
  local log="$E2E_WORK/app.log" spaced="$E2E_WORK/db log" title expected
  : >"$log"
  : >"$spaced"
  # shellcheck disable=SC2016 # the child's shell expands it
  start_strimble -exec sh -c 'echo "it'\''s $0"; echo done' 'a;b'
  title=$(xdotool getwindowname "$WID")
  # The child may have ended already: then the title also says how.
  title=${title% (returned 0 after *)}
  expected=$(
    cat <<'END'
Strimble: sh -c 'echo "it'\''s $0"; echo done' 'a;b'
END
  )
  [ "$title" = "$expected" ] || fail "-exec title: $title"
  # Pasted into a shell, the title's command runs the same words.
  [ "$(eval "${title#Strimble: }")" = "$(printf "it's a;b\ndone")" ] || fail "the title's command runs otherwise"
  start_strimble -tail "$log" -tail "$spaced"
  title=$(xdotool getwindowname "$WID")
  [ "$title" = "Strimble: -tail $log, -tail '$spaced'" ] || fail "-tail title: $title"
  start_strimble_piped 'sleep 30' -stdin
  title=$(xdotool getwindowname "$WID")
  [ "$title" = "Strimble: -stdin" ] || fail "-stdin title: $title"
}
