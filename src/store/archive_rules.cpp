#include "store/archive_rules.h"

#include <array>

#include "rt/text.h"
#include "store/cyrillic.h"

namespace store {

namespace {

bool cannot_stand_in_a_name(unsigned char c) {
  if (c < 32) return true;
  switch (c) {
    case '.': case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>':
    case '|':
      return true;
    default:
      return false;
  }
}

bool reserved_device_name(std::string_view name) {
  std::string u = rt::upper_ascii(name);
  if (u == "CON" || u == "PRN" || u == "AUX" || u == "NUL") return true;
  return u.size() == 4 && (u.compare(0, 3, "COM") == 0 || u.compare(0, 3, "LPT") == 0) &&
         u[3] >= '1' && u[3] <= '9';
}

std::string folded(std::string_view s) {
  std::string u = UPPERR(rt::upper_ascii(s));
  for (char& c : u)
    if (static_cast<unsigned char>(c) == 0xB8) c = static_cast<char>(0xA8);  // ё -> Ё
  return u;
}

}  // namespace

std::string archive_name(std::string_view typed) {
  std::string name = rt::alltrim(typed);
  for (char& c : name)
    if (cannot_stand_in_a_name(static_cast<unsigned char>(c))) c = '_';
  if (reserved_device_name(name)) name += '_';
  return name;
}

std::vector<std::string> archive_list(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const DirEntry& e : entries) {
    if (!e.folder || e.read_only || e.hidden || e.system || e.archive || e.link) continue;
    if (e.name.find('.') != std::string::npos) continue;
    names.push_back(e.name);
  }
  return names;
}

bool same_file_name(std::string_view a, std::string_view b) { return folded(a) == folded(b); }

bool is_table_file(std::string_view name) {
  return name.size() >= 4 && same_file_name(name.substr(name.size() - 4), ".DBF");
}

std::vector<std::string> files_to_archive(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const DirEntry& e : entries)
    if (!e.folder && !e.hidden && !e.system && is_table_file(e.name)) names.push_back(e.name);
  return names;
}

const std::vector<std::string>& working_table_files() {
  static const std::vector<std::string> files = {"regpay.dbf", "payer.dbf", "recip.dbf", "kbk.dbf",
                                                 "shn.dbf"};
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

}  // namespace store
