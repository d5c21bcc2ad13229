// Opening a base: the five working tables of one folder.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dbf/dbf.h"
#include "store/tables.h"

namespace store {

// A field the program reads that a table lacks (found empty) or holds as another kind.
struct FieldFault {
  std::string field;
  dbf::FieldType wanted;
  std::optional<dbf::FieldType> found;
  std::string message() const;  // in English, for failures
};
// The first of `fields` that the table lacks or holds as another kind; nothing when it has them all.
std::optional<FieldFault> field_fault(const dbf::Table& table, std::span<const FieldRead> fields);

}  // namespace store

// Opens the base in the folder cPath (ending with a path separator): every working table
// exclusively, read-write, and checked for the fields the program reads (store::kWorkingTables);
// then each is cut back to its counted records and packed. The order table PLT is current
// afterwards, in record order. A table that is missing, locked, corrupt or without a field the
// program reads is a run-time failure (rt::Failure) naming the table (and the field): nothing has
// been written then, and the tables opened before it are closed again. A pack that finds no room
// on the disk for the packed copy leaves its table as it was (the deleted records stay hidden)
// and is noted for take_postponed_packs.
void OPENDATA(const std::string& cPath);

// The tables ("regpay.dbf"...) whose pack found no room since the last call, in the order they were
// opened; the list is emptied.
std::vector<std::string> take_postponed_packs();

// The first working table of the base in cPath that cannot be opened (missing, held by another
// program, corrupt, empty, without a field the program reads), in the order of opening, with the
// reason; nothing when all five open. The tables are only read, and closed again.
struct TableFault {
  std::string file;                        // "regpay.dbf"
  std::string error;                       // in English
  std::optional<store::FieldFault> field;  // when the table opens but lacks a field
};
std::optional<TableFault> unopenable_table(const std::string& cPath);

// Chooses the table format: an empty procedure, as the engine has exactly one format (dBASE III
// tables without memo fields); nothing calls it.
void RDDSYS();
