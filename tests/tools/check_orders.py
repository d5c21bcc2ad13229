#!/usr/bin/python3
"""Reads the tables that the Windows tests saved (the order window's, the editors'), with
dbfread, and compares one stored record of each with what the tests typed.

  check_orders.py FOLDER

FOLDER holds NAME.dbf (a copy of a table after the run) and NAME.expected: a line
"RECNO<TAB>n", optionally "COUNT<TAB>n" (the records that dbfread finds: none past the header's
count), then one line "FIELD<TAB>value" per field, UTF-8, with \\r, \\n and \\\\ escaped;
character values without their trailing blanks, dates as dd.mm.yyyy (empty: the empty date),
numbers with their decimals. Exits 1 on any difference, or when there is nothing to check."""
import glob
import os
import sys

import dbfread


def unescape(s):
    out, i = [], 0
    while i < len(s):
        if s[i] == '\\' and i + 1 < len(s):
            out.append({'r': '\r', 'n': '\n', '\\': '\\'}[s[i + 1]])
            i += 2
        else:
            out.append(s[i])
            i += 1
    return ''.join(out)


def shown(value, field):
    if field.type == 'D':
        return '' if value is None else value.strftime('%d.%m.%Y')
    if field.type == 'N':
        return '%.*f' % (field.decimal_count, value or 0)
    return '' if value is None else value.rstrip(' ')


def check(folder):
    expected_files = sorted(glob.glob(os.path.join(folder, '*.expected')))
    if not expected_files:
        print('nothing to check in', folder)
        return 1
    failures = 0
    for exp in expected_files:
        name = os.path.splitext(os.path.basename(exp))[0]
        with open(exp, encoding='utf-8') as f:
            lines = [l.rstrip('\n').split('\t', 1) for l in f if l.strip()]
        recno = int(lines[0][1])
        table = dbfread.DBF(os.path.join(folder, name + '.dbf'), encoding='cp1251',
                            char_decode_errors='strict', load=True)
        if table.deleted:
            print(name, ': the table holds deleted records; record numbers cannot be checked')
            failures += 1
            continue
        if len(lines) > 1 and lines[1][0] == 'COUNT':
            if len(table.records) != int(lines[1][1]):
                print('%s: dbfread reads %d records, %s expected' % (name, len(table.records), lines[1][1]))
                failures += 1
            lines = lines[:1] + lines[2:]
        record = table.records[recno - 1]
        fields = {f.name: f for f in table.fields}
        for field, value in lines[1:]:
            got = shown(record[field], fields[field])
            want = unescape(value)
            if got != want:
                print('%s record %d %s: stored %r, typed %r' % (name, recno, field, got, want))
                failures += 1
        print(name, ': %d fields checked' % (len(lines) - 1))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(check(sys.argv[1]))
