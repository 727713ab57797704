# SPDX-License-Identifier: MIT
# The live filter and Save As, driven by their keys and the real file dialog.

# filter_to TEXT: opens the filter field, types TEXT and goes back to the text with Return.
filter_to() {
  key_to ctrl+shift+f
  type_text "$1"
  key Return
}

# shown_is EXPECTED: the text the view copies after Ctrl+A is exactly EXPECTED.
shown_is() {
  [ "$(read_text)" = "$1" ]
}

case_filter_keeps_a_build_log_to_its_errors_as_it_goes() {
  local go="$E2E_WORK/go"
  start_strimble -exec sh -c "printf '[1/3] cc a.c\na.c:1: error: one\n[2/3] cc b.c\n';
    while [ ! -e '$go' ]; do sleep 0.1; done;
    printf 'b.c:2: warning: two\nb.c:3: error: three\n[3/3] link\n'; sleep 60"
  wait_text "[2/3] cc b.c"
  filter_to "error"
  wait_until 10 shown_is "a.c:1: error: one" || fail "filtered view shows: $(read_text)"
  touch "$go"
  wait_until 20 shown_is "a.c:1: error: one
b.c:3: error: three" || fail "lines that arrived later: $(read_text)"
  # Ctrl+Shift+F again shows every line.
  key_to ctrl+shift+f
  wait_text "[3/3] link"
}

case_filter_with_bang_hides_debug_lines() {
  local f="$E2E_WORK/log"
  printf 'DEBUG start\ninfo one\ndebug: cache\nwarning two\n' >"$f"
  start_strimble "$f"
  wait_text "warning two"
  filter_to "!debug"
  wait_until 10 shown_is "info one
warning two" || fail "shows: $(read_text)"
}

case_save_as_writes_the_filtered_lines_through_the_dialog() {
  local f="$E2E_WORK/log" saved="$E2E_WORK/saved.txt"
  printf 'keep 1\ndrop\nkeep 2\n' >"$f"
  start_strimble "$f"
  wait_text "keep 2"
  filter_to "keep"
  wait_until 10 shown_is "keep 1
keep 2" || fail "shows: $(read_text)"
  key_to ctrl+shift+s
  wait_until 10 dialog_up || fail "no Save As dialog"
  activate "$(dialog_up)"
  type_text "$saved"
  key Return
  wait_until 10 test -s "$saved" || fail "nothing saved"
  [ "$(cat "$saved")" = "keep 1
keep 2" ] || fail "saved: $(cat "$saved")"
}

dialog_up() {
  xdotool search --all --onlyvisible --pid "$SPID" --name '^Save As$' 2>/dev/null | head -n1
}
