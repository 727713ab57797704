#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command with its output passed on as it comes, and says MESSAGE on standard error after
# every five seconds in which it printed no line: ninja prints a step only once it is done, ctest
# a test once it has ended, a fuzzer nothing until its time is up, and a terminal silent for
# longer looks hung. Exits with the command's status.
# Usage: scripts/heartbeat.sh MESSAGE COMMAND [ARGUMENT...]
set -uo pipefail
message=$1
shift

pass_on() {
  local line status
  while true; do
    IFS= read -r -t 5 line
    status=$?
    if [ "$status" -eq 0 ]; then
      printf '%s\n' "$line"
    elif [ "$status" -gt 128 ]; then
      printf '%s' "$line" # what a line had brought when the time ran out; its rest follows
      echo "$message" >&2
    else
      printf '%s' "$line" # a last line without its line feed
      break
    fi
  done
}

# The group keeps its copy of the pipe until the command has ended (the exit after it keeps bash
# from handing the group's process over to the command): a command that sends its output
# elsewhere (a fuzzer into its log) still gets its heartbeat.
{
  "$@"
  exit $?
} | pass_on
exit "${PIPESTATUS[0]}"
