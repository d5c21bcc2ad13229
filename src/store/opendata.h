// Opening a base: the five working tables of one folder.
#pragma once
#include <string>

// Opens the base in the folder cPath (ending with a path separator): each working table
// exclusively, read-write, packed right after it is opened; the order table PLT is current
// afterwards, in record order. A missing or locked table is a run-time failure (rt::Failure)
// raised after the tables before it were opened and packed.
void OPENDATA(const std::string& cPath);

// Chooses the table format: an empty procedure, as the engine has exactly one format (dBASE III
// tables without memo fields); nothing calls it.
void RDDSYS();
