# SPDX-License-Identifier: MIT
# A child that ends by itself while the user works in another window: the desktop shows a
# notification (a stand-in service on a session bus of the case's own records it), the window
# asks for attention, and a click on the notification brings it forward.

here_notify=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# start_bus: a session bus of the case's own that starts no service by itself (the machine may
# have a real notification service to offer), in DBUS_SESSION_BUS_ADDRESS.
start_bus() {
  cat >"$E2E_WORK/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:dir=$E2E_WORK</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  DBUS_SESSION_BUS_ADDRESS=$(dbus-daemon --config-file="$E2E_WORK/bus.conf" --fork --print-address=1 \
    --print-pid=3 3>"$E2E_WORK/dbus.pid") || fail "no session bus"
  export DBUS_SESSION_BUS_ADDRESS
  track "$(cat "$E2E_WORK/dbus.pid")"
}

# start_notification_service: the stand-in on the case's bus; NOTIFICATIONS gets one line of JSON
# per notification, and SIGUSR1 to NOTIFIER clicks the last one.
start_notification_service() {
  start_bus
  NOTIFICATIONS=$E2E_WORK/notifications
  # Debian's own Python, which the GLib bindings are installed for.
  /usr/bin/python3 "$here_notify/notification_service.py" "$NOTIFICATIONS" >"$E2E_WORK/service.log" 2>&1 &
  NOTIFIER=$!
  track "$NOTIFIER"
  await_start "$NOTIFIER" "the stand-in notification service" "$E2E_WORK/service.log" \
    test -e "$NOTIFICATIONS.ready"
}

notification_count() {
  if [ -e "$NOTIFICATIONS" ]; then
    wc -l <"$NOTIFICATIONS"
  else
    echo 0
  fi
}

notified() {
  [ "$(notification_count)" -ge 1 ]
}

# notification FIELD: the field of the only notification.
notification() {
  /usr/bin/python3 -c 'import json, sys; print(json.loads(open(sys.argv[1]).read())[sys.argv[2]])' \
    "$NOTIFICATIONS" "$1"
}

# A child whose runs each wait for a file of their own: TAG.go.N lets run N end with N,
# after a last line that names the run.
write_test_run() {
  cat >"$E2E_WORK/child.sh" <<SCRIPT
tag=\$1
n=\$(( \$(cat "$E2E_WORK/\$tag.runs" 2>/dev/null || echo 0) + 1 ))
echo \$n >"$E2E_WORK/\$tag.runs"
echo "\$tag run \$n started"
while [ ! -e "$E2E_WORK/\$tag.go.\$n" ]; do sleep 0.05; done
echo "\$tag run \$n: \$n failed <see above>"
echo
exit \$n
SCRIPT
}

# runs_of TAG N: the child tagged TAG has started its run N.
runs_of() {
  [ "$(cat "$E2E_WORK/$1.runs" 2>/dev/null)" = "$2" ]
}

# start_test_run TAG OPTIONS...: Strimble with the options running the child, once its first run
# has started.
start_test_run() {
  local tag=$1
  shift
  start_strimble "$@" -exec sh "$E2E_WORK/child.sh" "$tag"
  wait_until 20 runs_of "$tag" 1 || fail "the child $tag never started"
  # The window manager activates a new window when it maps it, which under load may come after
  # the user has gone to another window: the window is active first, as a user sees it.
  activate "$WID"
}

# end_run TAG N WID: lets run N of TAG end and waits until its window's title says so.
end_run() {
  touch "$E2E_WORK/$1.go.$2"
  wait_until 20 title_says "$3" "(returned $2 after" ||
    fail "the title never said that run $2 of $1 ended: $(xdotool getwindowname "$3")"
}

title_says() {
  xdotool getwindowname "$1" | grep -qF -- "$2"
}

# The user works in another program's window.
work_elsewhere() {
  if [ -z "${OTHER:-}" ]; then
    xlogo -geometry 200x200+700+400 >/dev/null 2>&1 &
    track $!
    OTHER=$(timeout 20 xdotool search --sync --onlyvisible --class xlogo 2>/dev/null | head -n1)
    [ -n "$OTHER" ] || fail "the other window never showed"
  fi
  activate "$OTHER"
  # Strimble learns that it lost the focus from an event it may not have taken yet, and the
  # toolkit believes that loss only 100 ms later (the focus might come back to another of its
  # windows): once that time has passed and its main thread then waits in its loop twice over,
  # it has taken every event sent before and run that timer.
  local rests
  for rests in 1 2 wait 3 4; do
    if [ "$rests" = wait ]; then
      sleep 0.2
    else
      wait_until 10 main_thread_waits || fail "Strimble's main thread never came to rest ($rests)"
    fi
  done
}

main_thread_waits() {
  [[ $(cat "/proc/$SPID/task/$SPID/wchan" 2>/dev/null) == *poll* ]]
}

asks_attention() {
  xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_DEMANDS_ATTENTION
}

# The first run ends while the window is active: nothing. The second, started again by -respawn,
# ends behind another window: one notification with how it ended, how long it ran and its last
# line (escaped, as the service shows markup), the window asks for attention, and a click on the
# notification activates it. Had the first been notified, the second would fall within its ten
# seconds: the one notification recorded is the second's.
case_a_run_ending_behind_another_window_is_notified() {
  start_notification_service
  write_test_run
  start_test_run suite -respawn
  activate "$WID"
  end_run suite 1 "$WID"
  wait_until 20 runs_of suite 2 || fail "-respawn started no second run"
  work_elsewhere
  touch "$E2E_WORK/suite.go.2"
  wait_until 20 notified || fail "no notification of the second run's end: $(cat "$E2E_WORK/service.log")"
  [ "$(notification_count)" -eq 1 ] || fail "notifications: $(cat "$NOTIFICATIONS")"
  [ "$(notification summary)" = "sh returned 2" ] || fail "summary: $(notification summary)"
  local body
  body=$(notification body)
  if [ "$(wc -l <<<"$body")" -ne 2 ] || ! grep -qE '^after [0-9]+\.[0-9] s$' <<<"${body%%$'\n'*}" ||
    [ "${body#*$'\n'}" != "suite run 2: 2 failed &lt;see above&gt;" ]; then
    fail "body: $body"
  fi
  notification actions | grep -qF "['default', " || fail "actions: $(notification actions)"
  wait_until 20 asks_attention "$WID" || fail "the window does not ask for attention: $(xprop -id "$WID" _NET_WM_STATE)"
  is_active "$OTHER" || fail "the notification took the focus by itself"
  kill -USR1 "$NOTIFIER"
  wait_until 20 is_active "$WID" || fail "a click on the notification left the window inactive"
  wait_until 20 not asks_attention "$WID" || fail "the active window still asks for attention"
  key_to F3
  wait_exit "$SPID"
}

not() {
  ! "$@"
}

# -nonotify: neither a notification nor a request for attention. A window without it, whose run
# ends after, is the witness that one would have come.
case_nonotify_sends_none() {
  start_notification_service
  write_test_run
  start_test_run quiet -nonotify -geometry 400x200+1+1
  local quiet=$WID
  start_test_run witness -geometry 400x200+1-1
  work_elsewhere
  end_run quiet 1 "$quiet"
  end_run witness 1 "$WID"
  wait_until 20 notified || fail "the witness was not notified"
  wait_until 20 asks_attention "$WID" || fail "the witness does not ask for attention"
  [ "$(notification_count)" -eq 1 ] || fail "notifications: $(cat "$NOTIFICATIONS")"
  notification body | grep -q "^witness run 1" || fail "the notification is not the witness's: $(notification body)"
  asks_attention "$quiet" && fail "the -nonotify window asks for attention"
  return 0
}

# Without a bus, or with a bus that has no notification service, an end behind another window
# says nothing on standard error; the window still asks for attention.
case_no_bus_or_no_service_says_nothing() {
  write_test_run
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_WORK/no-bus"
  start_test_run nobus
  work_elsewhere
  end_run nobus 1 "$WID"
  wait_until 20 asks_attention "$WID" || fail "the window does not ask for attention without a bus"
  key_to F3
  expect_exit_zero "$SPID"
  [ -s "$SLOG" ] && fail "without a bus Strimble said: $(cat "$SLOG")"

  start_bus
  dbus-monitor --session "type='error'" >"$E2E_WORK/monitor" 2>&1 &
  track $!
  start_test_run noservice
  work_elsewhere
  end_run noservice 1 "$WID"
  wait_until 20 grep -q ServiceUnknown "$E2E_WORK/monitor" ||
    fail "Strimble never asked the bus for the service: $(cat "$E2E_WORK/monitor")"
  key_to F3
  expect_exit_zero "$SPID"
  [ -s "$SLOG" ] && fail "without a service Strimble said: $(cat "$SLOG")"
  return 0
}
