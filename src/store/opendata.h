// Opening a base: the five working tables of one folder.
#pragma once
#include <optional>
#include <string>
#include <vector>

// Opens the base in the folder cPath (ending with a path separator): each working table
// exclusively, read-write, packed right after it is opened; the order table PLT is current
// afterwards, in record order. A missing or locked table is a run-time failure (rt::Failure)
// raised after the tables before it were opened and packed. A pack that finds no room on the disk
// for the packed copy leaves its table as it was (the deleted records stay hidden) and is
// noted for take_postponed_packs.
void OPENDATA(const std::string& cPath);

// The tables ("regpay.dbf"...) whose pack found no room since the last call, in the order they were
// opened; the list is emptied.
std::vector<std::string> take_postponed_packs();

// The first working table of the base in cPath that cannot be opened (missing, held by another
// program, corrupt, empty), in the order of opening, with the engine's reason; nothing when all
// five open. The tables are only read, and closed again.
struct TableFault {
  std::string file;
  std::string error;
};
std::optional<TableFault> unopenable_table(const std::string& cPath);

// Chooses the table format: an empty procedure, as the engine has exactly one format (dBASE III
// tables without memo fields); nothing calls it.
void RDDSYS();
