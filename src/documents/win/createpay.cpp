// The payment order of the register's highlighted row, filled from "BlankPay.rtf".
#include "dbf/dbf.h"
#include "documents/docfile.h"
#include "documents/documents.h"
#include "documents/template.h"
#include "documents/win/documents_win.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "common/globals.h"
#include "store/tables.h"
#include "ui/msgmy.h"

void CREATEPAY() {
  rt::Proc proc("CREATEPAY");
  const std::string blank = PATHAPP + "\\BlankPay.rtf";
  std::string text = documents::read_file_text(blank);
  // A trailing Ctrl+Z end-of-file byte is dropped before the check for an empty blank.
  if (!text.empty() && text.back() == '\x1A') text.pop_back();
  // A blank holding nothing but spaces, tabs and line ends counts as missing.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    MSGMY(CNAMEAPP, "Осутствует бланк документа " + blank, std::nullopt, 1);
    return;
  }
  const std::string checked = CREATEBLANK(text);
  // An empty checked text means no document is made.
  if (checked.empty()) return;
  const std::string doc = documents::pay_document(checked);
  // The file is named after the trimmed order number of the current PLT record.
  const std::string number = rt::alltrim(dbf::workspace().get(store::kOrders).get_text(store::plt::N_POR));
  documents::deliver(PATHDOC + documents::document_file_name("Pay-" + number, ".rtf"), doc);
}
