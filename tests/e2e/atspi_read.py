#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads a running Strimble through the accessibility bus, as a screen reader does.

atspi_read.py PID text    prints the end of the text of its text control
atspi_read.py PID fields  prints the name of each of its single-line entry fields, one a line
atspi_read.py PID menus   prints each menu item's name and key binding, a tab between, one a line
"""
import sys

import pyatspi


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def editable(node, multi_line):
    """The editable texts under node that are (or are not) multi-line."""
    found = []
    if node is None:
        return found
    if node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
        if node.getState().contains(pyatspi.STATE_MULTI_LINE) == multi_line:
            found.append(node)
    for child in node:
        found.extend(editable(child, multi_line))
    return found


def menu_items(node):
    found = []
    if node is None:
        return found
    if node.getRole() == pyatspi.ROLE_MENU_ITEM:
        action = node.queryAction()
        found.append((node.name, action.getKeyBinding(0) if action.nActions else ""))
    for child in node:
        found.extend(menu_items(child))
    return found


def main():
    pid, what = int(sys.argv[1]), sys.argv[2]
    app = application(pid)
    if app is None:
        sys.exit("no application of process %d on the accessibility bus" % pid)
    if what == "text":
        for node in editable(app, True):
            text = node.queryText()
            count = text.characterCount
            print(text.getText(max(0, count - 300), count))
    elif what == "menus":
        for name, keys in menu_items(app):
            print("%s\t%s" % (name, keys))
    else:
        for node in editable(app, False):
            print(node.name)


if __name__ == "__main__":
    main()
