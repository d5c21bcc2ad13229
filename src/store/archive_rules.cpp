/*
 * Implements the text-only archive rules: folder names are built from typed text, listings are
 * filtered into archives and table files, and the working tables a base needs are checked for.
 * Every file-name comparison goes through folded, which upper-cases Latin and Cyrillic letters, so
 * same_file_name, is_table_file and missing_tables share one case rule. longest_archive_name
 * measures the working tables together with the caller's files to bound an archive name.
 */
#include "store/archive_rules.h"

#include <algorithm>
#include <array>

#include "rt/filename.h"
#include "rt/text.h"
#include "store/cyrillic.h"
#include "store/tables.h"

namespace store {

namespace {

// Besides what Windows forbids, a "." : the archive list shows no folder whose name holds one.
bool cannot_stand_in_a_name(unsigned char c) { return c == '.' || rt::forbidden_in_file_name(c); }

// UPPERR passes ё and Ё through unchanged, so that one pair is unified here; without it, "ёж.dbf"
// and "ЁЖ.DBF" would differ.
std::string folded(std::string_view s) {
  std::string u = UPPERR(rt::upper_ascii(s));
  for (char& c : u)
    if (static_cast<unsigned char>(c) == 0xB8) c = static_cast<char>(0xA8);  // ё -> Ё
  return u;
}

bool hex_tag(std::string_view s) {
  if (s.size() != 8) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

}  // namespace

bool is_unfinished_archive(std::string_view name) {
  const std::string_view prefix = kUnfinishedArchivePrefix, suffix = ".tmp";
  // The length is checked before the substr calls so they stay in range: "~arx" plus eight digits
  // plus ".tmp" is 16 characters.
  if (name.size() != prefix.size() + 8 + suffix.size()) return false;
  return rt::iequal_ascii(name.substr(0, prefix.size()), prefix) &&
         rt::iequal_ascii(name.substr(name.size() - suffix.size()), suffix) &&
         hex_tag(name.substr(prefix.size(), 8));
}

std::string archive_name(std::string_view typed) {
  std::string name = rt::alltrim(typed);
  for (char& c : name)
    if (cannot_stand_in_a_name(static_cast<unsigned char>(c))) c = '_';
  // The device test sees the trimmed and already replaced name, so "CON" becomes "CON_".
  if (rt::windows_device_name(name)) name += '_';
  return name;
}

std::vector<std::string> archive_list(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const DirEntry& e : entries) {
    // Any one of these attributes excludes a folder, and the "." test below also keeps unfinished
    // "~arx…tmp" folders out.
    if (!e.folder || e.read_only || e.hidden || e.system || e.archive || e.link) continue;
    if (e.name.find('.') != std::string::npos) continue;
    names.push_back(e.name);
  }
  return names;
}

bool same_file_name(std::string_view a, std::string_view b) { return folded(a) == folded(b); }

bool is_table_file(std::string_view name) {
  // Only the last four characters are folded and compared: "pay.DbF" matches, and so does the bare
  // name ".dbf".
  return name.size() >= 4 && same_file_name(name.substr(name.size() - 4), ".DBF");
}

std::vector<std::string> files_to_archive(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const DirEntry& e : entries)
    if (!e.folder && !e.hidden && !e.system && is_table_file(e.name)) names.push_back(e.name);
  return names;
}

const std::vector<std::string>& working_table_files() {
  // Built once, on the first call, so the returned reference stays valid for the rest of the run.
  static const std::vector<std::string> files = [] {
    std::vector<std::string> names;
    for (const WorkingTable& t : kWorkingTables) names.push_back(std::string(t.file) + ".dbf");
    return names;
  }();
  return files;
}

std::vector<std::string> missing_tables(const std::vector<DirEntry>& entries) {
  std::vector<std::string> missing;
  for (const std::string& table : working_table_files()) {
    bool present = false;
    for (const DirEntry& e : entries)
      if (!e.folder && same_file_name(e.name, table)) present = true;
    if (!present) missing.push_back(table);
  }
  return missing;
}

long longest_archive_name(const std::string& data_folder, const std::vector<std::string>& files) {
  // One Windows-1251 character is one UTF-16 unit of the path Windows sees.
  long longest_file = 0;
  for (const std::string& f : working_table_files()) longest_file = std::max(longest_file, static_cast<long>(f.size()));
  for (const std::string& f : files) longest_file = std::max(longest_file, static_cast<long>(f.size()));
  const long data = static_cast<long>(data_folder.size());
  const long by_folder = kMaxFolderPath - data;
  // The 1 is the separator between the archive folder and a file. For a data folder of 8
  // characters and a longest file of 10, by_folder = 247 - 8 = 239 and by_files = 259 - 8 - 1 - 10
  // = 240, so 239 is returned.
  const long by_files = kMaxPath - data - 1 - longest_file;
  const long longest = std::min(by_folder, by_files);
  // The unfinished folder's name ("~arx", eight digits, ".tmp") must fit as well.
  return longest < kUnfinishedNameLength ? 0 : longest;
}

}  // namespace store
