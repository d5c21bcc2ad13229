#include "store/opendata.h"

#include "dbf/dbf.h"
#include "rt/failure.h"
#include "store/tables.h"

namespace {

std::vector<std::string>& postponed() {
  static std::vector<std::string> files;
  return files;
}

const char* kind_name(dbf::FieldType type) {
  switch (type) {
    case dbf::FieldType::Character: return "a character field";
    case dbf::FieldType::Numeric: return "a numeric field";
    case dbf::FieldType::Date: return "a date field";
    case dbf::FieldType::Logical: return "a logical field";
  }
  return "a field";
}

}  // namespace

namespace store {

std::optional<FieldFault> field_fault(const dbf::Table& table, std::span<const FieldRead> fields) {
  for (const FieldRead& read : fields) {
    const dbf::Field* f = table.field(read.name);
    if (!f) return FieldFault{read.name, read.type, std::nullopt};
    if (f->type != read.type) return FieldFault{read.name, read.type, f->type};
  }
  return std::nullopt;
}

std::string FieldFault::message() const {
  if (!found) return std::string("no field ") + field + " (the program reads it as " + kind_name(wanted) + ")";
  return std::string("field ") + field + " is " + kind_name(*found) + " (the program reads it as " +
         kind_name(wanted) + ")";
}

}  // namespace store

void OPENDATA(const std::string& cPath) {
  rt::Proc proc("OPENDATA");
  dbf::Workspace& ws = dbf::workspace();
  // Every table opened and checked before any is written: a base that cannot be opened whole is
  // left as it was, its tables closed again.
  std::vector<const char*> opened;
  try {
    for (const store::WorkingTable& t : store::kWorkingTables) {
      dbf::Table& table = ws.open(cPath + t.file, t.alias, dbf::Access::ReadWrite);
      opened.push_back(t.alias);
      if (std::optional<store::FieldFault> fault = store::field_fault(table, t.fields))
        throw rt::Failure("Open table " + table.path() + ": " + fault->message());
    }
  } catch (...) {
    for (const char* alias : opened) {
      try {
        ws.close(alias);
      } catch (...) {
      }
    }
    throw;
  }
  for (const store::WorkingTable& t : store::kWorkingTables) {
    dbf::Table& table = ws.get(t.alias);
    // What lies past the counted records (a record whose count was never written) leaves the file
    // before anything else is written into it.
    table.cut_past_count();
    // Without room for the packed copy the table stays as it is: its deleted records stay hidden
    // and leave the file at the next opening of the base.
    try {
      table.pack();
    } catch (const rt::Failure& f) {
      if (f.cause() != rt::Failure::Cause::NoSpace) throw;
      postponed().push_back(std::string(t.file) + ".dbf");
    }
  }
  ws.select(store::kOrders);
}

std::vector<std::string> take_postponed_packs() {
  std::vector<std::string> files = std::move(postponed());
  postponed().clear();
  return files;
}

std::optional<TableFault> unopenable_table(const std::string& cPath) {
  dbf::Workspace probe;
  for (const store::WorkingTable& t : store::kWorkingTables) {
    const std::string file = std::string(t.file) + ".dbf";
    try {
      dbf::Table& table = probe.open(cPath + t.file, t.alias, dbf::Access::ReadOnly);
      if (std::optional<store::FieldFault> fault = store::field_fault(table, t.fields))
        return TableFault{file, fault->message(), fault};
    } catch (const rt::Failure& e) {
      return TableFault{file, e.what(), std::nullopt};
    }
  }
  return std::nullopt;
}

void RDDSYS() {}
