# SPDX-License-Identifier: MIT
"""Traces (JSON Lines, one record a line) and recordings (scripts: game time, event, arguments)."""
import json


def parse_records(text):
    """The records of a trace's text; raises ValueError when a line is not a JSON object (a blank one neither)."""
    records = [json.loads(line) for line in text.splitlines()]
    if not all(isinstance(r, dict) for r in records):
        raise ValueError("a line is not a JSON object")
    return records


def read_records(path):
    """The records of a trace file."""
    with open(path) as f:
        return parse_records(f.read())


def read_recording(path):
    """The lines of a recording or script, comments and blank lines dropped, each split into its words."""
    with open(path) as f:
        return [line.split("#", 1)[0].split() for line in f if line.split("#", 1)[0].strip()]
