#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A stand-in for the desktop's notification service on the session bus.

notification_service.py LOG: owns org.freedesktop.Notifications, writes every Notify call to LOG
as a line of JSON, and on SIGUSR1 sends ActionInvoked with the default action of the last one,
as a click on it would. It shows markup in bodies, so a client must escape what it sends.
"""
import json
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>
"""
PATH = "/org/freedesktop/Notifications"
NAME = "org.freedesktop.Notifications"

log_path = sys.argv[1]
state = {"last": 0, "connection": None}


def on_call(connection, sender, path, interface, method, params, invocation):
    if method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body", "body-markup", "actions"],)))
    elif method == "Notify":
        app, replaces, icon, summary, body, actions, hints, timeout = params.unpack()
        state["last"] = replaces or state["last"] + 1
        with open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"id": state["last"], "app": app, "replaces": replaces, "summary": summary,
                                  "body": body, "actions": actions, "hints": hints}) + "\n")
        invocation.return_value(GLib.Variant("(u)", (state["last"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "strimble", "1", "1.2")))
    else:
        invocation.return_value(None)


def click():
    state["connection"].emit_signal(None, PATH, NAME, "ActionInvoked",
                                    GLib.Variant("(us)", (state["last"], "default")))
    return GLib.SOURCE_CONTINUE


def on_bus(connection, _name):
    state["connection"] = connection
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    connection.register_object(PATH, node.interfaces[0], on_call, None, None)


def on_name(_connection, _name):
    # Ready: the name is ours, so a client's calls reach us.
    open(log_path + ".ready", "w", encoding="utf-8").close()


loop = GLib.MainLoop()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, click)
Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus, on_name, lambda *_: loop.quit())
loop.run()
