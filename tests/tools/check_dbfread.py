#!/usr/bin/python3
"""Reads each TABLE.dbf left by a Windows test with dbfread and compares its live records with
TABLE.expected (UTF-8 lines, fields joined by "|", trailing blanks dropped).
Usage: check_dbfread.py FOLDER NAME..."""
import sys

import dbfread

folder = sys.argv[1]
failed = False
for name in sys.argv[2:]:
    table = dbfread.DBF(f"{folder}/{name}.dbf", encoding="cp1251", char_decode_errors="strict")
    got = []
    for record in table:
        got.append("|".join(str(v).rstrip() if v is not None else "" for v in record.values()))
    with open(f"{folder}/{name}.expected", encoding="utf-8") as f:
        expected = f.read().splitlines()
    if got != expected:
        failed = True
        print(f"{name}: dbfread reads")
        print("\n".join(got))
        print("expected")
        print("\n".join(expected))
    else:
        print(f"{name}: {len(got)} records as expected")
sys.exit(1 if failed else 0)
