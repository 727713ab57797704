#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns the side-by-side figures and the text-model benchmark's output into the table of
docs/PERFORMANCE.md: prints it and replaces what stands between the table markers there."""
import argparse
import datetime
import json
import os
import re

BEGIN, END = "<!-- bench-table:begin -->", "<!-- bench-table:end -->"
TERMINALS = ("urxvt", "alacritty", "xfce4-terminal", "kitty", "xterm")
FAST_TERMINALS = ("urxvt", "alacritty", "xfce4-terminal")
PEERS = TERMINALS + ("zenity", "yad", "/dev/null")
BUSY_PEER = "urxvt"


def per_round(samples, key):
    return samples.get(key, [])


def ratios(ours, theirs):
    """Strimble's figure over the other's, round by round: None where either has none."""
    return [None if a is None or b is None or b == 0 else a / b for a, b in zip(ours, theirs)]


def fastest_per_round(samples, pattern, peers):
    rounds = [per_round(samples, pattern % peer) for peer in peers if pattern % peer in samples]
    if not rounds:
        return []
    return [min((v for v in values if v is not None), default=None) for values in zip(*rounds)]


def summary(values, digits):
    """The median and, in brackets, the lowest and highest round; a round without a figure
    counts as above every figure."""
    if not values:
        return "not measured", None
    ordered = sorted(values, key=lambda v: (v is None, v or 0))
    middle = ordered[(len(ordered) - 1) // 2]
    known = [v for v in values if v is not None]
    missing = len(values) - len(known)
    text = "none" if middle is None else "%.*f" % (digits, middle)
    if known:
        text += " [%.*f to %.*f%s]" % (digits, min(known), digits, max(known),
                                       ", %d rounds none" % missing if missing else "")
    return text, middle


def target_rows(samples, fast_terminals):
    """The targets, each as a figure of the same round (a ratio of two programs run one after
    the other) taken over the rounds: how a program fares against a peer is less at the mercy of
    the machine's other work than either figure alone."""
    rows = ["| Target | Median [lowest to highest round] | Limit | Met |", "|---|---|---|---|"]

    def target(what, values, limit, digits=2, aim=False):
        text, middle = summary(values, digits)
        met = "" if middle is None and not values else "yes" if middle is not None and middle <= limit else "**no**"
        rows.append("| %s | %s | %s %g | %s |" % (what, text, "aim <=" if aim else "<=", limit, met))

    exec_1m = per_round(samples, "exec 1M short lines to DONE")
    target("1M short lines, -exec, over the fastest of %s" % ", ".join(fast_terminals),
           ratios(exec_1m, fastest_per_round(samples, "%s 1M short lines to DONE", fast_terminals)), 0.5)
    target("the same, over /dev/null (the floor)",
           ratios(exec_1m, per_round(samples, "/dev/null 1M short lines to DONE")), 10, 1, aim=True)
    target("the same with one core kept busy, over the fastest of them, busy too",
           ratios(per_round(samples, "busy exec 1M short lines to DONE"),
                  fastest_per_round(samples, "busy %s 1M short lines to DONE", fast_terminals)), 0.5)
    target("200k x 100 B, -exec, over urxvt",
           ratios(per_round(samples, "exec 200k x 100 B to DONE"), per_round(samples, "urxvt 200k x 100 B to DONE")),
           0.5)
    exec_paint = per_round(samples, "exec 1M short lines to last paint")
    target("1M short lines, -stdin over -exec, to the last paint",
           ratios(per_round(samples, "stdin 1M short lines to last paint"), exec_paint), 1.5)
    target("1M short lines, -tail (append to last line painted) over -exec (start to last paint)",
           ratios(per_round(samples, "tail 1M short lines to last line shown"), exec_paint), 1.5)
    target("1M short lines, -exec, to the end report, accessibility bus on with a listener over off",
           ratios(per_round(samples, "exec 1M short lines to end report, accessibility on"),
                  per_round(samples, "exec 1M short lines to end report, accessibility off")), 1.5)
    target("latency, child's write to paint, p95 (ms)", per_round(samples, "latency pipe p95 ms"), 20, 1)
    target("VmRSS after 1M lines (MB)", per_round(samples, "RSS after 1M lines"), 60, 1)
    target("10M short lines, -stdin, to the last line shown (s)",
           per_round(samples, "scale 10M stdin to last line shown"), 1.5)
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--json", required=True)
    parser.add_argument("--text-model", required=True)
    parser.add_argument("--doc", required=True)
    args = parser.parse_args()
    with open(args.json) as f:
        raw = json.load(f)
    with open(args.text_model) as f:
        text_model = f.read()
    figures, cap = raw["figures"], raw["timeout"]
    samples = raw.get("samples", {})

    def get(key):
        return figures.get(key)

    def shown(value, digits=2):
        if value is None:
            return "> %g s (cap)" % cap
        return "%.*f" % (digits, value)

    rows = []

    def cell(value, ours, digits):
        """A peer's figure, and Strimble's divided by it: below 1 Strimble is the faster."""
        if value is None or ours is None or value == 0:
            return shown(value, digits)
        return "%s (%.2f)" % (shown(value, digits), ours / value)

    def row(what, key, target, limit, unit_digits=2, peers_of=None, at_most=True):
        value = get(key)
        peer_cells = []
        for peer in PEERS:
            peer_key = None if peers_of is None else peers_of % peer
            peer_cells.append(cell(get(peer_key), value, unit_digits) if peer_key in figures else "")
        if limit is None or value is None:
            met = "no" if value is None and limit is not None else ""
        else:
            met = "yes" if (value <= limit if at_most else value >= limit) else "**no**"
        rows.append([what, shown(value, unit_digits)] + peer_cells + [target, met])

    def fastest(pattern, peers):
        values = [get(pattern % peer) for peer in peers if pattern % peer in figures]
        values = [v for v in values if v is not None]
        return min(values) if values else None

    exec_1m, exec_1m_paint = get("exec 1M short lines to DONE"), get("exec 1M short lines to last paint")
    exec_wide, exec_wide_paint = get("exec 200k x 100 B to DONE"), get("exec 200k x 100 B to last paint")

    def times(base, factor=1.5):
        return None if base is None else base * factor

    def below(base):
        """Ahead of base: a limit just under it."""
        return None if base is None else base * (1 - 1e-9)

    row("1M short lines, -exec, start to DONE (s)", "exec 1M short lines to DONE",
        "<= fastest of urxvt, alacritty, xfce4-terminal (aim: half)",
        fastest("%s 1M short lines to DONE", FAST_TERMINALS), peers_of="%s 1M short lines to DONE")
    row("1M short lines, -exec, start to last paint (s)", "exec 1M short lines to last paint", "", None)
    row("200k x 100 B, -exec, start to DONE (s)", "exec 200k x 100 B to DONE", "ahead of every terminal",
        below(fastest("%s 200k x 100 B to DONE", TERMINALS)), peers_of="%s 200k x 100 B to DONE")
    row("200k x 100 B, -exec, start to last paint (s)", "exec 200k x 100 B to last paint", "", None)
    row("1M short lines, -stdin, start to DONE (s)", "stdin 1M short lines to DONE",
        "<= 1.5 x -exec", times(exec_1m))
    row("1M short lines, -stdin, start to last paint (s)", "stdin 1M short lines to last paint",
        "<= 1.5 x -exec", times(exec_1m_paint))
    row("1M short lines, -tail, append to last line painted (s)", "tail 1M short lines to last line shown",
        "<= 1.5 x -exec", times(exec_1m_paint))
    row("200k x 100 B, -stdin, start to DONE (s)", "stdin 200k x 100 B to DONE", "<= 1.5 x -exec", times(exec_wide))
    row("200k x 100 B, -stdin, start to last paint (s)", "stdin 200k x 100 B to last paint",
        "<= 1.5 x -exec", times(exec_wide_paint))
    row("200k x 100 B, -tail, append to last line painted (s)", "tail 200k x 100 B to last line shown",
        "<= 1.5 x -exec", times(exec_wide_paint))

    row("busy: 1M short lines, -exec, one core kept busy, to DONE (s)", "busy exec 1M short lines to DONE", "",
        None, peers_of="busy %s 1M short lines to DONE")
    quiet_peer, busy_peer = get("%s 1M short lines to DONE" % BUSY_PEER), get("busy %s 1M short lines to DONE" % BUSY_PEER)
    busy_ours = get("busy exec 1M short lines to DONE")
    if None not in (exec_1m, quiet_peer, busy_peer, busy_ours):
        figures["busy ratio"] = (busy_ours / busy_peer) / (exec_1m / quiet_peer)
        row("busy: Strimble's ratio to %s, busy over quiet" % BUSY_PEER, "busy ratio", "<= 1.5", 1.5)

    row("VmRSS after the million lines are shown (MB)", "RSS after 1M lines", "<= 60 MB", 60, 1)
    model = re.search(r"^100 MB of 80-byte lines\s+([0-9.]+)\s+([0-9.]+)", text_model, re.M)
    if model:
        figures["model memory per text"] = float(model.group(2)) / float(model.group(1))
        row("text model, RSS over text, 80-byte lines", "model memory per text", "<= 1.3", 1.3)
    listening = re.search(r"^  ratio, listening over alone\s+([0-9.]+)", text_model, re.M)
    if listening:
        figures["assistive tool listening ratio"] = float(listening.group(1))
        row("1M short lines with an assistive tool listening, over without (text control)",
            "assistive tool listening ratio", "<= 1.5", 1.5)
    row("1M short lines, -exec, to the end report, accessibility off (s)",
        "exec 1M short lines to end report, accessibility off", "", None)
    row("1M short lines, -exec, to the end report, accessibility bus on with a listener (s)",
        "exec 1M short lines to end report, accessibility on", "<= 1.5 x off",
        times(get("exec 1M short lines to end report, accessibility off")))
    row("latency, child's write to paint, p50 (ms)", "latency pipe p50 ms", "", None, 1)
    row("latency, child's write to paint, p95 (ms)", "latency pipe p95 ms", "< 20 ms", 20, 1)
    row("latency, -tail append to paint, p50 (ms)", "latency tail p50 ms", "", None, 1)
    row("latency, -tail append to paint, p95 (ms)", "latency tail p95 ms", "< 270 ms", 270, 1)
    row("F3 under the flood (10M lines) to the end of the process (ms)", "F3 under the flood to exit ms", "< 200 ms", 200, 1)
    row("paints per second under the 1M flood", "paints/s under the flood", ">= 30", 30, 1, at_most=False)

    search = re.findall(r"^(search 100 MB[^\n]*?)\s+([0-9.]+)\s+(\w+)", text_model, re.M)
    for what, value, unit in search:
        seconds = float(value) / (1000 if unit == "ms" else 1)
        figures["search " + what] = seconds
        row(what + " (s)", "search " + what, "< 0.2 s", 0.2, 3)

    row("start-up, exec to window mapped (ms)", "strimble start-up ms", "<= xterm",
        get("xterm start-up ms"), 0, peers_of="%s start-up ms")

    row("10M short lines, -stdin, to the last line shown (s)", "scale 10M stdin to last line shown", "<= 1.5 s", 1.5)
    row("10M short lines, -stdin, VmRSS (MB; the text is 75 MB)", "scale 10M stdin RSS MB", "", None, 0)
    row("10M short lines, search for the last line, Return to its paint (ms)",
        "scale 10M stdin search for the last line ms", "< 100 ms", 100, 1)
    if raw.get("scale"):
        row("scale: 1 GB file named, to its first screen shown (s)", "scale 1 GB file to shown", "", None)
        row("scale: 1 GB file named, VmRSS over text", "scale 1 GB file RSS per text MB", "", None)
        for key in ("Ctrl+Home", "Ctrl+End"):
            row("scale: 1 GB file, %s to its paint (ms)" % key, "scale 1 GB file %s to paint ms" % key,
                "< 100 ms", 100, 1)
        row("scale: 1 GB file, search for the last line, Return to its paint (ms)",
            "scale 1 GB file search for the last line ms", "< 100 ms", 100, 1)
        paints = re.findall(r"^(paint a screen, [^\n]*?)\s+([0-9.]+)\s+ms", text_model, re.M)
        for what, value in paints:
            figures[what] = float(value)
            row("scale: %s (ms)" % what, what, "<= one frame (16.7 ms)", 16.7, 2)
        # The text control's part of the dialog's search above, without the dialog and the paint.
        searches = re.findall(r"^(search 1 GB for its last line, [^\n]*?)\s+([0-9.]+)\s+ms", text_model, re.M)
        for what, value in searches:
            figures[what] = float(value)
            row("scale: %s (ms)" % what, what, "", None, 1)

    targets = target_rows(samples, FAST_TERMINALS)
    header = ["Measure", "Strimble"] + list(PEERS) + ["Target", "Met"]
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(r) + " |" for r in rows]
    flood = get("F3 pressed while the child still wrote")
    notes = [
        "",
        "Median of %d rounds, %s; a peer still running after %g s counts as the cap. A peer's cell "
        "holds its figure and, in brackets, Strimble's figure divided by it (below 1: Strimble is "
        "the faster). Load average (1 min) at the start and at the end: %s. Scale rows: one run."
        % (raw["runs"], datetime.date.today().isoformat(), cap,
           " and ".join("%.1f" % v for v in raw.get("load", [])) or "not recorded"),
        "Lines seen painted in the latency runs (median of rounds): pipe %s of %s, tail %s of %s; F3 "
        "pressed while the child still wrote: %s." % (
            get("latency pipe lines shown"), raw["latency_lines"], get("latency tail lines shown"),
            raw["tail_lines"], "yes" if flood == 1.0 else "no" if flood == 0.0 else "unknown"),
        "",
        "The text model on its own (`bench_text_model`):",
        "",
        "```",
        text_model.rstrip(),
        "```",
    ]
    table = "\n".join(targets + [""] + lines + notes)
    print(table)

    doc = open(args.doc).read() if os.path.exists(args.doc) else "# Performance\n"
    block = BEGIN + "\n" + table + "\n" + END
    if BEGIN in doc and END in doc:
        doc = doc[:doc.index(BEGIN)] + block + doc[doc.index(END) + len(END):]
    else:
        doc = doc.rstrip("\n") + "\n\n" + block + "\n"
    with open(args.doc, "w") as f:
        f.write(doc)


if __name__ == "__main__":
    main()
