// The workspace: the open tables under their aliases and the current (selected) one.
#include <algorithm>

#include "dbf/dbf.h"
#include "dbf/internal.h"
#include "rt/failure.h"
#include "rt/text.h"

namespace dbf {

// rt owns each open table, and current is a raw pointer into one of them or null. Each table is
// given the address of hide_deleted, so set_hide_deleted takes effect in every table at once.
struct Workspace::Impl {
  std::vector<std::unique_ptr<Table>> tables;  // in the order they were opened
  Table* current = nullptr;
  bool hide_deleted = true;

  // Aliases are compared case-insensitively in ASCII, so "plt" and "PLT" name the same table. The
  // result is the end iterator when no table matches.
  std::vector<std::unique_ptr<Table>>::iterator find(std::string_view alias) {
    return std::find_if(tables.begin(), tables.end(),
                        [&](const auto& t) { return rt::iequal_ascii(t->alias(), alias); });
  }
};

Workspace::Workspace() : impl_(std::make_unique<Impl>()) {}

// A destructor must not throw, so any close failure is dropped here.
Workspace::~Workspace() {
  try {
    close_all();
  } catch (...) {
  }
}

// An empty alias or one already in use fails before any file is touched. A ReadOnly access opens
// the file read-only; every other access opens it read-write.
Table& Workspace::open(const std::string& path, std::string_view alias, Access access) {
  if (alias.empty()) throw rt::Failure("Open table " + path + ": no alias given");
  if (impl_->find(alias) != impl_->tables.end())
    throw rt::Failure("Open table " + path + ": the alias " + std::string(alias) +
                      " is already in use");
  std::string file = detail::resolve_table_path(path);
  rt::os::File f = rt::os::File::open_exclusive(
      file, access == Access::ReadOnly ? rt::os::Mode::ReadOnly : rt::os::Mode::ReadWrite);
  std::unique_ptr<Table> table(new Table(std::string(alias), file, std::move(f), access, &impl_->hide_deleted));
  // This runs only once the file is held exclusively, which the leftover removal needs: no pack of
  // this table can be running.
  detail::remove_pack_leftovers(file);
  // The new table becomes the current one, whichever table was selected before.
  impl_->current = table.get();
  impl_->tables.push_back(std::move(table));
  return *impl_->current;
}

Table* Workspace::find(std::string_view alias) {
  auto it = impl_->find(alias);
  return it == impl_->tables.end() ? nullptr : it->get();
}

Table& Workspace::get(std::string_view alias) {
  Table* t = find(alias);
  if (!t) throw rt::Failure("Alias " + std::string(alias) + ": no table is open under it");
  return *t;
}

void Workspace::select(std::string_view alias) {
  auto it = impl_->find(alias);
  if (it == impl_->tables.end())
    throw rt::Failure("Select " + std::string(alias) + ": no table is open under it");
  impl_->current = it->get();
}

Table* Workspace::current() { return impl_->current; }

void Workspace::close(std::string_view alias) {
  auto it = impl_->find(alias);
  if (it == impl_->tables.end()) return;
  // The table is taken out of the list and current is cleared before close() runs, so a failing
  // close still leaves the workspace without it. An unknown alias is no failure.
  std::unique_ptr<Table> table = std::move(*it);
  impl_->tables.erase(it);
  if (impl_->current == table.get()) impl_->current = nullptr;
  table->close();
}

void Workspace::close_all() {
  // The list is emptied first and every table is closed even after an earlier one fails. Only the
  // first failure's message is thrown, after all of them are closed.
  std::vector<std::unique_ptr<Table>> tables = std::move(impl_->tables);
  impl_->tables.clear();
  impl_->current = nullptr;
  std::string error;
  for (auto& t : tables) {
    try {
      t->close();
    } catch (const std::exception& e) {
      if (error.empty()) error = e.what();
    }
  }
  if (!error.empty()) throw rt::Failure(error);
}

std::vector<std::string> Workspace::aliases() const {
  std::vector<std::string> names;
  for (const auto& t : impl_->tables) names.push_back(t->alias());
  return names;
}

bool Workspace::hide_deleted() const { return impl_->hide_deleted; }
void Workspace::set_hide_deleted(bool hide) { impl_->hide_deleted = hide; }

// There is one workspace for the program, created on the first call.
Workspace& workspace() {
  static Workspace instance;
  return instance;
}

}  // namespace dbf
