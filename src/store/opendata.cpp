#include "store/opendata.h"

#include "dbf/dbf.h"
#include "rt/failure.h"
#include "store/tables.h"

namespace {

std::vector<std::string>& postponed() {
  static std::vector<std::string> files;
  return files;
}

const struct {
  const char* file;
  const char* alias;
} kTables[] = {{"regpay", store::kOrders},
               {"payer", store::kPayers},
               {"recip", store::kRecipients},
               {"kbk", store::kBudgetCodes},
               {"shn", store::kPurposes}};

}  // namespace

void OPENDATA(const std::string& cPath) {
  rt::Proc proc("OPENDATA");
  dbf::Workspace& ws = dbf::workspace();
  for (const auto& t : kTables) {
    dbf::Table& table = ws.open(cPath + t.file, t.alias, dbf::Access::ReadWrite);
    // Without room for the packed copy the table stays as it is: its deleted records stay hidden
    // and leave the file at the next opening of the base.
    try {
      table.pack();
    } catch (const rt::Failure& f) {
      if (f.cause() != rt::Failure::Cause::NoSpace) throw;
      postponed().push_back(std::string(t.file) + ".dbf");
    }
  }
  ws.select(store::kOrders);
}

std::vector<std::string> take_postponed_packs() {
  std::vector<std::string> files = std::move(postponed());
  postponed().clear();
  return files;
}

std::optional<TableFault> unopenable_table(const std::string& cPath) {
  dbf::Workspace probe;
  for (const auto& t : kTables) {
    try {
      probe.open(cPath + t.file, t.alias, dbf::Access::ReadOnly);
    } catch (const rt::Failure& e) {
      return TableFault{std::string(t.file) + ".dbf", e.what()};
    }
  }
  return std::nullopt;
}

void RDDSYS() {}
