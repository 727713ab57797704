# SPDX-License-Identifier: MIT
# Locations and links opened from the window: a compiler's error by F8 and Return and by
# Ctrl+click, one below make's "Entering directory", a URL and a terminal hyperlink. Stand-ins
# for the editor and for xdg-open record the arguments they were started with, one per line.

# recorder PATH: a program at PATH that writes its arguments to PATH.args once it has them all.
recorder() {
  mkdir -p "$(dirname "$1")"
  # shellcheck disable=SC2016 # the script's own "$@" and "$0"
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"$0.part"\nmv "$0.part" "$0.args"\n' >"$1"
  chmod +x "$1"
}

recorded() {
  [ -f "$1.args" ]
}

# expect_recorded PROGRAM LINES...: the program was started with exactly these arguments.
expect_recorded() {
  local program=$1 expected got
  shift
  wait_until 20 recorded "$program" || fail "$(basename "$program") was never started; view: $(read_text | tail -5)"
  expected=$(printf '%s\n' "$@")
  got=$(cat "$program.args")
  [ "$got" = "$expected" ] || fail "$(basename "$program") got '$got', expected '$expected'"
  rm -f "$program.args"
}

# A C file with an error at line 3, column 12.
broken_source() {
  mkdir -p "$1"
  printf 'int main(void)\n{\n    return y;\n}\n' >"$1/a.c"
}

# ctrl_click X Y: a click with Ctrl held, in the view of a window without a menu.
ctrl_click() {
  activate "$WID"
  geometry "$WID"
  xdotool mousemove "$((GX + $1))" "$((GY + $2))"
  xdotool keydown ctrl
  xdotool mousemove "$((GX + $1 + 1))" "$((GY + $2))" click 1
  xdotool keyup ctrl
}

case_gcc_error_opens_with_f8_and_return() {
  local dir="$E2E_WORK/my project" editor="$E2E_WORK/bin/editor"
  broken_source "$dir"
  recorder "$editor"
  cd "$dir" || fail "no $dir"
  start_strimble -editor "'$editor' --at %l:%c %f" -exec gcc -fdiagnostics-color=never -c a.c
  wait_text "error:"
  key_to F8 Return
  expect_recorded "$editor" --at 3:12 "$dir/a.c"
}

case_ctrl_click_opens_the_location_under_the_pointer() {
  local dir="$E2E_WORK/src" editor="$E2E_WORK/bin/editor"
  broken_source "$dir"
  recorder "$editor"
  printf 'a.c:2:1: note: here\nnothing.c:1:1: not a file\n' >"$dir/errors.txt"
  cd "$dir" || fail "no $dir"
  STRIMBLE_EDITOR="'$editor' %f +%l" start_strimble -nomenu errors.txt
  wait_text "note: here"
  ctrl_click 12 6
  expect_recorded "$editor" "$dir/a.c" +2
}

case_location_after_make_entering_directory() {
  local dir="$E2E_WORK/project" editor="$E2E_WORK/bin/editor"
  broken_source "$dir/lib"
  recorder "$editor"
  # shellcheck disable=SC2016 # $(MAKE) is make's, not the shell's
  printf 'all:\n\t$(MAKE) -C lib\n' >"$dir/Makefile"
  printf 'a.o: a.c\n\tgcc -fdiagnostics-color=never -c a.c\n' >"$dir/lib/Makefile"
  cd "$dir" || fail "no $dir"
  # One stream, as the manual advises: make's "Entering directory" goes to its standard output
  # and gcc's error to its standard error, and two pipes read apart keep no order between them.
  start_strimble -editor "$editor %f:%l" -exec sh -c 'make 2>&1'
  wait_text "Leaving directory"
  key_to ctrl+Home F8 Return
  expect_recorded "$editor" "$dir/lib/a.c:3"
}

case_url_and_terminal_hyperlink_open_with_xdg_open() {
  local bin="$E2E_WORK/bin"
  recorder "$bin/xdg-open"
  PATH="$bin:$PATH" start_strimble -nomenu -pty -exec printf \
    'https://example.org/page?q=1\n\033]8;;file:///etc/hostname\033\\%s\033]8;;\033\\ after\n' \
    "the host name file, a link with a long text"
  wait_text "after"
  text_has "the host name file, a link with a long text after" || fail "the hyperlink's text is not what shows: $(read_text)"
  ctrl_click 12 6
  expect_recorded "$bin/xdg-open" "https://example.org/page?q=1"
  ctrl_click 60 28
  expect_recorded "$bin/xdg-open" "file:///etc/hostname"
}
