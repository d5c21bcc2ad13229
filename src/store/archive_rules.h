// The rules of the archives that are pure text: an archive's name made from what the user typed,
// which entries of the data folder count as archives, which files an archive receives, and the
// working tables an archive must hold to be opened.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace store {

// One entry of a folder listing, in the order the file system lists them.
struct DirEntry {
  std::string name;
  bool folder = false;
  bool read_only = false;
  bool hidden = false;
  bool system = false;
  bool archive = false;  // the "archive" attribute of Windows (changed since the last backup)
  bool link = false;     // a reparse point or symbolic link, or an entry that resolves elsewhere
};

// The archive's folder name from the typed name: blanks at both ends removed; every "." and every
// character a Windows folder name cannot hold (below 32, \ / : * ? " < > |) replaced by "_"; a
// name that Windows reserves for a device (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-COM9,
// LPT1-LPT9, any letter case) gets a "_" at its end. Empty only when the typed name is empty or blanks.
std::string archive_name(std::string_view typed);

// The entries that count as archives, in listing order: folders that carry none of the
// attributes read-only, hidden, system, archive or link, whose name holds no ".".
std::vector<std::string> archive_list(const std::vector<DirEntry>& entries);

// True for a name that "*.DBF" matches on the whole name, without regard to letter case.
bool is_table_file(std::string_view name);

// The files of the data folder that go into a new archive, in listing order: files (not folders)
// that are neither hidden nor system and whose name matches "*.DBF". A link to a file is copied as
// the file it leads to, as the tables are opened through it.
std::vector<std::string> files_to_archive(const std::vector<DirEntry>& entries);

// The order table's file: emptied after the copy only when this file was copied whole.
inline constexpr std::string_view kOrderTableFile = "regpay.dbf";
// The five working tables of a base, as files.
const std::vector<std::string>& working_table_files();
// The working tables that the listing lacks (as plain files, names matched without regard to
// letter case), in the order in which a base is opened.
std::vector<std::string> missing_tables(const std::vector<DirEntry>& entries);

// A new archive is filled in a folder of the data folder named "~arx", eight hexadecimal digits
// and ".tmp": the "." keeps it out of the archive list, and it gets the archive's name only once
// every copy is complete and on the disk. True for such a name, in any letter case.
inline constexpr std::string_view kUnfinishedArchivePrefix = "~arx";
inline constexpr long kUnfinishedNameLength = 16;
bool is_unfinished_archive(std::string_view name);

// The longest path that Windows takes without long-path support (MAX_PATH less the terminating
// NUL), and the longest path of a folder that it makes (room left for a file name of 8.3).
inline constexpr long kMaxPath = 259;
inline constexpr long kMaxFolderPath = 247;
// The longest archive name (in characters) whose folder in `data_folder` (ending with a
// separator) and each of `files` and of the working tables in it stay within those bounds, also
// while the archive is being filled under its unfinished name; less than 1 when none does.
long longest_archive_name(const std::string& data_folder, const std::vector<std::string>& files);

// Names compared as Windows compares file names of Latin and Cyrillic letters: without regard to
// letter case.
bool same_file_name(std::string_view a, std::string_view b);

}  // namespace store
