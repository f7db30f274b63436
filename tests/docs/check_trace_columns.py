#!/usr/bin/env python3
"""Every column of the replay harness's trace is described in docs/playthrough.md.

Usage: check_trace_columns.py REPLAY DATA DOC
  REPLAY  the tindrelle-replay program
  DATA    a data folder it can start on (the tests' data set)
  DOC     docs/playthrough.md

Runs the harness for no frame, so the trace holds its header alone, and looks
for each column name in the first cell of a row of the table under "## The
trace" (a row may describe several: `playerX`, `playerY`). Exit status 0 when
the table describes exactly the trace's columns; 1 with what differs.
"""
import os
import re
import subprocess
import sys
import tempfile


def documented_columns(doc):
    with open(doc, encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"^## The trace\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    if not section:
        return None
    columns = []
    for line in section.group(1).splitlines():
        cells = line.split("|")
        if len(cells) > 2 and line.startswith("|"):
            columns += re.findall(r"`(\w+)`", cells[1])
    return columns


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    replay, data, doc = sys.argv[1:]
    with tempfile.TemporaryDirectory() as folder:
        trace = os.path.join(folder, "trace.tsv")
        subprocess.run([replay, "--data", data, "--frames", "0", "--trace", trace], check=True,
                       env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))
        with open(trace, encoding="utf-8") as f:
            header = f.readline().rstrip("\n").split("\t")
    documented = documented_columns(doc)
    if documented is None:
        print("%s: no section \"## The trace\"" % doc)
        return 1
    undescribed = [c for c in header if c not in documented]
    not_in_trace = [c for c in documented if c not in header]
    for c in undescribed:
        print("trace column %s is not described in %s" % (c, doc))
    for c in not_in_trace:
        print("%s describes %s, which the trace does not have" % (doc, c))
    return 1 if undescribed or not_in_trace else 0


if __name__ == "__main__":
    sys.exit(main())
