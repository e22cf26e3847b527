#!/usr/bin/env python3
"""Reads LeakSanitizer reports (log_path files) and fails on leaks of the project's code.

  tools/leak_report.py REPORT...

The interpreter and numpy keep memory until the process ends by design
(interned objects, type caches, module state); their records are counted and
ignored. A leak record whose allocation stack has a frame in one of the
project's libraries (the core or a module) is the project's leak: it is
printed and the exit status is 1. Suppression files cannot express this rule,
because a suppression matches any frame, and every stack of ours ends in the
interpreter's frames.
"""

import re
import sys

# A frame of ours names either our library (frames without debug information)
# or, once symbolised, one of our source files.
OURS = re.compile(r"libkelda_native_core|_kelda_native(_ext|_probes)?\.cpython"
                  r"|/(src/(native|bindings|extension)|tests/native)/[^ ]+\.(cpp|hpp)")
RECORD = re.compile(r"^(Direct|Indirect) leak of (\d+) byte\(s\)")


def records(text):
    block = []
    for line in text.splitlines():
        if RECORD.match(line):
            if block:
                yield block
            block = [line]
        elif block and line.strip():
            block.append(line)
        elif block:
            yield block
            block = []
    if block:
        yield block


def main(paths):
    ours, others, other_bytes = [], 0, 0
    for path in paths:
        with open(path, encoding="utf-8", errors="backslashreplace") as f:
            for block in records(f.read()):
                if any(OURS.search(line) for line in block[1:]):
                    ours.append(block)
                else:
                    others += 1
                    other_bytes += int(RECORD.match(block[0]).group(2))
    for block in ours:
        print("\n".join(block) + "\n")
    print(f"[leaks] {len(paths)} report file(s): {len(ours)} leak record(s) in the project's code; "
          f"{others} record(s), {other_bytes} bytes, held by the interpreter and numpy until exit (ignored)")
    return 1 if ours else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
