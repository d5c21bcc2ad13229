/*
 * Generates a fixed sample data set as dBase tables: a bank directory, payer and recipient
 * organisations, budget codes, purpose templates and a payment-order register. Two seeded
 * generators drive it, one for the banks and one shared by the organisation writers, so the same
 * options give the same rows. BIKs and accounts carry control keys set by with_key. Organisations
 * take a bank from their own town, and order rows name organisations by the same six-digit ids the
 * organisation tables receive.
 */
#include "tools/sample_data.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <vector>

#include "dbf/dbf.h"
#include "rt/date.h"
#include "rt/decimal.h"
#include "tools/sample_layout.h"

namespace sample {

namespace {

// A small deterministic generator: the same numbers on every platform and compiler.
struct Rng {
  std::uint64_t s;
  explicit Rng(std::uint64_t seed) : s(seed) {}
  std::uint32_t next() {
    // Advances the 64-bit state by a multiply-add that wraps modulo 2^64, which unsigned
    // arithmetic defines on every compiler, and returns bits 33 to 63, a value below 2^31.
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(s >> 33);
  }
  // A value in [0, n) by remainder, taken from exactly one draw; n must be positive, since zero
  // would divide by zero.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

// Consumes exactly n draws, so the numbers a caller gets later depend on every n passed; leading
// zeros are kept.
std::string digits(Rng& r, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + r.below(10)));
  return s;
}

// The control key of a Russian bank account: with the weights 7, 1, 3 over the 23 digits
// (three from the BIK, then the 20 of the account), the low digits of the products sum to a
// multiple of ten.
int key_sum(const std::string& prefix3, const std::string& account) {
  static const int w[3] = {7, 1, 3};
  std::string all = prefix3 + account;
  int sum = 0;
  // Only the last digit of each product counts: a 9 in a position of weight 7 gives 63 and adds 3.
  // The weights cycle by position over the whole 23-digit string.
  for (std::size_t i = 0; i < all.size(); ++i) sum += ((all[i] - '0') * w[i % 3]) % 10;
  return sum;
}

// For a made-up BIK 041234567, an account starting 30101 gets prefix 034 and any other account
// gets 567.
std::string prefix_for(const std::string& bik, const std::string& account) {
  // Correspondent accounts of the Bank of Russia's settlement network are keyed with "0" and the
  // BIK's fifth and sixth digits; every other account with the BIK's last three digits.
  if (account.compare(0, 5, "30101") == 0) return std::string("0").append(bik, 4, 2);
  return bik.substr(6, 3);
}

// The key is account digit 8, which is position 11 of the 23-digit string and has weight 3. For k
// from 0 to 9, 3k mod 10 runs through all ten residues, so exactly one digit fits. Digit 8 lies
// outside the first five digits, so the prefix stays the same while trying.
std::string with_key(const std::string& bik, std::string account) {
  for (char k = '0'; k <= '9'; ++k) {
    account[8] = k;
    if (key_sum(prefix_for(bik, account), account) % 10 == 0) return account;
  }
  return account;  // unreachable: one of the ten digits always fits
}

std::string inn10(Rng& r) {
  static const int w[9] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
  std::string s = digits(r, 9);
  if (s[0] == '0') s[0] = '7';
  int sum = 0;
  for (int i = 0; i < 9; ++i) sum += (s[i] - '0') * w[i];
  // A remainder of 10 becomes 0: a weighted sum of 120 leaves 120 % 11 = 10, which gives check
  // digit 0.
  s.push_back(static_cast<char>('0' + sum % 11 % 10));
  return s;
}

struct Town {
  const char* name;
  const char* region;  // two digits of the BIK after "04"
  const char* oktmo;
};

// Org::town holds indices into this array, so reordering it moves organisations to other towns;
// make_banks draws from all entries uniformly.
const Town kTowns[] = {
    {"Москва", "45", "45382000"},          {"Санкт-Петербург", "40", "40909000"},
    {"Новосибирск", "50", "50701000"},     {"Екатеринбург", "65", "65701000"},
    {"Казань", "92", "92701000"},          {"Нижний Новгород", "22", "22701000"},
    {"Челябинск", "75", "75701000"},       {"Самара", "36", "36701000"},
    {"Омск", "52", "52701000"},            {"Ростов-на-Дону", "60", "60701000"},
    {"Уфа", "80", "80701000"},             {"Красноярск", "04", "04701000"},
    {"Пермь", "57", "57701000"},           {"Воронеж", "20", "20701000"},
    {"Волгоград", "18", "18701000"},       {"Краснодар", "03", "03701000"},
    {"Саратов", "63", "63701000"},         {"Тюмень", "71", "71701000"},
    {"Тольятти", "36", "36740000"},        {"Ижевск", "94", "94701000"},
    {"Барнаул", "01", "01701000"},         {"Ульяновск", "73", "73701000"},
    {"Иркутск", "25", "25701000"},         {"Хабаровск", "08", "08701000"},
    {"Ярославль", "78", "78701000"},       {"Владивосток", "05", "05701000"},
    {"Махачкала", "82", "82701000"},       {"Томск", "69", "69701000"},
    {"Оренбург", "53", "53701000"},        {"Кемерово", "32", "32701000"},
    {"Новокузнецк", "32", "32731000"},     {"Рязань", "61", "61701000"},
    {"Астрахань", "12", "12701000"},       {"Набережные Челны", "92", "92730000"},
    {"Пенза", "56", "56701000"},           {"Киров", "33", "33701000"},
    {"Липецк", "42", "42701000"},          {"Чебоксары", "97", "97701000"},
    {"Калининград", "27", "27701000"},     {"Тула", "70", "70701000"},
    {"Курск", "38", "38701000"},           {"Ставрополь", "07", "07701000"},
};

// Each pick from these pools uses one draw whatever the pool's size, so adding entries changes the
// names chosen but not the BIKs drawn afterwards.
const char* kBankRoots[] = {"ВОЛГА",    "УРАЛ",      "СИБИРЬ",    "ЕНИСЕЙ",   "АМУР",     "ОКА",
                            "КАМА",     "ДОН",       "НЕВА",      "БАЙКАЛ",   "АЛТАЙ",    "ТАЙГА",
                            "СЕВЕР",    "ВОСТОК",    "ЗАПАД",     "ЮГ",       "МЕРИДИАН", "ГОРИЗОНТ",
                            "ПАРТНЕР",  "СОДРУЖЕСТВО", "ГАРАНТ",  "ФОРТУНА",  "КРЕДИТ",   "КАПИТАЛ",
                            "РЕЗЕРВ",   "ИНВЕСТ",    "ТРАСТ",     "ЭКСПРЕСС", "СТОЛИЦА",  "ДЕРЖАВА"};
const char* kBankKinds[] = {"БАНК", "КОММЕРЧЕСКИЙ БАНК", "РАСЧЕТНЫЙ БАНК", "ИНВЕСТИЦИОННЫЙ БАНК",
                            "КРЕДИТНЫЙ БАНК"};
const char* kForms[] = {"АО", "ПАО", "ООО"};

struct Bank {
  std::string town, name, account, bik;
};

// Draws count banks with distinct BIKs, nine characters each: 04, the town's region, two random
// digits and a number from 100 to 999.
std::vector<Bank> make_banks(int count) {
  // Has its own fixed seed, so the directory depends only on count and not on the organisation
  // generator.
  Rng r(20261214);
  std::vector<Bank> banks;
  std::set<std::string> biks;
  const int ntowns = static_cast<int>(std::size(kTowns));
  while (static_cast<int>(banks.size()) < count) {
    const Town& t = kTowns[r.below(ntowns)];
    std::string bik = std::string("04") + t.region + digits(r, 2) + std::to_string(100 + r.below(900));
    // A repeated BIK is dropped and drawn again; the loop ends only once count distinct ones
    // exist.
    if (!biks.insert(bik).second) continue;
    Bank b;
    b.town = t.name;
    std::string root = kBankRoots[r.below(static_cast<int>(std::size(kBankRoots)))];
    std::string kind = kBankKinds[r.below(static_cast<int>(std::size(kBankKinds)))];
    std::string form = kForms[r.below(static_cast<int>(std::size(kForms)))];
    // One bank in three is named as a branch in its town; the rest get a number from 1 to 99 after
    // the root.
    if (r.below(3) == 0)
      b.name = "ФИЛИАЛ " + form + " " + kind + " \"" + root + "\" В Г. " + t.name;
    else
      b.name = form + " " + kind + " \"" + root + "-" + std::to_string(1 + r.below(99)) + "\"";
    b.bik = bik;
    // The correspondent account is 30101810, a 0 placeholder for the key, BIK digits 2 to 5, 0000
    // and the BIK's last three digits. For BIK 041234567 that gives 30101810012340000567, and
    // with_key then sets digit 8 to fit prefix 034.
    b.account = with_key(bik, "30101810" + std::string("0") + bik.substr(2, 4) + "0000" + bik.substr(6, 3));
    banks.push_back(b);
  }
  return banks;
}

struct Org {
  const char* short_name;
  const char* full_name;
  int town;  // index into kTowns
};

const Org kPayers[] = {
    {"ООО Ромашка", "Общество с ограниченной ответственностью \"Ромашка\"", 0},
    {"АО Северный завод", "Акционерное общество \"Северный завод\"", 1},
    {"ООО Техснаб", "Общество с ограниченной ответственностью \"Техснаб\"", 4},
    {"ООО Альфа-Сервис", "Общество с ограниченной ответственностью \"Альфа-Сервис\"", 2},
};
const Org kRecipients[] = {
    {"УФК по г. Москве", "УФК по г. Москве (ИФНС России № 5 по г. Москве)", 0},
    {"ООО Энергосбыт", "Общество с ограниченной ответственностью \"Энергосбыт\"", 0},
    {"ПАО Ростелеком", "Публичное акционерное общество \"Ростелеком\"", 1},
    {"ООО Канцмир", "Общество с ограниченной ответственностью \"Канцмир\"", 3},
    {"АО Транслогистик", "Акционерное общество \"Транслогистик\"", 5},
};

// Creates one organisation table and appends a record for each of the first n entries of orgs,
// with ids from 000001 in array order. Each record gets a fresh INN and an account keyed against
// its bank. All draws come from the shared r, so the order of the calls in write_data fixes the
// output.
void write_orgs(dbf::Workspace& ws, const std::string& path, const char* alias, const Org* orgs,
                int n, const std::vector<Bank>& banks, Rng& r) {
  dbf::create_table(path, layout::parties(), dbf::kLanguageDriver1251);
  dbf::Table& t = ws.open(path, alias, dbf::Access::ReadWrite);
  std::vector<dbf::Record> records;
  for (int i = 0; i < n; ++i) {
    const Org& o = orgs[i];
    const Town& town = kTowns[o.town];
    // A bank of the organisation's own town.
    const Bank* bank = &banks[0];
    // Scans the whole directory from a random start, wrapping round, and takes the first bank in
    // the organisation's town. If there is none it keeps banks[0], which write_data ensures
    // exists.
    for (int k = 0, start = r.below(static_cast<int>(banks.size())); k < static_cast<int>(banks.size()); ++k) {
      const Bank& b = banks[(start + k) % banks.size()];
      if (b.town == town.name) {
        bank = &b;
        break;
      }
    }
    char id[12];
    std::snprintf(id, sizeof id, "%06d", i + 1);
    std::string inn = inn10(r);
    dbf::Record rec = t.blank_record();
    // KPP is the INN's first four digits plus 01001, nine characters in all. The account is
    // 40702810, a key placeholder and 11 random digits; it does not start with 30101, so it is
    // keyed with the bank BIK's last three digits.
    rec.set("ID_ORG", std::string(id))
        .set("NAME_S", std::string(o.short_name))
        .set("NAME_F", std::string(o.full_name))
        .set("INN_", inn)
        .set("KPP_", inn.substr(0, 4) + "01001")
        .set("OKTMO_", std::string(town.oktmo))
        .set("SCH_ORG", with_key(bank->bik, "40702810" + std::string("0") + digits(r, 11)))
        .set("BANK_", bank->name + " г. " + bank->town)
        .set("BIK_BANK", bank->bik)
        .set("SCH_BANK", bank->account);
    records.push_back(rec);
  }
  t.append(records);
}

}  // namespace

// The length checks come first, so prefix_for's substr and compare never see a string that is too
// short.
bool account_key_valid(const std::string& bik, const std::string& account) {
  if (bik.size() != 9 || account.size() != 20) return false;
  return key_sum(prefix_for(bik, account), account) % 10 == 0;
}

bool inn10_valid(const std::string& inn) {
  static const int w[9] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
  if (inn.size() != 10) return false;
  int sum = 0;
  for (int i = 0; i < 9; ++i) sum += (inn[i] - '0') * w[i];
  return inn[9] - '0' == sum % 11 % 10;
}

// The bank count is checked before any table is created, so a refused count leaves the folder
// untouched.
void write_data(const std::string& folder, const Options& options) {
  // Each organisation takes its bank from the directory.
  if (options.banks < 1) throw std::invalid_argument("the bank directory needs at least one bank");
  std::string dir = folder;
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir.push_back('/');
  dbf::Workspace ws;
  Rng r(7);

  // The bank directory.
  std::vector<Bank> banks = make_banks(options.banks);
  dbf::create_table(dir + "banks", layout::banks(), dbf::kLanguageDriver1251);
  {
    dbf::Table& t = ws.open(dir + "banks", "BANKS", dbf::Access::ReadWrite);
    std::vector<dbf::Record> records;
    for (const Bank& b : banks)
      records.push_back(t.blank_record().set("GOR_", b.town).set("NAI_", b.name).set("SCH_", b.account).set("BIC_", b.bik));
    t.append(records);
  }

  // Payers are written before recipients; both draw from r in turn, so swapping the calls would
  // change the INNs, accounts and banks of both tables.
  write_orgs(ws, dir + "payer", "PAYER", kPayers, static_cast<int>(std::size(kPayers)), banks, r);
  write_orgs(ws, dir + "recip", "RECIP", kRecipients, static_cast<int>(std::size(kRecipients)), banks, r);

  // Budget classification codes; record 1 stands for "no budget code".
  dbf::create_table(dir + "kbk", layout::budget_codes(), dbf::kLanguageDriver1251);
  {
    dbf::Table& t = ws.open(dir + "kbk", "KBK", dbf::Access::ReadWrite);
    const char* rows[][2] = {
        {"Без кода бюджетной классификации", ""},
        {"Единый налоговый платеж", "18201061201010000510"},
        {"НДФЛ с доходов, источником которых является налоговый агент", "18210102010011000110"},
        {"НДС на товары, работы, услуги, реализуемые на территории РФ", "18210301000011000110"},
        {"Налог на прибыль в федеральный бюджет", "18210101011011000110"},
        {"Налог на прибыль в бюджеты субъектов РФ", "18210101012021000110"},
        {"Налог на имущество организаций", "18210602010021000110"},
        {"Взносы на страхование от несчастных случаев на производстве", "79711602000061000160"},
    };
    std::vector<dbf::Record> records;
    for (auto& row : rows) records.push_back(t.blank_record().set("NAME_", row[0]).set("KBK_", row[1]));
    t.append(records);
  }

  // Payment-purpose templates; record 1 is the empty template.
  dbf::create_table(dir + "shn", layout::purposes(), dbf::kLanguageDriver1251);
  {
    dbf::Table& t = ws.open(dir + "shn", "SHN", dbf::Access::ReadWrite);
    struct Row { const char* name; const char* text; std::int64_t nds_tenths; };
    const Row rows[] = {
        {"Без шаблона", "", 0},
        {"Оплата по счету с НДС 20%", "Оплата по счету № ___ от __.__.____ за товары. В том числе НДС", 200},
        {"Оплата по договору без НДС", "Оплата по договору № ___ от __.__.____. НДС не облагается", 0},
        {"Услуги связи с НДС 20%", "Оплата услуг связи за ________ ____ г. в том числе НДС", 200},
        {"Единый налоговый платеж", "Единый налоговый платеж", 0},
    };
    std::vector<dbf::Record> records;
    // The second argument 1 matches the single decimal place that layout::purposes gives NDS_.
    for (const Row& row : rows)
      records.push_back(
          t.blank_record().set("NAME_", row.name).set("NZN_1", row.text).set("NDS_", rt::Decimal(row.nds_tenths, 1)));
    t.append(records);
  }

  // The order register.
  dbf::create_table(dir + "regpay", layout::orders(), dbf::kLanguageDriver1251);
  {
    dbf::Table& t = ws.open(dir + "regpay", "PLT", dbf::Access::ReadWrite);
    struct Row {
      int payer, recip;
      const char* number;
      int day, month;
      std::int64_t kopecks;
      const char* kbk;
      const char* purpose;
    };
    const Row rows[] = {
        {1, 1, "1", 12, 1, 1523400, "18201061201010000510", "Единый налоговый платеж"},
        {1, 2, "2", 15, 1, 4816050, "", "Оплата по счету № 117 от 10.01.2026 за электроэнергию.\r\nВ том числе НДС 20% - 8026-75"},
        {2, 3, "10", 3, 2, 359900, "", "Оплата услуг связи за январь 2026 г. в том числе НДС 20% - 599-83"},
        {1, 4, "9", 20, 2, 1275030, "", "Оплата по счету № 45 от 18.02.2026 за канцелярские товары. НДС не облагается"},
        {3, 5, "11", 2, 3, 100000000, "", "Оплата по договору № 7/26 от 01.03.2026 за перевозку грузов. В том числе НДС 20% - 166666-67"},
        {4, 1, "3", 10, 3, 2100000, "18210102010011000110", "НДФЛ за февраль 2026 г."},
    };
    std::vector<dbf::Record> records;
    int n = 0;
    // i and n advance together, so exactly options.orders records are written, and zero or a
    // negative count writes none. Past the six rows the data repeat: i = 6 reuses the first row
    // and is numbered 7.
    for (int i = 0; n < options.orders; ++i, ++n) {
      const Row& row = rows[i % std::size(rows)];
      const Org& payer = kPayers[row.payer - 1];
      const Org& recip = kRecipients[row.recip - 1];
      // Rows give organisations by 1-based position, formatted like the ID_ORG values write_orgs
      // assigned, so payer 2 refers to 000002, the second payer.
      char payer_id[8], recip_id[8];
      std::snprintf(payer_id, sizeof payer_id, "%06d", row.payer);
      std::snprintf(recip_id, sizeof recip_id, "%06d", row.recip);
      dbf::Record rec = t.blank_record();
      // A row with a budget code is filled as a tax payment: status 01, priority 3, the payer
      // town's OKTMO, basis ТП, a period and zero document fields. Any other row gets priority 5
      // and blank tax fields, with N_PER set to ".  .". Amounts are in kopecks, so 1523400 is
      // 15234.00.
      rec.set("ID_PAYER", payer_id)
          .set("ID_RECIP", recip_id)
          .set("PAYER_", payer.short_name)
          .set("RECIP_", recip.short_name)
          .set("N_POR", i < static_cast<int>(std::size(rows)) ? std::string(row.number) : std::to_string(i + 1))
          .set("D_POR", rt::Date::from_ymd(2026, row.month, row.day))
          .set("V_POR", "электронно")
          .set("S_POR", rt::Decimal::kopecks(row.kopecks))
          .set("ST_N", *row.kbk ? "01" : "")
          .set("VID_OP", "01")
          .set("OCH_PL", *row.kbk ? "3" : "5")
          .set("KBK_", row.kbk)
          .set("OKTMO_", *row.kbk ? kTowns[payer.town].oktmo : "")
          .set("OSN_PL", *row.kbk ? "ТП" : "")
          .set("N_PER", *row.kbk ? "МС.02.2026" : ".  .")
          .set("D_DOK", *row.kbk ? "0" : "")
          .set("N_DOK", *row.kbk ? "0" : "")
          .set("NAZNACH_", row.purpose);
      records.push_back(rec);
    }
    t.append(records);
  }
  // Closes the tables opened through ws before returning.
  ws.close_all();
}

}  // namespace sample
