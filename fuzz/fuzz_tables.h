// The order, payer and recipient tables the template fuzz targets read: written once, in memory
// (fuzz/os_memory.cpp), and opened in the program's workspace under PLT, PAYER and RECIP, each on a
// record whose texts hold the characters templates treat specially.
#pragma once
#include "dbf/dbf.h"
#include "rt/sysbox.h"

namespace fuzz {

inline void open_tables() {
  static bool done = false;
  if (done) return;
  done = true;
  using dbf::FieldType;
  dbf::create_table("/mem/tmp/regpay", {{"N_POR", FieldType::Character, 6},  {"D_POR", FieldType::Date, 8},
                                        {"V_POR", FieldType::Character, 12}, {"ST_N", FieldType::Character, 2},
                                        {"S_POR", FieldType::Numeric, 15, 2},  {"VID_OP", FieldType::Character, 2},
                                        {"NAZ_PL", FieldType::Character, 2}, {"KOD_", FieldType::Character, 25},
                                        {"SR_PL", FieldType::Date, 8},       {"OCH_PL", FieldType::Character, 1},
                                        {"KBK_", FieldType::Character, 20},  {"OKTMO_", FieldType::Character, 11},
                                        {"OSN_PL", FieldType::Character, 2}, {"N_PER", FieldType::Character, 10},
                                        {"N_DOK", FieldType::Character, 15}, {"D_DOK", FieldType::Character, 10},
                                        {"T_PL", FieldType::Character, 2},   {"NAZNACH_", FieldType::Character, 210}});
  const std::vector<dbf::FieldSpec> org = {
      {"ID_ORG", FieldType::Character, 6},   {"NAME_S", FieldType::Character, 40},
      {"NAME_F", FieldType::Character, 160}, {"INN_", FieldType::Character, 12},
      {"KPP_", FieldType::Character, 9},     {"OKTMO_", FieldType::Character, 11},
      {"SCH_ORG", FieldType::Character, 20}, {"BANK_", FieldType::Character, 100},
      {"BIK_BANK", FieldType::Character, 9}, {"SCH_BANK", FieldType::Character, 20}};
  dbf::create_table("/mem/tmp/payer", org);
  dbf::create_table("/mem/tmp/recip", org);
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
