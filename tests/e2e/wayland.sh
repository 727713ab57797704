# SPDX-License-Identifier: MIT
# Wayland sessions: a headless compositor of the case's own (weston), beside the case's X server.

WAYLAND_BG=203040

# start_weston: a headless compositor drawing with pixman (so that screenshots hold pixels) on a
# plain background, no panel; sets WAYLAND_DISPLAY and XDG_RUNTIME_DIR for what follows.
start_weston() {
  export XDG_RUNTIME_DIR="$E2E_WORK/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf '[core]\nidle-time=0\n[shell]\nbackground-color=0xff%s\npanel-position=none\nlocking=false\nanimation=none\nstartup-animation=none\n' \
    "$WAYLAND_BG" >"$E2E_WORK/weston.ini"
  # --debug lets a client take screenshots.
  weston --backend=headless-backend.so --use-pixman --width="$E2E_SCREEN_W" --height="$E2E_SCREEN_H" \
    --socket=wayland-e2e --config="$E2E_WORK/weston.ini" --debug >"$E2E_WORK/weston.log" 2>&1 &
  track $!
  export WAYLAND_DISPLAY=wayland-e2e
  wait_until 20 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start: $(cat "$E2E_WORK/weston.log")"
}

# wayland_shot FILE: the compositor's whole output as PNG.
wayland_shot() {
  local dir="$E2E_WORK/shots"
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && timeout 20 weston-screenshooter >/dev/null 2>&1) || return 1
  mv "$dir"/*.png "$1" 2>/dev/null
}

# window_box FILE: "W H X Y" of everything that is not background.
window_box() {
  convert "$1" -fuzz 2% -fill none -opaque "#$WAYLAND_BG" -trim -format '%w %h %X %Y' info: 2>/dev/null
}

# Dark pixels inside the window: the blocks the child prints, black on the view's white.
dark_pixels() {
  local w h x y
  read -r w h x y <<<"$(window_box "$1")"
  convert "$1" -crop "${w}x${h}${x}${y}" +repage -colorspace Gray -threshold 20% -negate \
    -format '%[fx:round(mean*w*h)]' info:
}

# The child's lines, twelve blocks of 24 black cells: far more dark pixels than an empty view
# with its menu bar and scroll bars has.
blocks_shown() {
  wayland_shot "$E2E_WORK/shot.png" && [ "$(dark_pixels "$E2E_WORK/shot.png")" -gt 20000 ]
}

# The window as -bl places it: 700 by 200 with its left edge and bottom one pixel in, the
# frame counted or not (as the window manager reports it).
at_bottom_left() {
  geometry "$WID"
  { near "$GW" 700 && near "$GH" 200; } || { near $((GW + FL + FR)) 700 && near $((GH + FT + FB)) 200; } || return 1
  { near "$GX" 1 || near $((GX - FL)) 1; } || return 1
  near $((GY + GH)) $((E2E_SCREEN_H - 1)) || near $((GY + GH + FB)) $((E2E_SCREEN_H - 1))
}

# shellcheck disable=SC2016 # the child's shell expands it
BLOCKS='for i in $(seq 12); do echo "████████████████████████ line $i"; done; exec sleep 600'

case_wayland_only_shows_child_ends_on_sigterm() {
  start_weston
  local mark="wayland-$RANDOM$RANDOM" out="$E2E_WORK/wayland.log"
  # shellcheck disable=SC2016
  env -u DISPLAY STRIMBLE_E2E_MARK=$mark "$STRIMBLE" -notitle -geometry 500x300+10+10 \
    -exec sh -c "$BLOCKS" </dev/null >"$out" 2>&1 &
  SPID=$!
  track "$SPID"
  wait_until 30 blocks_shown || fail "the child's output never showed (log: $(cat "$out"))"
  [ "$(window_box "$E2E_WORK/shot.png" | cut -d' ' -f1,2)" = "500 300" ] ||
    fail "window is $(window_box "$E2E_WORK/shot.png"), expected 500x300 from -geometry"
  [ "$(grep -c "compositor chooses the window's place" "$out")" -eq 1 ] ||
    fail "the note about placement is not there once: $(cat "$out")"
  [ -n "$(marked "$mark")" ] || fail "the child is not running"
  kill -TERM "$SPID"
  expect_exit_zero "$SPID"
  wait_until 20 none_marked "$mark" || fail "still running after SIGTERM: $(marked "$mark" | tr '\n' ' ')"
}

# With an X server at hand (XWayland in a real session), placement runs on X; without a
# placement option Strimble stays with the Wayland session.
case_placement_runs_on_x_beside_wayland() {
  start_weston
  export XDG_SESSION_TYPE=wayland
  start_strimble -bl -exec sh -c "$BLOCKS"
  wait_until 10 at_bottom_left || fail "not placed by -bl on X: client ${GW}x${GH}+${GX}+${GY}, frame $FL,$FR,$FT,$FB"
  grep -q "compositor chooses" "$SLOG" && fail "placement note on X: $(cat "$SLOG")"

  "$STRIMBLE" -exec sh -c "$BLOCKS" </dev/null >"$E2E_WORK/plain.log" 2>&1 &
  local plain=$!
  track "$plain"
  wait_until 30 blocks_shown || fail "without placement options the window did not go to Wayland"
  [ -z "$(xdotool search --all --onlyvisible --pid "$plain" 2>/dev/null)" ] ||
    fail "without placement options the window went to X"
}
