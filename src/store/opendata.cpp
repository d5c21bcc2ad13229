#include "store/opendata.h"

#include "dbf/dbf.h"
#include "rt/failure.h"

void OPENDATA(const std::string& cPath) {
  rt::Proc proc("OPENDATA");
  static const struct {
    const char* file;
    const char* alias;
  } kTables[] = {{"regpay", "PLT"}, {"payer", "PAYER"}, {"recip", "RECIP"}, {"kbk", "KBK"},
                 {"shn", "SHN"}};
  dbf::Workspace& ws = dbf::workspace();
  for (const auto& t : kTables) ws.open(cPath + t.file, t.alias, dbf::Access::ReadWrite).pack();
  ws.select("PLT");
}

void RDDSYS() {}
