# SPDX-License-Identifier: MIT
# What a screen reader gets: the program on a session bus of its own with the accessibility bus
# switched on, as on a desktop where a screen reader runs, read back through that bus.

here_accessibility=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

accessibility_bus_up() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1
}

start_accessibility_bus() {
  DBUS_SESSION_BUS_ADDRESS=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 \
    3>"$E2E_WORK/dbus.pid") || fail "no session bus"
  export DBUS_SESSION_BUS_ADDRESS
  track "$(cat "$E2E_WORK/dbus.pid")"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_WORK/at-spi.log" 2>&1 &
  track $!
  wait_until 20 accessibility_bus_up || fail "no accessibility bus: $(cat "$E2E_WORK/at-spi.log")"
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true \
    >/dev/null || fail "the accessibility bus could not be switched on"
  unset NO_AT_BRIDGE
}

atspi() {
  # Debian's own Python, which the accessibility bindings are installed for.
  timeout 60 /usr/bin/python3 "$here_accessibility/atspi_read.py" "$SPID" "$@" 2>>"$E2E_WORK/atspi-read.log"
}

atspi_text_has() {
  atspi text | grep -qF -- "$1"
}

atspi_menu_item() {
  atspi menus | grep -qxF -- "$1"
}

atspi_field_named() {
  atspi fields | grep -qxF -- "$1"
}

case_screen_reader_reads_a_long_output_the_search_field_and_the_menus() {
  start_accessibility_bus
  start_strimble -exec seq 1 40000
  wait_until 60 atspi_text_has $'39999\n40000\n' ||
    fail "the screen reader never read the end of the output: $(atspi text | tail -n 3)" \
      "$(cat "$E2E_WORK/atspi-read.log")"
  wait_until 30 atspi_text_has "--ChildProcess returned 0" || fail "no end report through the bus"
  key_to ctrl+f
  wait_until 30 atspi_field_named "search for:" ||
    fail "the search field is not named by its label: '$(atspi fields)'"
  # A read of the whole menu tree over the bus, just after the dialog opened, once came back
  # without the item and a moment later with it: it is waited for like the field above.
  wait_until 30 atspi_menu_item $'Search\tCtrl+S' ||
    fail "the Search item is not named without its shortcut, or lacks it as its key binding: $(atspi menus)"
}
