#include "store/archive_copy.h"

#include "store/archive_fs.h"
#include "store/archive_rules.h"

namespace store {

namespace {

BeforeCopyHook& before_copy_hook() {
  static BeforeCopyHook hook;
  return hook;
}

// Takes a failed copy back: the files it wrote, then the folder it was writing into.
void undo(const std::string& archive_folder, CopyReport& report) {
  for (const std::string& name : report.copied) fs::remove_own_file(archive_folder, name);
  report.copied.clear();
  report.folder_left = !fs::remove_folder(archive_folder);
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

DeleteReport delete_archive(const std::string& archive_folder) {
  DeleteReport report;
  fs::Listing listing = fs::list(archive_folder);
  for (const DirEntry& e : listing.entries) {
    if (e.folder || e.hidden || e.system) continue;
    if (fs::remove_own_file(archive_folder, e.name))
      report.deleted.push_back(e.name);
    else
      report.left.push_back(e.name);
  }
  report.folder_removed = fs::remove_folder(archive_folder);
  return report;
}

}  // namespace store
