#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Where two traces of one game part: the first line that differs, as its frame and field.

    compare.py REFERENCE OTHER      prints the first difference and exits 1, or exits 0 when the two are
                                    the same byte for byte
"""
import dataclasses
import hashlib
import json
import sys

CHUNK = 1 << 20


@dataclasses.dataclass
class Difference:
    line: int  # 1 for the first line
    where: str  # "frame N", "the start record", "the report after frame N", ...
    field: str  # the first key whose value differs, or "" when the lines cannot be read as records
    expected: str
    got: str

    def describe(self, reference="reference", other="other"):
        what = f"{self.where} (line {self.line})"
        if self.field:
            what += f": {self.field}"
        return f"{what}: {reference} {self.expected}, {other} {self.got}"


def digest(path):
    """The trace's hash and its number of lines."""
    h = hashlib.blake2b(digest_size=16)
    lines = 0
    with open(path, "rb") as f:
        while chunk := f.read(CHUNK):
            h.update(chunk)
            lines += chunk.count(b"\n")
    return h.hexdigest(), lines


def _record(line):
    if line is None:
        return None
    try:
        value = json.loads(line)
    except (ValueError, UnicodeDecodeError):
        return None
    return value if isinstance(value, dict) else None


def _show(value, limit=120):
    text = value if isinstance(value, str) else json.dumps(value, separators=(",", ":"))
    return text if len(text) <= limit else text[:limit] + "..."


def _excerpts(expected, got, context=40, limit=120):
    """The two lines from a little before the first character where they part, so that a long line shows
    its difference."""
    expected, got = expected.rstrip("\n"), got.rstrip("\n")
    at = next((i for i, (a, b) in enumerate(zip(expected, got)) if a != b), min(len(expected), len(got)))
    start = max(0, at - context)
    lead = "..." if start else ""
    return _show(lead + expected[start:], limit), _show(lead + got[start:], limit)


def _where(record, last_frame):
    """Names the record by the game's frames: a frame by its number, any other record by where it falls."""
    event = record.get("event") if record else None
    if event == "frame" and isinstance(record.get("frame"), int):
        return f"frame {record['frame']}"
    if event == "start":
        return "the start record"
    if event in ("report", "exit"):
        return f"the {event} record after frame {last_frame}"
    return f"the record after frame {last_frame}"


def line_difference(number, expected, got, last_frame):
    """How line number of one trace (expected) differs from the same line of the other (got); None for the
    end of a trace."""
    want, have = _record(expected), _record(got)
    where = _where(want if want is not None else have, last_frame)
    if expected is None or got is None:
        missing = "no more lines"
        return Difference(number, where, "", missing if expected is None else _show(expected.rstrip("\n")),
                          missing if got is None else _show(got.rstrip("\n")))
    if want is None or have is None:
        return Difference(number, where, "", *_excerpts(expected, got))
    for key in list(want) + [k for k in have if k not in want]:
        if key not in have:
            return Difference(number, where, key, _show(want[key]), "nothing")
        if key not in want:
            return Difference(number, where, key, "nothing", _show(have[key]))
        if want[key] != have[key]:
            return Difference(number, where, key, _show(want[key]), _show(have[key]))
    # The same values in another spelling (key order, spaces, line ends): still not the same trace.
    return Difference(number, where, "", *_excerpts(expected, got))


def first_difference(reference_path, other_path):
    """The first line at which the two trace files differ, or None when they are the same bytes."""
    with open(reference_path, encoding="utf-8", errors="replace", newline="") as a, \
            open(other_path, encoding="utf-8", errors="replace", newline="") as b:
        number = 0
        last_frame = 0
        while True:
            expected, got = a.readline(), b.readline()
            number += 1
            if not expected and not got:
                return None
            if expected != got:
                return line_difference(number, expected or None, got or None, last_frame)
            record = _record(expected)
            if record and record.get("event") == "frame" and isinstance(record.get("frame"), int):
                last_frame = record["frame"]


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    found = first_difference(argv[1], argv[2])
    if found is None:
        return 0
    print(found.describe(argv[1], argv[2]))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
