#include "store/archive_copy.h"

#include <cstdio>
#include <random>

#include "rt/text.h"
#include "store/archive_fs.h"
#include "store/archive_rules.h"

namespace store {

namespace {

BeforeCopyHook& before_copy_hook() {
  static BeforeCopyHook hook;
  return hook;
}

bool separator(char c) { return c == '\\' || c == '/'; }

// Where the folder `path` must really be: the real place of the folder that holds it, followed by
// its own name. A link put in its place resolves anywhere else.
std::string expected_place(std::string path) {
  while (path.size() > 1 && separator(path.back())) path.pop_back();
  std::size_t cut = path.find_last_of("\\/");
  std::string parent = cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  return fs::place_in(fs::place_of(parent), name);
}

// Deletes the plain files that the listing of `folder` shows (hidden and system files stay), each
// only when it really lies at `place` + its name, then the folder when it is empty and really at
// `place`.
void clear_folder(const std::string& folder, const std::string& place, std::vector<std::string>* deleted,
                  std::vector<std::string>* left, bool* removed) {
  fs::Listing listing = fs::list(folder);
  for (const DirEntry& e : listing.entries) {
    if (e.folder || e.hidden || e.system) continue;
    bool gone = fs::remove_file_at(fs::join(folder, e.name), fs::place_in(place, e.name));
    if (gone && deleted) deleted->push_back(e.name);
    if (!gone && left) left->push_back(e.name);
  }
  bool r = fs::remove_folder_at(folder, place);
  if (removed) *removed = r;
}

// Takes a failed copy back: the files it wrote, then the folder it was writing into.
void undo(const std::string& archive_folder, CopyReport& report) {
  bool removed = false;
  clear_folder(archive_folder, expected_place(archive_folder), nullptr, nullptr, &removed);
  report.copied.clear();
  report.folder_left = !removed;
}

}  // namespace

bool CopyReport::order_table_copied() const {
  for (const std::string& name : copied)
    if (same_file_name(name, kOrderTableFile)) return true;
  return false;
}

BeforeCopyHook set_before_copy_hook(BeforeCopyHook hook) {
  BeforeCopyHook previous = std::move(before_copy_hook());
  before_copy_hook() = std::move(hook);
  return previous;
}

CopyReport copy_into_archive(const std::string& data_folder, const std::string& archive_folder,
                             bool durable) {
  CopyReport report;
  fs::Listing listing = fs::list(data_folder);
  if (!listing.ok) {
    report.failed = true;
    report.error = listing.error;
    undo(archive_folder, report);
    return report;
  }
  for (const std::string& name : files_to_archive(listing.entries)) {
    if (before_copy_hook()) before_copy_hook()(name);
    fs::Result r = fs::copy_file(fs::join(data_folder, name), fs::join(archive_folder, name), durable);
    switch (r.outcome) {
      case fs::Outcome::Done:
        report.copied.push_back(name);
        break;
      case fs::Outcome::Busy:
        report.skipped.push_back(name);
        break;
      default:
        report.failed = true;
        report.failed_file = name;
        report.error = r.error;
        undo(archive_folder, report);
        break;
    }
    if (report.failed) break;
  }
  if (before_copy_hook()) before_copy_hook()(std::string());
  return report;
}

fs::Result make_unfinished_archive(const std::string& data_folder, std::string* folder) {
  static std::mt19937 tags{std::random_device{}()};
  fs::Result made;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(tags()));
    *folder = fs::join(data_folder, std::string(kUnfinishedArchivePrefix) + tag + ".tmp");
    made = fs::make_folder(*folder);
    if (made.outcome != fs::Outcome::Exists) return made;
  }
  return made;
}

void remove_unfinished_archives(const std::string& data_folder) {
  fs::Listing listing = fs::list(data_folder);
  const std::string here = fs::place_of(data_folder);
  if (here.empty()) return;
  for (const DirEntry& e : listing.entries) {
    if (!e.folder || e.link || !is_unfinished_archive(e.name)) continue;
    clear_folder(fs::join(data_folder, e.name), fs::place_in(here, e.name), nullptr, nullptr, nullptr);
  }
}

DeleteReport delete_archive(const std::string& archive_folder) {
  DeleteReport report;
  const std::string place = expected_place(archive_folder);
  if (!fs::is_at(archive_folder, place)) {
    report.elsewhere = fs::exists(archive_folder);
    report.missing = !report.elsewhere;
    return report;
  }
  clear_folder(archive_folder, place, &report.deleted, &report.left, &report.folder_removed);
  return report;
}

}  // namespace store
