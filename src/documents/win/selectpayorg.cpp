// The register of one organisation's orders, from the payer and recipient books.
#include "dbf/dbf.h"
#include "documents/docfile.h"
#include "documents/documents.h"
#include "documents/win/documents_win.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "store/tables.h"
#include "common/globals.h"

void SELECTPAYORG(const std::string& cAlias) {
  rt::Proc proc("SELECTPAYORG");
  dbf::Table& org = dbf::workspace().get(cAlias);
  // An empty book: there is no organisation to make a register of.
  if (org.eof()) return;
  const std::string file =
      PATHDOC + documents::document_file_name(rt::alltrim(org.get_text(store::org::NAME_S)), ".rtf");
  const auto period = SETPERIODDATE();
  if (!period) return;
  documents::deliver(file, [&](documents::TextSink& out) {
    documents::organisation_register(cAlias, period->first, period->second, out);
  });
}
