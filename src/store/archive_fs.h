// The file work of the archives, over the platform: a folder's listing with its attributes,
// making a folder, copying a file with its checks, and deleting only what really lies in a
// folder. A Win32 implementation and a POSIX one (where an advisory lock, as the table engine
// takes it, stands for a file held open by another program). Paths are the program's
// Windows-1251 text; none of these functions throws.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "store/archive_rules.h"

namespace store::fs {

// The entries of a folder in the order the file system lists them, "." and ".." left out, hidden
// and system entries included (with their attributes). An entry is a link when it is a reparse
// point or symbolic link, or when it resolves to a place other than folder + its name.
// `ok` is false when the folder cannot be listed.
struct Listing {
  bool ok = false;
  std::string error;
  std::vector<DirEntry> entries;
};
Listing list(const std::string& folder);

bool exists(const std::string& path);  // a file or a folder, in any letter case where Windows says so

enum class Outcome { Done, Exists, Busy, Failed };
struct Result {
  Outcome outcome = Outcome::Failed;
  std::string error;  // for Failed (and Busy): the system's reason, in Russian
};

// Makes one folder (its parent must exist): Done, Exists (a file or folder of that name is
// there) or Failed.
Result make_folder(const std::string& path);

// Copies the file `from` into the new file `to` (which must not exist): Done when every byte of
// the source is in the copy; Busy when another program holds the source so that it cannot be
// read (nothing is left at `to`); Failed on any other fault (the disk is full...), with nothing
// left at `to`. With `durable`, the copy is on the disk when Done is returned.
Result copy_file(const std::string& from, const std::string& to, bool durable);

// Where `path` really is: its full path with every link followed, in a form that only these
// functions read (compare it with is_at). Empty when it cannot be opened.
std::string place_of(const std::string& path);
// The place of the entry `name` inside the folder whose place is `folder_place`.
std::string place_in(const std::string& folder_place, const std::string& name);
// True when `path` is there, is no link itself and really is at `place`.
bool is_at(const std::string& path, const std::string& place);

// Deletes the plain file `path` when it is no link, not read-only, and really is at `place`;
// false when it was left (for any reason).
bool remove_file_at(const std::string& path, const std::string& place);
// Removes the empty folder `path` when it is no link and really is at `place`; false when it is
// not empty, resolves elsewhere or cannot be removed.
bool remove_folder_at(const std::string& path, const std::string& place);

// Gives the folder `from` the new name `to` in the same folder, written through to the disk:
// Done, Exists (a file or folder of that name is there) or Failed.
Result rename_folder(const std::string& from, const std::string& to);

// Joins a folder (with or without its trailing separator) and a name.
std::string join(const std::string& folder, const std::string& name);

}  // namespace store::fs
