// Moving data between files and the resources of a program file: a resource written to a file
// (RESTOFILE), a file's bytes or a text stored as a resource of an executable (FILETORES,
// TEXTTORES), and a text of the program's string table (GETRESSTRING). The result codes: 0 for
// success, else the number of the step that failed.
#pragma once
#include <optional>
#include <string>

// Writes the resource cResName of the type cResType of the module cModule (the program's own file
// when absent) to cFile: 1 the module cannot be loaded, 2 no such resource, 3 it cannot be loaded,
// 4 it is empty, 5 it cannot be locked, 6 cFile cannot be opened, 7 writing failed; else 0. The
// module is loaded as data, so a program file of another bitness can be read; an existing cFile
// is overwritten and cut to the resource's size.
int RESTOFILE(const std::optional<std::string>& cModule, const std::string& cResName, const std::string& cResType,
              const std::string& cFile);

// Stores the bytes of cFile as the resource cResName of the type cResType (language neutral) in
// the executable cExeFile, keeping its other resources: 1 cFile cannot be opened, 2 it is empty,
// 3 it cannot be read, 4 the update cannot begin, 5 the resource cannot be added or replaced,
// 6 the update cannot be committed; else 0.
int FILETORES(const std::string& cExeFile, const std::string& cResName, const std::string& cResType,
              const std::string& cFile);

// Stores the bytes of cText (without a closing NUL) as the resource cResName of the type cResType
// in cExeFile: 1 the update cannot begin, 2 the resource cannot be added or replaced, 3 the
// update cannot be committed; else 0.
int TEXTTORES(const std::string& cExeFile, const std::string& cResName, const std::string& cResType,
              const std::string& cText);

// The text of the entry nId of the program file's string table (at most 255 characters); the
// empty text when there is none.
std::string GETRESSTRING(int nId);
