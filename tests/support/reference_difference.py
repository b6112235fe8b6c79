#!/usr/bin/env python3
"""Difference between two dumps of the reference outputs (PYRIX_REFERENCE_OUTPUT_DUMP):
for every output present in both folders, the energy of the difference against
the energy of the first one's signal, in dB ("identical" when bit for bit).
usage: reference_difference.py <dump folder A> <dump folder B>"""
import math
import pathlib
import struct
import sys

a_root, b_root = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
worst = None
for a_path in sorted(a_root.rglob("*.f64")):
    b_path = b_root / a_path.relative_to(a_root)
    if not b_path.exists():
        print(f"{a_path.relative_to(a_root)}: missing in {b_root}")
        continue
    a_bytes, b_bytes = a_path.read_bytes(), b_path.read_bytes()
    name = a_path.relative_to(a_root)
    if a_bytes == b_bytes:
        print(f"{name}: identical")
        continue
    a = struct.unpack(f"{len(a_bytes) // 8}d", a_bytes)
    b = struct.unpack(f"{len(b_bytes) // 8}d", b_bytes)
    if len(a) != len(b):
        print(f"{name}: lengths differ ({len(a)} and {len(b)})")
        continue
    signal = sum(x * x for x in a)
    difference = sum((x - y) ** 2 for x, y in zip(a, b))
    db = 10.0 * math.log10(difference / signal) if signal > 0.0 and difference > 0.0 else float("-inf")
    worst = db if worst is None else max(worst, db)
    print(f"{name}: {db:.1f} dB")
if worst is not None:
    print(f"worst: {worst:.1f} dB")
