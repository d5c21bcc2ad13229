#!/usr/bin/python3
"""Reads and writes dBASE III tables with independent libraries, for the table engine's tests.

  dbf_compat.py read TABLE    dbfread's view of TABLE: header, fields, live and deleted records
  dbf_compat.py write TABLE   a table made by python-dbf (the "dbf" package) with known contents
  dbf_compat.py plain TABLE   dbfread with its defaults (the code page taken from the header): the
                              encoding it chose, then every live record

Output is UTF-8 text, one item per line, fields joined by "|", CR and LF shown as \\r and \\n.
"""
import datetime
import sys


def show(value):
    if value is None:
        return "<none>"
    if isinstance(value, bool):
        return "T" if value else "F"
    if isinstance(value, datetime.date):
        return value.strftime("%Y%m%d")
    return str(value).replace("\r", "\\r").replace("\n", "\\n")


def read(path):
    import dbfread
    table = dbfread.DBF(path, encoding="cp1251", char_decode_errors="strict")
    print("version|%d" % table.header.dbversion)
    print("count|%d" % table.header.numrecords)
    print("date|%s" % (table.date.strftime("%Y%m%d") if table.date else "<none>"))
    for f in table.fields:
        print("field|%s|%s|%d|%d" % (f.name, f.type, f.length, f.decimal_count))
    for record in table.records:
        print("rec|" + "|".join(show(v) for v in record.values()))
    for record in table.deleted:
        print("del|" + "|".join(show(v) for v in record.values()))


def plain(path):
    import dbfread
    table = dbfread.DBF(path)
    print("encoding|%s" % table.encoding)
    for record in table.records:
        print("rec|" + "|".join(show(v) for v in record.values()))


def write(path):
    import dbf
    table = dbf.Table(path, "ID_ORG C(6); NAME_S C(20); S_POR N(11,2); NDS_ N(4,1); "
                      "D_POR D; OK_ L; NAZNACH_ C(210)", dbf_type="db3", codepage="cp1251")
    table.open(dbf.READ_WRITE)
    table.append(("000001", "ООО «Ромашка» Ёё", 1234.5, 20.0, datetime.date(2024, 2, 29), True,
                  "Оплата по счёту №15 от 01.02.2024, в т.ч. НДС 20%"))
    table.append(("000002", "deleted", -0.01, 0.0, None, False, ""))
    table.append(("000010", "Z", 99999999.99, 99.9, datetime.date(1999, 12, 31), False, "x" * 210))
    for record in table:
        if record.id_org.strip() == "000002":
            dbf.delete(record)
    table.close()


if __name__ == "__main__":
    {"read": read, "write": write, "plain": plain}[sys.argv[1]](sys.argv[2])
