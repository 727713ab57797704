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
PEERS = ("xterm", "zenity", "yad", "/dev/null")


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

    def get(key):
        return figures.get(key)

    def shown(value, digits=2):
        if value is None:
            return "> %g s (cap)" % cap
        return "%.*f" % (digits, value)

    rows = []

    def row(what, key, target, limit, unit_digits=2, peers_of=None, at_most=True):
        value = get(key)
        peer_cells = []
        for peer in PEERS:
            if peers_of is None:
                peer_cells.append("")
            else:
                peer_key = peers_of % peer
                peer_cells.append(shown(get(peer_key), unit_digits) if peer_key in figures else "")
        if limit is None or value is None:
            met = "no" if value is None and limit is not None else ""
        else:
            met = "yes" if (value <= limit if at_most else value >= limit) else "**no**"
        rows.append([what, shown(value, unit_digits)] + peer_cells + [target, met])

    exec_1m, exec_1m_paint = get("exec 1M short lines to DONE"), get("exec 1M short lines to last paint")
    exec_wide, exec_wide_paint = get("exec 200k x 100 B to DONE"), get("exec 200k x 100 B to last paint")

    def times(base, factor=1.5):
        return None if base is None else base * factor

    row("1M short lines, -exec, start to DONE (s)", "exec 1M short lines to DONE", "<= 1.2 s", 1.2,
        peers_of="%s 1M short lines to DONE")
    row("1M short lines, -exec, start to last paint (s)", "exec 1M short lines to last paint", "", None)
    row("200k x 100 B, -exec, start to DONE (s)", "exec 200k x 100 B to DONE", "<= 0.5 s", 0.5,
        peers_of="%s 200k x 100 B to DONE")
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
    row("VmRSS after the million lines are shown (MB)", "RSS after 1M lines", "< 100 MB", 100, 1)
    row("latency, child's write to paint, p50 (ms)", "latency pipe p50 ms", "", None, 1)
    row("latency, child's write to paint, p95 (ms)", "latency pipe p95 ms", "< 20 ms", 20, 1)
    row("latency, -tail append to paint, p50 (ms)", "latency tail p50 ms", "", None, 1)
    row("latency, -tail append to paint, p95 (ms)", "latency tail p95 ms", "< 270 ms", 270, 1)
    row("F3 under the 1M flood to the end of the process (ms)", "F3 under the flood to exit ms", "< 200 ms", 200, 1)
    row("paints per second under the 1M flood", "paints/s under the flood", ">= 30", 30, 1, at_most=False)

    search = re.findall(r"^(search 100 MB[^\n]*?)\s+([0-9.]+)\s+(\w+)", text_model, re.M)
    for what, value, unit in search:
        seconds = float(value) / (1000 if unit == "ms" else 1)
        figures["search " + what] = seconds
        row(what + " (s)", "search " + what, "< 0.2 s", 0.2, 3)

    xterm_start = get("xterm start-up ms")
    start_cells = [shown(get("%s start-up ms" % p), 0) if "%s start-up ms" % p in figures else ""
                   for p in ("xterm", "zenity")]
    value = get("strimble start-up ms")
    met = "" if value is None or xterm_start is None else ("yes" if value <= xterm_start else "**no**")
    rows.append(["start-up, exec to window mapped (ms)", shown(value, 0)] + start_cells + ["", "",
                 "<= xterm", met])

    header = ["Measure", "Strimble", "xterm", "zenity", "yad", "/dev/null", "Target", "Met"]
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(r) + " |" for r in rows]
    flood = get("F3 pressed while the child still wrote")
    notes = [
        "",
        "Median of %d rounds, %s; a peer still running after %g s counts as the cap."
        % (raw["runs"], datetime.date.today().isoformat(), cap),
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
    table = "\n".join(lines + notes)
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
