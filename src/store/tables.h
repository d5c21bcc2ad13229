// The program's tables as the code addresses them: the alias each is opened under, its field
// names, and the record types of an order and of a party with one table of rows each (a field,
// its kind, the member it fills), from which the record is read and written and the fields the
// program reads are listed. A field's name is written here once; the windows, the save and the
// documents use these names.
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <variant>

#include "dbf/dbf.h"
#include "rt/date.h"
#include "rt/decimal.h"
#include "rt/text.h"

namespace store {

// The aliases of the open data's tables (opened by OPENDATA).
inline constexpr char kOrders[] = "PLT";       // regpay: the register of payment orders
inline constexpr char kPayers[] = "PAYER";     // the payers' book
inline constexpr char kRecipients[] = "RECIP"; // the recipients' book
inline constexpr char kBudgetCodes[] = "KBK";  // the budget codes' book
inline constexpr char kPurposes[] = "SHN";     // the purpose templates' book

// The fields of the order table, in the table's order.
namespace plt {
inline constexpr char ID_PAYER[] = "ID_PAYER";  // the payer's ID_ORG
inline constexpr char ID_RECIP[] = "ID_RECIP";  // the recipient's ID_ORG
inline constexpr char PAYER_[] = "PAYER_";      // the payer's short name, for the register
inline constexpr char RECIP_[] = "RECIP_";      // the recipient's short name, for the register
inline constexpr char N_POR[] = "N_POR";        // number
inline constexpr char D_POR[] = "D_POR";        // date
inline constexpr char V_POR[] = "V_POR";        // kind of payment
inline constexpr char S_POR[] = "S_POR";        // sum
inline constexpr char ST_N[] = "ST_N";          // payer's status
inline constexpr char VID_OP[] = "VID_OP";      // kind of operation
inline constexpr char NAZ_PL[] = "NAZ_PL";      // purpose of payment code
inline constexpr char KOD_[] = "KOD_";          // code
inline constexpr char SR_PL[] = "SR_PL";        // term of payment
inline constexpr char OCH_PL[] = "OCH_PL";      // priority
inline constexpr char REZ_POL[] = "REZ_POL";    // reserved field
inline constexpr char KBK_[] = "KBK_";          // budget code
inline constexpr char OKTMO_[] = "OKTMO_";      // OKTMO
inline constexpr char OSN_PL[] = "OSN_PL";      // basis of payment
inline constexpr char N_PER[] = "N_PER";        // tax period
inline constexpr char N_DOK[] = "N_DOK";        // number of the basis document
inline constexpr char D_DOK[] = "D_DOK";        // date of the basis document
inline constexpr char T_PL[] = "T_PL";          // type of payment
inline constexpr char NAZNACH_[] = "NAZNACH_";  // purpose
}  // namespace plt

// The fields of the payers' and the recipients' tables, which are alike.
namespace org {
inline constexpr char ID_ORG[] = "ID_ORG";      // identifier, "000001".."099999"
inline constexpr char NAME_S[] = "NAME_S";      // short name
inline constexpr char NAME_F[] = "NAME_F";      // full name
inline constexpr char INN_[] = "INN_";
inline constexpr char KPP_[] = "KPP_";
inline constexpr char OKTMO_[] = "OKTMO_";
inline constexpr char SCH_ORG[] = "SCH_ORG";    // the organisation's account
inline constexpr char BANK_[] = "BANK_";        // the bank's name
inline constexpr char BIK_BANK[] = "BIK_BANK";
inline constexpr char SCH_BANK[] = "SCH_BANK";  // the bank's account
}  // namespace org

// The fields of the budget codes' book.
namespace kbk {
inline constexpr char NAME_[] = "NAME_";  // what the code is for
inline constexpr char KBK_[] = "KBK_";    // the code, as the order window's list offers it
}  // namespace kbk

// The fields of the purpose templates' book.
namespace shn {
inline constexpr char NAME_[] = "NAME_";  // the template's name
inline constexpr char NZN_1[] = "NZN_1";  // the purpose text
inline constexpr char NDS_[] = "NDS_";    // the VAT rate in per cent; 0: without VAT
}  // namespace shn

// One payment order. Texts are as the table holds them (padded to their fields' widths when
// loaded); a caller trims what it shows. Each member has its row in kOrderFields below, which
// loads and stores it.
struct Order {
  std::string id_payer, id_recip;
  std::string payer_name, recip_name;  // PAYER_, RECIP_
  std::string number;                  // N_POR
  rt::Date date;                       // D_POR
  std::string kind;                    // V_POR
  rt::Decimal sum;                     // S_POR
  std::string status;                  // ST_N
  std::string vid_op, naz_pl, kod;     // VID_OP, NAZ_PL, KOD_
  rt::Date term;                       // SR_PL
  std::string och_pl, rez_pol;         // OCH_PL, REZ_POL
  std::string kbk, oktmo, basis;       // KBK_, OKTMO_, OSN_PL
  std::string period;                  // N_PER
  std::string n_dok, d_dok, t_pl;      // N_DOK, D_DOK, T_PL
  std::string purpose;                 // NAZNACH_

  // The current record of the order table (empty values at its end).
  static Order load(const dbf::Table& plt);
  // Every field into the image, in the table's order; a value that does not fit is refused by
  // the image (see dbf::Record).
  void store(dbf::Record& record) const;
};

// What an order shows of its payer or recipient: the seven fields of an organisation that the
// order window's labels and the printed order name. Texts as the table holds them.
struct Party {
  std::string name_f;    // NAME_F
  std::string bank;      // BANK_
  std::string sch_org;   // SCH_ORG
  std::string bik_bank;  // BIK_BANK
  std::string sch_bank;  // SCH_BANK
  std::string inn;       // INN_
  std::string kpp;       // KPP_

  // The current record of the payers' or the recipients' table (empty values at its end).
  static Party load(const dbf::Table& t);
};

// One field of a table as a record kind holds it: the field's name, its kind and the member of
// the record it fills. The kind follows from the member: a text is a character field, a date a
// date field, a sum a numeric one. A field the program reads that the record does not hold names
// its kind and no member.
template <class Record>
struct FieldRow {
  using Member = std::variant<std::monostate, std::string Record::*, rt::Date Record::*,
                              rt::Decimal Record::*>;
  const char* name;
  dbf::FieldType type;
  Member member;

  constexpr FieldRow(const char* field, std::string Record::*m)
      : name(field), type(dbf::FieldType::Character), member(m) {}
  constexpr FieldRow(const char* field, rt::Date Record::*m)
      : name(field), type(dbf::FieldType::Date), member(m) {}
  constexpr FieldRow(const char* field, rt::Decimal Record::*m)
      : name(field), type(dbf::FieldType::Numeric), member(m) {}
  constexpr FieldRow(const char* field, dbf::FieldType kind) : name(field), type(kind), member() {}
};

// The order table, in its order: Order::load reads these fields, Order::store writes them all,
// OPENDATA checks a base's order table for them (reads::kOrders). The order window fills every
// member through its boxes or from the parties (orders/pltsave.cpp checks so while compiling).
inline constexpr FieldRow<Order> kOrderFields[] = {
    {plt::ID_PAYER, &Order::id_payer}, {plt::ID_RECIP, &Order::id_recip},
    {plt::PAYER_, &Order::payer_name}, {plt::RECIP_, &Order::recip_name},
    {plt::N_POR, &Order::number},      {plt::D_POR, &Order::date},
    {plt::V_POR, &Order::kind},        {plt::S_POR, &Order::sum},
    {plt::ST_N, &Order::status},       {plt::VID_OP, &Order::vid_op},
    {plt::NAZ_PL, &Order::naz_pl},     {plt::KOD_, &Order::kod},
    {plt::SR_PL, &Order::term},        {plt::OCH_PL, &Order::och_pl},
    {plt::REZ_POL, &Order::rez_pol},   {plt::KBK_, &Order::kbk},
    {plt::OKTMO_, &Order::oktmo},      {plt::OSN_PL, &Order::basis},
    {plt::N_PER, &Order::period},      {plt::N_DOK, &Order::n_dok},
    {plt::D_DOK, &Order::d_dok},       {plt::T_PL, &Order::t_pl},
    {plt::NAZNACH_, &Order::purpose}};

// The payers' and the recipients' tables, in their order: Party::load reads the fields it holds,
// OPENDATA checks both tables for all of them (reads::kParties). The identifier and the short
// name go into an order when it is saved, the OKTMO when a budget code is chosen.
inline constexpr FieldRow<Party> kPartyFields[] = {
    {org::ID_ORG, dbf::FieldType::Character},  {org::NAME_S, dbf::FieldType::Character},
    {org::NAME_F, &Party::name_f},             {org::INN_, &Party::inn},
    {org::KPP_, &Party::kpp},                  {org::OKTMO_, dbf::FieldType::Character},
    {org::SCH_ORG, &Party::sch_org},           {org::BANK_, &Party::bank},
    {org::BIK_BANK, &Party::bik_bank},         {org::SCH_BANK, &Party::sch_bank}};

// What the program reads of a table: each field by name, with its kind. A table of a base that
// lacks one of them, or holds it as another kind, cannot be opened (OPENDATA); the widths are the
// files' own and are checked where a record is stored.
struct FieldRead {
  const char* name;
  dbf::FieldType type;
};

// The fields a record kind's table rows name, as the program reads them.
template <class Record, std::size_t N>
consteval std::array<FieldRead, N> reads_of(const FieldRow<Record> (&rows)[N]) {
  std::array<FieldRead, N> fields{};
  for (std::size_t i = 0; i < N; ++i) fields[i] = {rows[i].name, rows[i].type};
  return fields;
}

namespace reads {
inline constexpr dbf::FieldType C = dbf::FieldType::Character, N = dbf::FieldType::Numeric;
inline constexpr std::array kOrders = reads_of(kOrderFields);
inline constexpr std::array kParties = reads_of(kPartyFields);
inline constexpr FieldRead kBudgetCodes[] = {{kbk::NAME_, C}, {kbk::KBK_, C}};
inline constexpr FieldRead kPurposes[] = {{shn::NAME_, C}, {shn::NZN_1, C}, {shn::NDS_, N}};
}  // namespace reads

// The working tables of a base, in the order they are opened: the file (without ".dbf"), the
// alias and the fields the program reads.
struct WorkingTable {
  const char* file;
  const char* alias;
  std::span<const FieldRead> fields;
};
inline constexpr WorkingTable kWorkingTables[] = {{"regpay", kOrders, reads::kOrders},
                                                  {"payer", kPayers, reads::kParties},
                                                  {"recip", kRecipients, reads::kParties},
                                                  {"kbk", kBudgetCodes, reads::kBudgetCodes},
                                                  {"shn", kPurposes, reads::kPurposes}};

// Makes current the first visible record of a party table whose ID_ORG equals `id` (compared
// without trailing blanks); the end when none does. Inline: the fuzz targets build the documents'
// code with no more of this folder than cyrillic.cpp (fuzz/run_fuzz.sh).
inline void find_party(dbf::Table& t, const std::string& id) {
  t.locate([&id](dbf::Table& r) { return rt::equal(r.get_text(org::ID_ORG), id); });
}

}  // namespace store
