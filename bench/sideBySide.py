#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Strimble against its peers on one X display: ingest, memory, latency, responsiveness under a
flood and start-up. Every figure is the median over --runs rounds, and each round runs every peer
in turn, so that the figures compare programs on the same machine at the same time.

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
LAST_LINE = {SEQ: "1000000", WIDE: "last" + "0" * 95}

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
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for stamp, shown in self.entries():
                if shown == text:
                    return stamp
            time.sleep(0.05)
        return None

    def wait_settled(self, quiet, timeout):
        """The stamp of the last paint once the view has not painted for quiet seconds."""
        deadline = time.monotonic() + timeout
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

    def ingest_exec(self, name, body):
        self.fresh()
        log = PaintLog(os.path.join(self.work, "paints"))
        start = time.time_ns()
        proc = self.strimble(["-exec", "sh", "-c", self.child(body)], log)
        done = wait_for_done(self.done, self.args.timeout, proc)
        shown = log.wait_settled(0.5, 20) if done else None
        self.note("exec %s to DONE" % name, done and (done - start) / 1e9)
        self.note("exec %s to last paint" % name, shown and (shown - start) / 1e9)
        if body == SEQ and done:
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
        if self.display.wait_for_map(10) is None:
            self.note("tail %s to last line shown" % name, None)
            stop(proc)
            return
        time.sleep(0.5)  # the follower has skipped what was there and polls
        start = time.time_ns()
        subprocess.run(["sh", "-c", "{ %s; } >> %s" % (body, tailed)], check=True)
        shown = log.wait_for_line(LAST_LINE[body], self.args.timeout)
        self.note("tail %s to last line shown" % name, shown and (shown - start) / 1e9)
        stop(proc)

    def ingest_peer(self, peer, name, body):
        self.fresh()
        start = time.time_ns()
        procs = []
        if peer == "xterm":
            procs.append(spawn(["xterm", "-e", "sh", "-c", self.child(body)], env=self.env,
                               stderr=subprocess.DEVNULL))
        elif peer == "/dev/null":
            procs.append(spawn(["sh", "-c", self.child("{ %s; } > /dev/null" % body)]))
        else:
            command = {"zenity": ["zenity", "--text-info"], "yad": ["yad", "--text-info", "--tail"]}[peer]
            writer = spawn(["sh", "-c", self.child(body)], stdout=subprocess.PIPE)
            procs.append(spawn(command, stdin=writer.stdout, env=self.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            writer.stdout.close()
            procs.append(writer)
        done = wait_for_done(self.done, self.args.timeout, *procs[:1])
        self.note("%s %s to DONE" % (peer, name), done and (done - start) / 1e9)
        for proc in procs:
            stop(proc, grace=1.0)

    # ---- 4 -----------------------------------------------------------------------------

    def latency_exec(self):
        self.fresh()
        log = PaintLog(os.path.join(self.work, "paints"))
        stamps = os.path.join(self.work, "stamps")
        proc = self.strimble(["-exec", sys.executable, "-c", LATENCY_CHILD % self.args.latency_lines, stamps], log)
        time.sleep(1.5 + 0.025 * self.args.latency_lines)
        with open(stamps) as f:
            written = [int(line) for line in f]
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
        proc = self.strimble(["-exec", "sh", "-c", self.child(SEQ)], log)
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
        elif peer == "xterm":
            proc = spawn(["xterm", "-e", "sleep", "60"], env=self.env, stderr=subprocess.DEVNULL)
        else:
            proc = spawn(["zenity", "--text-info"], stdin=subprocess.DEVNULL, env=self.env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        mapped = self.display.wait_for_map(15)
        self.note("%s start-up ms" % peer, mapped and (mapped - start) / 1e6)
        stop(proc)

    # ---- all ---------------------------------------------------------------------------

    def run(self):
        peers = [p for p in ("xterm", "zenity", "yad") if shutil.which(p)] + ["/dev/null"]
        for round_ in range(self.args.runs):
            print("round %d of %d" % (round_ + 1, self.args.runs), file=sys.stderr, flush=True)
            for peer in ("strimble", "xterm", "zenity"):
                if peer == "strimble" or shutil.which(peer):
                    self.start_up(peer)
            for name, body in CHILDREN.items():
                self.ingest_exec(name, body)
                self.ingest_stdin(name, body)
                self.ingest_tail(name, body)
                for peer in peers:
                    self.ingest_peer(peer, name, body)
            self.latency_exec()
            self.latency_tail()
            self.exit_under_flood()
        shutil.rmtree(self.work, ignore_errors=True)
        return {measure: median(values) for measure, values in self.samples.items()}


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
    parser.add_argument("--json", required=True)
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, stop_all)
    signal.signal(signal.SIGINT, stop_all)
    try:
        figures = Bench(args).run()
    finally:
        stop_all()
    with open(args.json, "w") as f:
        json.dump({"runs": args.runs, "timeout": args.timeout, "latency_lines": args.latency_lines,
                   "tail_lines": args.tail_lines, "figures": figures}, f, indent=1)


if __name__ == "__main__":
    main()
