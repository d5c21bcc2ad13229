// The payment-order window "WinPlt": a new order, the highlighted order opened for editing, or a
// copy of it, laid over the drawn blank "PLT".
#include <algorithm>

#include "dbf/dbf.h"
#include "kit/combo.h"
#include "kit/datebox.h"
#include "kit/datepicker.h"
#include "kit/editbox.h"
#include "kit/flatbutton.h"
#include "kit/kit.h"
#include "kit/maskedit.h"
#include "kit/numedit.h"
#include "kit/image.h"
#include "kit/textbox.h"
#include "orders/orders.h"
#include "orders/pltwin.h"
#include "refbooks/refbooks.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "common/globals.h"

namespace orders {

std::vector<std::string>& AKBK() {
  static std::vector<std::string> list;
  return list;
}

int plt_field_width(std::string_view field, int fallback) {
  dbf::Table& plt = dbf::workspace().get("PLT");
  int i = plt.field_index(field);
  if (i < 0) return fallback;
  const dbf::Field& f = plt.fields()[static_cast<std::size_t>(i)];
  return f.type == dbf::FieldType::Character ? std::min(f.width, fallback) : fallback;
}

}  // namespace orders

namespace {

using orders::AKBK;
using orders::plt_field_width;

// The first item (from 1) equal to `value` with the comparison that ignores trailing blanks;
// 0 when none is.
int item_equal(const std::vector<std::string>& items, std::string_view value) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (rt::equal(items[i], value)) return static_cast<int>(i) + 1;
  return 0;
}

// Makes current the first record of `alias` whose ID_ORG equals `id`; the end when none does.
void find_party(const char* alias, const std::string& id) {
  dbf::Table& t = dbf::workspace().get(alias);
  t.locate([&](dbf::Table& r) { return rt::equal(r.get_text("ID_ORG"), id); });
}

// The values the window opens with.
struct Opening {
  std::string caption;
  std::string number;
  rt::Date date;  // empty: today
  int kind = 1, kbk = 1, basis = 1;
  std::string status = "01";
  rt::Decimal sum;
  // The party labels: NAME_F, BANK_, SCH_ORG, BIK_BANK, SCH_BANK, INN_, KPP_.
  std::string payer[7], recip[7];
  std::string vid_op, naz_pl, kod, och_pl, rez_pol, oktmo, n_per, n_dok, d_dok, t_pl, purpose;
  rt::Date term;
};

const char* const kPartyFields[7] = {"NAME_F", "BANK_", "SCH_ORG", "BIK_BANK",
                                     "SCH_BANK", "INN_", "KPP_"};

Opening opening(int nMode) {
  Opening o;
  auto& ws = dbf::workspace();
  if (nMode == 0) {
    o.caption = "  Создание нового поручение";
    ws.get("PAYER").go_top();
    ws.get("RECIP").go_top();
    return o;
  }
  o.caption = "  Редактирование поручения";
  dbf::Table& plt = ws.get("PLT");
  auto text = [&](const char* f) { return rt::rtrim(plt.get_text(f)); };
  find_party("PAYER", plt.get_text("ID_PAYER"));
  find_party("RECIP", plt.get_text("ID_RECIP"));
  o.kind = item_equal(AVIDPL, rt::alltrim(plt.get_text("V_POR")));
  // The stored code as it is first (a code with a leading blank is found), then trimmed.
  const std::string kbk = plt.get_text("KBK_");
  o.kbk = item_equal(AKBK(), kbk);
  if (o.kbk == 0) o.kbk = item_equal(AKBK(), rt::alltrim(kbk));
  o.basis = item_equal(AKODOP, plt.get_text("OSN_PL"));
  if (nMode == 1) {
    o.number = text("N_POR");
    o.date = plt.get_date("D_POR");
    o.sum = plt.get_number("S_POR");
  }
  o.status = plt.get_text("ST_N");
  // Without the padding blanks, which would make the labels' word wrap break a name early.
  for (int i = 0; i < 7; ++i) {
    o.payer[i] = rt::rtrim(ws.get("PAYER").get_text(kPartyFields[i]));
    o.recip[i] = rt::rtrim(ws.get("RECIP").get_text(kPartyFields[i]));
  }
  o.vid_op = text("VID_OP");
  o.naz_pl = text("NAZ_PL");
  o.kod = text("KOD_");
  o.term = plt.get_date("SR_PL");
  o.och_pl = text("OCH_PL");
  o.rez_pol = text("REZ_POL");
  o.oktmo = text("OKTMO_");
  o.n_per = text("N_PER");
  o.n_dok = text("N_DOK");
  o.d_dok = text("D_DOK");
  o.t_pl = text("T_PL");
  o.purpose = text("NAZNACH_");
  return o;
}

// The OKTMO copy: the payer's code when the chosen budget code is not blank, else nothing.
void kbk_chosen() {
  kit::Window& w = kit::window("WinPlt");
  const std::string shown = w.get<kit::Combo>("cboKBK").text();
  auto& box = w.get<kit::MaskEdit>("txtOKTMO");
  if (rt::alltrim(shown).empty())
    box.set_text("");
  else
    box.set_text(rt::rtrim(dbf::workspace().get("PAYER").get_text("OKTMO_")));
}

void build(int nMode, const Opening& o) {
  kit::WindowSpec def;
  def.name = "WinPlt";
  def.caption = o.caption;
  def.width = 765;
  def.height = 560;
  def.kind = kit::WindowKind::Modal;
  def.system_menu = false;  // no close box: "Отмена" or a save close it
  def.background = ACLR[0];
  def.font = kit::Font{"Arial", 9};
  kit::Window& w = kit::define_window(def);

  const kit::Font arial12{"Arial", 12}, arial8{"Arial", 8};
  const kit::Color button_back = ACLR[1], dark_red{128, 0, 0};
  auto label = [&](const char* name, int x, int y, int width, int height, const std::string& text) {
    w.add<kit::Label>(kit::LabelSpec{.name = name, .x = x, .y = y, .width = width,
                                     .height = height, .text = text, .transparent = true,
                                     .wrap = true});
  };
  auto text_box = [&](const char* name, int x, int y, int width, int height, const char* field,
                      const std::string& text, bool border, kit::Font font = {}) {
    w.add<kit::TextBox>(kit::TextBoxSpec{.name = name, .x = x, .y = y, .width = width,
                                         .height = height, .text = text,
                                         .limit = plt_field_width(field, 255), .font = font,
                                         .border = border});
  };
  auto choose = [&](const char* name, int x, int y, std::function<void()> action) {
    w.add<kit::FlatButton>(kit::FlatButtonSpec{.name = name, .x = x, .y = y, .width = 80,
                                               .height = 17, .caption = "Выбрать",
                                               .back = button_back, .fore = dark_red,
                                               .bitmap = "SEL", .font = arial8,
                                               .on_click = std::move(action)});
  };

  w.add<kit::Image>(kit::ImageSpec{.name = "TIT", .x = 10, .y = 10, .width = 745,
                                       .height = 473, .resource = "PLT", .stretch = true});
  text_box("txtNPor", 255, 30, 100, 25, "N_POR", o.number, true, arial12);
  w.add<kit::DatePicker>(kit::DatePickerSpec{.name = "txtDPor", .x = 360, .y = 30, .width = 90,
                                             .height = 25, .value = o.date});
  w.add<kit::Label>(kit::LabelSpec{.name = "lblVPL", .x = 500, .y = 33, .text = "Вид платежа",
                                   .transparent = true, .auto_size = true});
  w.add<kit::Combo>(kit::ComboSpec{.name = "cboVPL", .x = 580, .y = 30, .width = 110,
                                   .drop_height = 100, .items = AVIDPL, .value = o.kind});
  w.add<kit::MaskEdit>(kit::MaskEditSpec{.name = "txtK", .x = 715, .y = 30, .width = 25,
                                         .height = 25, .mask = "99", .text = o.status,
                                         .font = arial12});
  label("lblInnPayer", 70, 62, 90, 25, o.payer[5]);
  label("lblKppPayer", 280, 62, 90, 25, o.payer[6]);
  w.add<kit::NumericBox>(kit::NumericBoxSpec{.name = "txtSPor", .x = 520, .y = 65, .width = 170,
                                             .height = 25, .mask = "99999999.99", .value = o.sum,
                                             .font = kit::Font{"Arial", 12, true}});
  choose("cmdPayer", 120, 113, [] { PAYERBROWSE(1); });
  label("lblPayer", 20, 82, 425, 30, o.payer[0]);
  label("lblBankPayer", 20, 135, 425, 40, o.payer[1]);
  label("lblSchetPayer", 520, 110, 170, 25, o.payer[2]);
  label("lblBikBankPayer", 520, 140, 170, 25, o.payer[3]);
  label("lblShetBankPayer", 520, 170, 170, 25, o.payer[4]);
  label("lblRecip", 20, 284, 425, 30, o.recip[0]);
  label("lblBankRecip", 20, 194, 425, 40, o.recip[1]);
  label("lblSchetRecip", 520, 270, 170, 25, o.recip[2]);
  label("lblBikBankRecip", 520, 200, 170, 25, o.recip[3]);
  label("lblShetBankRecip", 520, 235, 170, 25, o.recip[4]);
  label("lblInnRecip", 70, 261, 90, 25, o.recip[5]);
  label("lblKppRecip", 280, 261, 90, 25, o.recip[6]);
  text_box("txtVidOp", 511, 307, 71, 23, "VID_OP", o.vid_op, false);
  text_box("txtNazPl", 511, 332, 71, 23, "NAZ_PL", o.naz_pl, false);
  text_box("txtKod", 511, 357, 71, 23, "KOD_", o.kod, false);
  w.add<kit::DateBox>(kit::DateBoxSpec{.name = "txtSrPl", .x = 667, .y = 307, .width = 84,
                                       .height = 23, .value = o.term, .border = false});
  text_box("txtOchPl", 667, 332, 84, 23, "OCH_PL", o.och_pl, false);
  text_box("txtRezPol", 667, 357, 84, 23, "REZ_POL", o.rez_pol, false);
  w.add<kit::Combo>(kit::ComboSpec{.name = "cboKBK", .x = 20, .y = 380, .width = 182,
                                   .drop_height = 200, .items = AKBK(), .value = o.kbk,
                                   .on_change = kbk_chosen});
  w.add<kit::MaskEdit>(kit::MaskEditSpec{.name = "txtOKTMO", .x = 200, .y = 380, .width = 102,
                                         .height = 23, .mask = "99999999999", .text = o.oktmo});
  w.add<kit::Combo>(kit::ComboSpec{.name = "cboKOP", .x = 300, .y = 380, .width = 62,
                                   .drop_height = 200, .items = AKODOP, .value = o.basis});
  w.add<kit::MaskEdit>(kit::MaskEditSpec{.name = "txtNPER", .x = 360, .y = 380, .width = 102,
                                         .height = 23, .mask = "!!.99.9999", .text = o.n_per});
  text_box("txtNDOK", 460, 380, 102, 23, "N_DOK", o.n_dok, true);
  text_box("txtDDOK", 560, 380, 102, 23, "D_DOK", o.d_dok, true);
  text_box("txtTPL", 660, 380, 90, 23, "T_PL", o.t_pl, true);
  choose("cmdRecip", 120, 360, [] { RECIPBROWSE(1); });
  w.add<kit::Label>(kit::LabelSpec{
      .name = "lbl1", .x = 20, .y = 403, .width = 735, .height = 15,
      .text = std::string(24, ' ') + "КБК" + std::string(39, ' ') + "ОКТМО" +
              std::string(16, ' ') + "Осн.плат" + std::string(12, ' ') + "Налог.период" +
              std::string(13, ' ') + "Номер докум" + std::string(14, ' ') + "Дата докум" +
              std::string(13, ' ') + "Тип платежа",
      .font = kit::Font{"Arial", 7}, .transparent = true});
  w.add<kit::EditBox>(kit::EditBoxSpec{.name = "editCom", .x = 20, .y = 425, .width = 730,
                                       .height = 60, .text = o.purpose,
                                       .limit = plt_field_width("NAZNACH_", 64738),
                                       .scroll = kit::EditScroll::None,
                                       .tab_moves_focus = true});
  w.add<kit::Label>(kit::LabelSpec{.name = "lblCom", .x = 30, .y = 485,
                                   .text = "Назначение платежа",
                                   .font = kit::Font{"Arial", 10, true}, .transparent = true,
                                   .auto_size = true});
  choose("cmdShn", 180, 487, [] { SHNBROWSE(1); });
  w.add<kit::FlatButton>(kit::FlatButtonSpec{.name = "cmdSave", .x = 545, .y = 495, .width = 100,
                                             .height = 30, .caption = "Сохранить",
                                             .back = button_back, .bitmap = "OK16",
                                             .on_click = [nMode] { PLTSAVE(nMode); }});
  w.add<kit::FlatButton>(kit::FlatButtonSpec{.name = "cmdClose", .x = 650, .y = 495, .width = 100,
                                             .height = 30, .caption = "Отмена",
                                             .back = button_back, .bitmap = "NO16",
                                             .on_click = [] { kit::window("WinPlt").release(); }});
  w.get<kit::Image>("TIT").send_to_back();
}

}  // namespace

void EDITPLT(int nMode) {
  rt::Proc proc("EDITPLT");
  auto& ws = dbf::workspace();
  // With no order in the register there is nothing to open or to copy.
  if (nMode != 0 && ws.get("PLT").eof()) return;

  // 1. The budget codes, in record order, as stored.
  AKBK().clear();
  ws.get("KBK").for_each([](dbf::Table& t) { AKBK().push_back(t.get_text("KBK_")); });
  // 2, 3. The title, the parties made current and the values of the mode.
  Opening o = opening(nMode);
  // 4. The window, centred on the screen, shown until it closes.
  build(nMode, o);
  kit::Window& w = kit::window("WinPlt");
  w.centre(kit::Centre::Screen);
  w.activate();
  AKBK().clear();
}
