// The order, payer and recipient tables the template fuzz targets read: written once, in memory
// (fuzz/os_memory.cpp), in the sample data's layout, and opened in the program's workspace under
// PLT, PAYER and RECIP, each on a record whose texts hold the characters templates treat specially.
#pragma once
#include "dbf/dbf.h"
#include "rt/sysbox.h"
#include "tools/sample_layout.h"

namespace fuzz {

inline void open_tables() {
  static bool done = false;
  if (done) return;
  done = true;
  dbf::create_table("/mem/tmp/regpay", sample::layout::orders());
  dbf::create_table("/mem/tmp/payer", sample::layout::parties());
  dbf::create_table("/mem/tmp/recip", sample::layout::parties());
  dbf::Workspace& ws = dbf::workspace();
  dbf::Table& plt = ws.open("/mem/tmp/regpay", "PLT", dbf::Access::ReadWrite);
  plt.append(plt.blank_record()
                 .set("N_POR", "#12^")
                 .set("D_POR", rt::Date::from_ymd(2026, 2, 14))
                 .set("S_POR", rt::Decimal::kopecks(1234567))
                 .set("KOD_", "KBK NOMER [DATA]")
                 .set("N_PER", ".  .")
                 .set("NAZNACH_", "Оплата {по} счету \\ 5\r\nв т.ч. НДС #ALLTRIM(PLT->N_POR)^"));
  for (const char* alias : {"PAYER", "RECIP"}) {
    dbf::Table& t = ws.open(std::string("/mem/tmp/") + (alias[0] == 'P' ? "payer" : "recip"), alias,
                            dbf::Access::ReadWrite);
    t.append(t.blank_record()
                 .set("ID_ORG", "000001")
                 .set("NAME_F", "ООО \"Ромашка\" {TABLEA} [NPP] #UPPER(\"x\")^")
                 .set("BANK_", "ПАО Банк \\par"));
  }
  ws.select("PLT");
}

// Questions of the template check answered from the input; stop boxes only dismissed.
inline void answer_boxes_with(bool yes) {
  rt::set_sysbox_handler([yes](rt::SysBox kind, const std::string&, const std::string&) {
    return kind == rt::SysBox::Stop ? true : yes;
  });
}

}  // namespace fuzz
