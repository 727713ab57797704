#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Strimble against its peers on one X display: ingest, memory, latency, responsiveness under a
flood and start-up. Every figure is the median over --runs rounds, and each round runs every peer
in turn, so that the figures compare programs on the same machine at the same time; the figures
of every round are kept too, for ratios taken within a round and for their spread.

Needs DISPLAY set to a display of its own (scripts/bench.sh starts one) and the peers on PATH.
Prints the table and writes it, with the raw figures, where --table and --json say."""
import argparse
import json
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from xdisplay import Display

SEQ = "seq 1 1000000"
# 200,000 lines of 100 bytes with their line feeds; the last one differs, so that its paint shows.
WIDE = "yes %s | head -n 199999; printf 'last%%095d\\n' 0" % ("x" * 99)
CHILDREN = {"1M short lines": SEQ, "200k x 100 B": WIDE}
# Still writing when F3 is pressed 0.25 s after the map: the million lines alone are taken sooner.
FLOOD = "seq 1 10000000"
LAST_LINE = {SEQ: "1000000", WIDE: "last" + "0" * 95}

# How each terminal runs a shell command line in its window; kitty and alacritty draw with
# OpenGL, which Xvfb offers through Mesa's software renderer.
TERMINALS = {
    "urxvt": lambda script: ["urxvt", "-e", "sh", "-c", script],
    "alacritty": lambda script: ["alacritty", "-e", "sh", "-c", script],
    "xfce4-terminal": lambda script: ["xfce4-terminal", "--disable-server", "-x", "sh", "-c", script],
    "kitty": lambda script: ["kitty", "sh", "-c", script],
    "xterm": lambda script: ["xterm", "-e", "sh", "-c", script],
}
# Dialog-style viewers that read the text from a pipe.
VIEWERS = {
    "zenity": ["zenity", "--text-info"],
    "yad": ["yad", "--text-info", "--tail"],
}
PEERS = list(TERMINALS) + list(VIEWERS) + ["/dev/null"]
# The terminals Strimble's 1M-line time is held against, and the one the busy round compares.
FAST_TERMINALS = ("urxvt", "alacritty", "xfce4-terminal")
BUSY_PEER = "urxvt"
SCALE_LINES = 10_000_000
SCALE_FILE_BYTES = 1 << 30

# Writes a stamped line every 15 to 35 ms, each stamp also to the file named by its argument.
LATENCY_CHILD = r"""
import os, random, sys, time
time.sleep(1.0)
pace = random.Random(7)
with open(sys.argv[1], "w") as written:
    for _ in range(%d):
        stamp = time.time_ns()
        os.write(1, b"lat %%d\n" %% stamp)
        written.write("%%d\n" %% stamp)
        time.sleep(pace.uniform(0.015, 0.035))
time.sleep(0.3)
"""

# A screen reader's part: registered for the text control's events, it counts those it hears in
# the file its argument names, replaced whole so that a reader never finds it empty.
LISTENER = r"""
import os
import sys
import pyatspi

heard = 0


def hear(event):
    global heard
    heard += 1
    with open(sys.argv[1] + ".new", "w") as f:
        f.write("%d\n" % heard)
    os.replace(sys.argv[1] + ".new", sys.argv[1])


pyatspi.Registry.registerEventListener(hear, "object:text-changed:insert", "object:text-caret-moved")
print("listening", flush=True)
pyatspi.Registry.start()
"""
END_REPORT = "--ChildProcess returned 0"

started = []  # every process group this harness started, for the clean-up


def spawn(args, **kwargs):
    proc = subprocess.Popen(args, start_new_session=True, **kwargs)
    started.append(proc)
    return proc


def stop(proc, grace=3.0):
    """Asks politely (Strimble closes its window and takes its child's tree down on SIGTERM),
    then kills whatever is left of the process group."""
    if proc.poll() is None:
        try:
            proc.terminate()
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            pass
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        pass


def stop_all(*_):
    for proc in started:
        stop(proc, grace=0.5)
    if _:
        sys.exit(1)


def wait_for_done(path, timeout, *procs):
    """The ns the child wrote into its DONE file, or None when it did not within timeout or a
    program it depends on ended first."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(path) as f:
                text = f.read()
            if text.endswith("\n"):
                return int(text)
        except FileNotFoundError:
            pass
        if any(p.poll() is not None for p in procs):
            return None
        time.sleep(0.01)
    return None


class PaintLog:
    def __init__(self, path):
        self.path = path
        open(path, "w").close()

    def entries(self):
        result = []
        with open(self.path, "rb") as f:
            for raw in f:
                stamp, _, text = raw.rstrip(b"\n").partition(b" ")
                result.append((int(stamp), text.decode("utf-8", "replace")))
        return result

    def wait_for_line(self, text, timeout):
        """The stamp of the first paint whose last visible line is text (or one of the texts)."""
        texts = (text,) if isinstance(text, str) else tuple(text)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for stamp, shown in self.entries():
                if shown in texts:
                    return stamp
            time.sleep(0.05)
        return None

    def wait_settled(self, quiet, timeout):
        """The stamp of the last paint once the view has painted and then not for quiet seconds."""
        deadline = time.monotonic() + timeout
        while os.path.getsize(self.path) == 0 and time.monotonic() < deadline:
            time.sleep(0.05)
        size, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            now = os.path.getsize(self.path)
            if now != size:
                size, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                break
            time.sleep(0.05)
        entries = self.entries()
        return entries[-1][0] if entries else None


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return None


class AccessibilityBus:
    """A session bus of its own with the desktop's accessibility bus switched on, as on a desktop
    where a screen reader runs, and a listener registered for text events as the screen reader
    registers. Needs at-spi2-core and Debian's Python with its accessibility bindings."""

    def __init__(self, work, env):
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             capture_output=True, text=True, check=True).stdout.split()
        self.address, self.daemon = out[0], int(out[1])
        self.env = dict(env, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.env.pop("NO_AT_BRIDGE", None)
        self.heard = os.path.join(work, "heard")
        self.procs = [spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=self.env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
        bus = ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus"]
        deadline = time.monotonic() + 20
        while subprocess.run(bus + ["org.a11y.Bus.GetAddress"], env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if time.monotonic() > deadline:
                raise RuntimeError("no accessibility bus")
            time.sleep(0.05)
        subprocess.run(bus + ["org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                              "variant:boolean:true"], env=self.env, stdout=subprocess.DEVNULL, check=True)
        listener = spawn(["/usr/bin/python3", "-c", LISTENER, self.heard], env=self.env, stdout=subprocess.PIPE)
        self.procs.append(listener)
        if listener.stdout.readline().strip() != b"listening":
            raise RuntimeError("the listener did not register")

    def events_heard(self):
        """The events the listener has heard once it has been quiet for half a second (it reads
        them from the bus after the program has sent them), at most 5 s on."""
        def count():
            try:
                with open(self.heard) as f:
                    return int(f.read() or 0)
            except (FileNotFoundError, ValueError):
                return 0
        heard, since, deadline = count(), time.monotonic(), time.monotonic() + 5
        while time.monotonic() < deadline and time.monotonic() - since < 0.5:
            time.sleep(0.05)
            if count() != heard:
                heard, since = count(), time.monotonic()
        return heard

    def stop(self):
        for proc in reversed(self.procs):
            stop(proc, grace=1.0)
        try:
            os.kill(self.daemon, signal.SIGTERM)
        except ProcessLookupError:
            pass


class Bench:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="strimble-bench-")
        self.done = os.path.join(self.work, "DONE")
        self.display = Display(os.environ["DISPLAY"])
        self.samples = {}  # measure -> list of figures, one per round
        runtime = os.path.join(self.work, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = dict(os.environ, NO_AT_BRIDGE="1", XDG_RUNTIME_DIR=runtime)
        self.env.pop("QT_QPA_PLATFORM", None)

    def note(self, measure, value):
        self.samples.setdefault(measure, []).append(value)
        shown = "none" if value is None else "%.4g" % value
        print("  %-52s %s" % (measure, shown), file=sys.stderr, flush=True)

    def child(self, body):
        return "%s; date +%%s%%N > %s" % (body, self.done)

    def fresh(self):
        for name in ("DONE", "tailed"):
            path = os.path.join(self.work, name)
            if os.path.exists(path):
                os.remove(path)
        self.display.drain()

    def strimble(self, args, log, **kwargs):
        env = dict(self.env, STRIMBLE_BENCH_PAINT_LOG=log.path)
        return spawn([self.args.strimble] + args, env=env, **kwargs)

    # ---- 1, 2, 3 and paints under the flood ------------------------------------------------

    def ingest_exec(self, name, body, label=""):
        self.fresh()
        log = PaintLog(os.path.join(self.work, "paints"))
        start = time.time_ns()
        proc = self.strimble(["-exec", "sh", "-c", self.child(body)], log)
        done = wait_for_done(self.done, self.args.timeout, proc)
        shown = log.wait_settled(0.5, 20) if done else None
        self.note("%sexec %s to DONE" % (label, name), done and (done - start) / 1e9)
        self.note("%sexec %s to last paint" % (label, name), shown and (shown - start) / 1e9)
        if body == SEQ and done and not label:
            self.note("RSS after 1M lines", resident_mb(proc.pid))
            paints = [stamp for stamp, _ in log.entries() if stamp <= done]
            if len(paints) > 1 and done > paints[0]:
                self.note("paints/s under the flood", (len(paints) - 1) / ((done - paints[0]) / 1e9))
        stop(proc)

    def ingest_stdin(self, name, body):
        self.fresh()
        log = PaintLog(os.path.join(self.work, "paints"))
        start = time.time_ns()
        writer = spawn(["sh", "-c", self.child(body)], stdout=subprocess.PIPE)
        proc = self.strimble(["-stdin"], log, stdin=writer.stdout)
        writer.stdout.close()
        done = wait_for_done(self.done, self.args.timeout, proc)
        shown = log.wait_settled(0.5, 20) if done else None
        self.note("stdin %s to DONE" % name, done and (done - start) / 1e9)
        self.note("stdin %s to last paint" % name, shown and (shown - start) / 1e9)
        stop(proc)
        stop(writer)

    def ingest_tail(self, name, body):
        self.fresh()
        log = PaintLog(os.path.join(self.work, "paints"))
        tailed = os.path.join(self.work, "tailed")
        open(tailed, "w").close()
        proc = self.strimble(["-tail", tailed], log)
        # The follower skips what the file holds when it starts, on a thread of its own: lines
        # appended before it has done so are rightly not shown. A pause after the window's map
        # does not prove that it has (a map seen may be another window's, a thread may start
        # late on a loaded machine); a first line painted does.
        ready = "follower ready"
        live = None
        if self.display.wait_for_map(10) is not None:
            for _ in range(int(self.args.timeout / 0.5)):
                with open(tailed, "a") as f:
                    f.write(ready + "\n")
                live = log.wait_for_line(ready, 0.5)
                if live:
                    break
        if live is None:
            print("    tail: the follower showed nothing appended within %g s" % self.args.timeout, file=sys.stderr)
            self.note("tail %s to last line shown" % name, None)
            stop(proc)
            return
        start = time.time_ns()
        subprocess.run(["sh", "-c", "{ %s; } >> %s" % (body, tailed)], check=True)
        shown = log.wait_for_line(LAST_LINE[body], self.args.timeout)
        if shown is None:
            entries = log.entries()
            print("    tail: last line painted %r of %d paints" % (entries[-1][1] if entries else None, len(entries)),
                  file=sys.stderr)
        self.note("tail %s to last line shown" % name, shown and (shown - start) / 1e9)
        stop(proc)

    def ingest_peer(self, peer, name, body, label=""):
        self.fresh()
        start = time.time_ns()
        procs = []
        if peer in TERMINALS:
            procs.append(spawn(TERMINALS[peer](self.child(body)), env=self.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        elif peer == "/dev/null":
            procs.append(spawn(["sh", "-c", self.child("{ %s; } > /dev/null" % body)]))
        else:
            writer = spawn(["sh", "-c", self.child(body)], stdout=subprocess.PIPE)
            procs.append(spawn(VIEWERS[peer], stdin=writer.stdout, env=self.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            writer.stdout.close()
            procs.append(writer)
        done = wait_for_done(self.done, self.args.timeout, *procs[:1])
        self.note("%s%s %s to DONE" % (label, peer, name), done and (done - start) / 1e9)
        for proc in procs:
            stop(proc, grace=1.0)

    def busy_round(self, peers):
        """The 1M short lines again while another process keeps one of the two cores busy."""
        spinner = spawn([sys.executable, "-c", "while True: pass"])
        try:
            self.ingest_exec("1M short lines", SEQ, label="busy ")
            for peer in peers:
                self.ingest_peer(peer, "1M short lines", SEQ, label="busy ")
        finally:
            stop(spinner, grace=0.5)

    def to_end_report(self, env):
        """-exec of the million short lines, from the start to the paint of the child's end report."""
        self.fresh()
        log = PaintLog(os.path.join(self.work, "paints"))
        start = time.time_ns()
        proc = spawn([self.args.strimble, "-exec"] + SEQ.split(), env=dict(env, STRIMBLE_BENCH_PAINT_LOG=log.path))
        shown = log.wait_for_line(END_REPORT, self.args.timeout)
        stop(proc)
        return shown and (shown - start) / 1e9

    def accessibility_pair(self):
        """The million short lines with the accessibility bus switched on and a screen reader's
        listener registered, right after the same run with it off."""
        self.note("exec 1M short lines to end report, accessibility off", self.to_end_report(self.env))
        bus = AccessibilityBus(self.work, self.env)
        try:
            self.note("exec 1M short lines to end report, accessibility on", self.to_end_report(bus.env))
            self.note("accessibility events heard by the listener", bus.events_heard())
        finally:
            bus.stop()

    # ---- 4 -----------------------------------------------------------------------------

    def latency_exec(self):
        self.fresh()
        log = PaintLog(os.path.join(self.work, "paints"))
        stamps = os.path.join(self.work, "stamps")
        if os.path.exists(stamps):
            os.remove(stamps)  # the round before's
        proc = self.strimble(["-exec", sys.executable, "-c", LATENCY_CHILD % self.args.latency_lines, stamps], log)
        # The child writes its stamps' file when it closes it, after the last line: a loaded
        # machine starts the program and the child later than a fixed pause would allow.
        written = []
        deadline = time.monotonic() + 1.5 + 0.025 * self.args.latency_lines + self.args.timeout
        while len(written) < self.args.latency_lines and time.monotonic() < deadline:
            time.sleep(0.1)
            try:
                with open(stamps) as f:
                    text = f.read()
            except FileNotFoundError:
                continue
            if text.endswith("\n"):
                written = [int(line) for line in text.splitlines()]
        time.sleep(0.3)  # the last line's paint
        self.note_latency("pipe", log, written)
        stop(proc)

    def latency_tail(self):
        self.fresh()
        log = PaintLog(os.path.join(self.work, "paints"))
        tailed = os.path.join(self.work, "tailed")
        open(tailed, "w").close()
        proc = self.strimble(["-tail", tailed], log)
        self.display.wait_for_map(10)
        time.sleep(0.5)
        pace = random.Random(11)
        written = []
        for _ in range(self.args.tail_lines):
            written.append(time.time_ns())
            with open(tailed, "a") as f:
                f.write("lat %d\n" % written[-1])
            time.sleep(pace.uniform(0.06, 0.14))
        time.sleep(0.6)
        self.note_latency("tail", log, written)
        stop(proc)

    def note_latency(self, kind, log, written):
        """A line is on the screen from the first paint whose last visible line is it or a later
        one: lines that arrive together are painted together, under the last of them."""
        shown = [(stamp, int(text[4:])) for stamp, text in log.entries() if text.startswith("lat ")]
        delays = []
        for line in written:
            painted = next((stamp for stamp, last in shown if last >= line), None)
            if painted is not None:
                delays.append((painted - line) / 1e6)
        delays.sort()
        if len(delays) < 2:
            self.note("latency %s p50 ms" % kind, None)
            self.note("latency %s p95 ms" % kind, None)
            return
        cuts = statistics.quantiles(delays, n=100, method="inclusive")
        self.note("latency %s p50 ms" % kind, cuts[49])
        self.note("latency %s p95 ms" % kind, cuts[94])
        self.note("latency %s lines shown" % kind, len(delays))

    # ---- 5 -----------------------------------------------------------------------------

    def exit_under_flood(self):
        self.fresh()
        log = PaintLog(os.path.join(self.work, "paints"))
        proc = self.strimble(["-exec", "sh", "-c", self.child(FLOOD)], log)
        if self.display.wait_for_map(10) is None:
            self.note("F3 under the flood to exit ms", None)
            stop(proc)
            return
        time.sleep(0.25)
        flooding = not os.path.exists(self.done)
        start = time.time_ns()
        self.display.press("F3")
        try:
            proc.wait(10)
            self.note("F3 under the flood to exit ms", (time.time_ns() - start) / 1e6)
        except subprocess.TimeoutExpired:
            self.note("F3 under the flood to exit ms", None)
        self.note("F3 pressed while the child still wrote", 1.0 if flooding else 0.0)
        stop(proc)

    # ---- 7 -----------------------------------------------------------------------------

    def start_up(self, peer):
        self.fresh()
        log = PaintLog(os.path.join(self.work, "paints"))
        start = time.time_ns()
        if peer == "strimble":
            proc = self.strimble([], log)
        elif peer in TERMINALS:
            proc = spawn(TERMINALS[peer]("sleep 60"), env=self.env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
        else:
            proc = spawn(["zenity", "--text-info"], stdin=subprocess.DEVNULL, env=self.env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        mapped = self.display.wait_for_map(15)
        self.note("%s start-up ms" % peer, mapped and (mapped - start) / 1e6)
        stop(proc)

    # ---- scale ---------------------------------------------------------------------------

    def scale_stdin(self):
        """10M short lines through -stdin: to the last line shown, and the memory it took."""
        self.fresh()
        log = PaintLog(os.path.join(self.work, "paints"))
        start = time.time_ns()
        writer = spawn(["seq", "1", str(SCALE_LINES)], stdout=subprocess.PIPE)
        proc = self.strimble(["-stdin"], log, stdin=writer.stdout)
        writer.stdout.close()
        # The reader's closing report may come in the same batch as the last line.
        last = (str(SCALE_LINES), "--STDIN closed--")
        shown = log.wait_for_line(last, self.args.scale_timeout)
        self.note("scale 10M stdin to last line shown", shown and (shown - start) / 1e9)
        if shown:
            self.note("scale 10M stdin RSS MB", resident_mb(proc.pid))
            log.wait_settled(0.3, 5)
            self.key_to_paint(log, "Home", None)
            log.wait_settled(0.3, 5)
            # Only the last line has eight digits.
            self.note("scale 10M stdin search for the last line ms", self.search_to_paint(log, str(SCALE_LINES), last))
        stop(proc)
        stop(writer)

    def scale_file(self):
        """A 1 GB file of 80-byte lines named on the command line: to its first screen shown (the
        view shows a named file from its start), the memory against the text, and from Ctrl+End
        and Ctrl+Home to the paint that shows the last and the first line."""
        self.fresh()
        big = os.path.join(self.work, "big.txt")
        line = ("%079d\n" % 0).encode()
        lines = SCALE_FILE_BYTES // len(line)
        with open(big, "wb") as f:
            block = line * 8192
            for _ in range(lines // 8192):
                f.write(block)
            f.write(line * (lines % 8192 - 1) + b"last" + line[4:])
        text_mb = os.path.getsize(big) / (1 << 20)
        log = PaintLog(os.path.join(self.work, "paints"))
        start = time.time_ns()
        proc = self.strimble([big], log)
        shown = log.wait_settled(1.0, self.args.scale_timeout)
        self.note("scale 1 GB file to shown", shown and (shown - start) / 1e9)
        if shown:
            self.note("scale 1 GB file RSS per text MB", resident_mb(proc.pid) / text_mb)
            last = "last" + "0" * 75
            for key, measure, text in (("End", "Ctrl+End", last), ("Home", "Ctrl+Home", None)):
                self.note("scale 1 GB file %s to paint ms" % measure, self.key_to_paint(log, key, text))
                log.wait_settled(0.3, 5)
            self.note("scale 1 GB file search for the last line ms", self.search_to_paint(log, "last", (last,)))
        stop(proc)
        os.remove(big)

    def key_to_paint(self, log, key, text, modifier="Control_L"):
        """From a key (held with the modifier) to the first paint after it (whose last visible
        line is text, or one of the texts, if given)."""
        texts = (text,) if isinstance(text, str) else text
        before = len(log.entries())
        pressed = time.time_ns()
        self.display.press(key, modifier)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            for stamp, shown in log.entries()[before:]:
                if texts is None or shown in texts:
                    return (stamp - pressed) / 1e6
            time.sleep(0.005)
        return None

    def search_to_paint(self, log, needle, texts):
        """The Search dialog's find from the top of the text (the caret stands there): Ctrl+F
        opens the dialog, the needle is typed into its field key by key, and the figure runs
        from the Return that presses its default button to the paint that shows the match."""
        self.display.drain()
        self.display.press("f", "Control_L")
        if self.display.wait_for_map(5) is None:
            return None
        time.sleep(0.5)  # the dialog takes the focus from the window manager
        for char in needle:
            self.display.press(char)
        time.sleep(0.2)
        return self.key_to_paint(log, "Return", texts, modifier=None)

    # ---- all ---------------------------------------------------------------------------

    def run(self):
        peers = [p for p in PEERS if p == "/dev/null" or shutil.which(p)]
        fast = [p for p in FAST_TERMINALS if p in peers]
        for round_ in range(self.args.runs):
            print("round %d of %d" % (round_ + 1, self.args.runs), file=sys.stderr, flush=True)
            for peer in ("strimble", "xterm", "urxvt", "zenity"):
                if not self.args.only_accessibility and (peer == "strimble" or shutil.which(peer)):
                    self.start_up(peer)
            if self.args.only_startup:
                continue
            self.accessibility_pair()
            if self.args.only_accessibility:
                continue
            for name, body in CHILDREN.items():
                self.ingest_exec(name, body)
                self.ingest_stdin(name, body)
                self.ingest_tail(name, body)
                for peer in peers:
                    self.ingest_peer(peer, name, body)
            self.busy_round(fast)
            self.latency_exec()
            self.latency_tail()
            self.exit_under_flood()
            self.scale_stdin()
        if self.args.scale and not self.args.only_startup and not self.args.only_accessibility:
            print("scale (one run)", file=sys.stderr, flush=True)
            self.scale_file()
        shutil.rmtree(self.work, ignore_errors=True)
        return {measure: median(values) for measure, values in self.samples.items()}, self.samples


def median(values):
    """None (a run that failed or hit the time cap) counts as larger than any figure."""
    ordered = sorted(values, key=lambda v: (v is None, v or 0))
    return ordered[(len(ordered) - 1) // 2]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--strimble", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=40, help="cap on one ingest run, seconds")
    parser.add_argument("--latency-lines", type=int, default=100)
    parser.add_argument("--tail-lines", type=int, default=30)
    parser.add_argument("--scale", action="store_true", help="also a 1 GB file, once")
    parser.add_argument("--scale-timeout", type=float, default=300)
    parser.add_argument("--only-startup", action="store_true", help="only the start-up row, --runs times")
    parser.add_argument("--only-accessibility", action="store_true",
                        help="only the rows with the accessibility bus on and off, --runs times")
    parser.add_argument("--json", required=True)
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, stop_all)
    signal.signal(signal.SIGINT, stop_all)
    load_before = os.getloadavg()
    try:
        figures, samples = Bench(args).run()
    finally:
        stop_all()
    with open(args.json, "w") as f:
        json.dump({"runs": args.runs, "timeout": args.timeout, "scale": args.scale,
                   "load": [load_before[0], os.getloadavg()[0]], "latency_lines": args.latency_lines,
                   "tail_lines": args.tail_lines, "figures": figures, "samples": samples}, f, indent=1)


if __name__ == "__main__":
    main()
