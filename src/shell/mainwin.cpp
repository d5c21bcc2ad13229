// The main window "MainWin": menu, tool bar, title strip, base label and the register of payment
// orders "BrwSP", sorted by a clicked column header.
#include <vector>

#include "dbf/dbf.h"
#include "kit/kit.h"
#include "rt/failure.h"
#include "shell/shell.h"
#include "documents/win/documents_win.h"
#include "orders/orders.h"
#include "refbooks/refbooks.h"
#include "store/tables.h"
#include "store/win/archives.h"
#include "ui/msgmy.h"
#include "ui/shared_windows.h"

namespace {

// The register's columns, in order, each showing a field of the order table.
struct RegisterColumn {
  const char* header;
  int width;
  const char* field;
  kit::Align align;
};
constexpr RegisterColumn kRegisterColumns[] = {
    {" Номер", 70, store::plt::N_POR, kit::Align::Centre},
    {"Дата", 80, store::plt::D_POR, kit::Align::Centre},
    {"Плательщик", 200, store::plt::PAYER_, kit::Align::Left},
    {"  Получатель", 200, store::plt::RECIP_, kit::Align::Left},
    {"Сумма  ", 100, store::plt::S_POR, kit::Align::Right},
    {"Назначение платежа", 500, store::plt::NAZNACH_, kit::Align::Left}};

// The keys of the column sort, one per column, from the columns' fields: "PLT->N_POR"...
const std::vector<std::string>& ANP() {
  static const std::vector<std::string> anp = [] {
    std::vector<std::string> keys;
    for (const RegisterColumn& c : kRegisterColumns) keys.push_back(std::string(store::kOrders) + "->" + c.field);
    return keys;
  }();
  return anp;
}

// The register fills the window's height less this: the 60 above it in the client area (the tool
// bar and the base label) and 55 for the window's caption bar, menu bar and frame.
constexpr int kAroundRegister = 115;

int styles_less(int with_styles, int without) {
  return kit::visual_styles_active() ? with_styles : without;
}

// Keeps the register as wide as the window and as high as it allows.
void MAINWINRESIZE() {
  kit::Window& w = kit::window(ui::main_window::kName);
  auto& brw = w.get<kit::Browse>(ui::main_window::kRegister);
  brw.set_width(w.width() - styles_less(20, 10));
  brw.set_height(w.height() - kAroundRegister - styles_less(8, 0));
}

// The help file, by its bare name, resolved against the current folder.
void HELPFILE() {
  kit::shell_open(GetActiveWindow(), "Korvell.chm");
}

kit::MenuItemSpec item(const char* caption, const char* name, std::function<void()> action) {
  return kit::MenuItemSpec{caption, name, std::move(action)};
}

kit::MenuItemSpec separator() { return kit::MenuItemSpec{"", "", {}, true}; }

}  // namespace

void MAINWINDOW(int nW, int nH) {
  rt::Proc proc("MAINWINDOW");
  // The header handlers, one per column of ANP.
  std::vector<std::function<void()>> AHCLICK;
  for (const std::string& expr : ANP()) AHCLICK.push_back([expr] { HCLICK(expr); });

  // The window, its menu, tool bar, title strip, base label and register.
  kit::WindowSpec def;
  def.name = ui::main_window::kName;
  def.caption = CNAMEAPP;
  def.x = 5;
  def.y = 5;
  def.width = nW;
  def.height = nH;
  def.kind = kit::WindowKind::Main;
  def.minimize_button = true;
  def.resizable = true;
  def.min_width = 400;
  def.max_width = 1200;
  def.background = ACLR[1];
  def.icon = "MAIN";
  def.on_size = MAINWINRESIZE;
  kit::Window& win = kit::define_window(def);

  win.set_menu(kit::MenuSpec{{
      kit::PopupSpec{"Данные", "Men1",
                     {item("Справочник плательщиков", "", [] { PAYERBROWSE(); }),
                      item("Справочник получателей", "", [] { RECIPBROWSE(); }),
                      separator(),
                      item("Коды бюджетной классификации", "", KBKBROWSE),
                      item("Шаблоны \"Назначение платежа\"", "", [] { SHNBROWSE(); })}},
      kit::PopupSpec{"Операции ", "Men2",
                     {item("Создать платежное поручение", "Men21", [] { EDITPLT(0); }),
                      item("Открыть платежное поручение", "Men22", [] { EDITPLT(1); }),
                      item("Удалить платежное поручение", "Men23", DELPLT),
                      item("Создать копию поручения", "Men24", [] { EDITPLT(2); })}},
      kit::PopupSpec{"Документы", "Men3",
                     {item("Платежное поручение", "", CREATEPAY),
                      separator(),
                      item("Реестр платежных поручений-1", "", [] { CREATEREESTR("RSTR1"); }),
                      item("Реестр платежных поручений-2", "", [] { CREATEREESTR("RSTR2"); })}},
      kit::PopupSpec{" Архив ", "Men4",
                     {item("Создать архив", "", CREATEARXDATA),
                      item("Установить архив", "", SETARXDATA),
                      item("Удалить архив", "", DELARXDATA),
                      separator(),
                      item("Возврат в текущую базу", "", SETDEFDATA)}},
      kit::PopupSpec{" Информация ", "Men5",
                     {item("О программе...", "Men53", PAYABOUT),
                      item("Описание программы", "Men52", HELPFILE)}},
      kit::PopupSpec{" Выход ", "Men8",
                     {item("Завершение работы", "Men81", [] { kit::window(ui::main_window::kName).release(); })}},
  }});

  win.add<kit::ToolBar>(kit::ToolBarSpec{
      .name = "ToolBar_1",
      .button_width = 85,
      .button_height = 25,
      .font = kit::Font{"Arial", 9},
      .buttons = {
          {"Button_1", "Создать", "ADD", "Создать новое платежное поручение", [] { EDITPLT(0); }},
          {"Button_2", "Открыть", "EDIT", "Открыть платежное поручение", [] { EDITPLT(1); }},
          {"Button_3", "Удалить", "DEL", "Удалить платежное поручение", DELPLT},
          {"Button_4", "Копия", "COPY", "Копировать платежное поручение", [] { EDITPLT(2); },
           true},
      }});

  win.add<kit::Label>(kit::LabelSpec{.name = "lblTop",
                                     .x = 0,
                                     .y = 37,
                                     .width = nW,
                                     .height = 22,
                                     .text = "    Реестр платежных поручений",
                                     .font = kit::Font{"Arial", 12},
                                     .back = kit::Color{255, 255, 255},
                                     .vcentre = true});
  win.add<kit::Label>(kit::LabelSpec{.name = ui::main_window::kBaseLabel,
                                     .x = nW - 500,
                                     .y = 40,
                                     .text = "( Текущая база )",
                                     .fore = kit::Color{128, 128, 128},
                                     .transparent = true,
                                     .auto_size = true});
  kit::BrowseSpec brw;
  brw.name = ui::main_window::kRegister;
  brw.x = 0;
  brw.y = 60;
  brw.width = win.client_width();
  brw.height = nH - kAroundRegister - styles_less(8, 0);
  brw.alias = store::kOrders;
  for (const RegisterColumn& c : kRegisterColumns) brw.columns.push_back({c.header, c.width, c.field, c.align});
  brw.on_header_click = AHCLICK;
  win.add<kit::Browse>(brw);

  // The menu bar in the first interface colour.
  _COLORMENU(win.hwnd(), ACLR[0], false);
  // Centred on the desktop's usable area, shown, and its loop run.
  win.centre(kit::Centre::WorkArea);
  win.activate();
}

void HCLICK(const std::string& cExpr) {
  rt::Proc proc("HCLICK");
  auto arrow = cExpr.find("->");
  std::string alias = cExpr.substr(0, arrow);
  std::string field = cExpr.substr(arrow + 2);
  dbf::workspace().get(alias).set_order(field);
  kit::get<kit::Browse>(ui::main_window::kName, ui::main_window::kRegister).refresh();
}

void SETMENUTHEMES(const std::array<rt::Color, 3>& aRGB) {
  const COLORREF c1 = kit::colorref(aRGB[0]), c2 = kit::colorref(aRGB[1]), c3 = kit::colorref(aRGB[2]);
  const COLORREF black = 0, white = 16777215, grey = 10790052, line = 10725800, frame = 6956042;
  kit::MenuColors m = kit::menu_colors();
  const COLORREF first24[24] = {c1,    c2,    black, white, grey,  c3,    c3,    black,
                                white, grey,  c1,    c2,    c3,    c3,    c1,    c2,
                                c3,    c1,    line,  white, frame, frame, frame, frame};
  for (int i = 0; i < 24; ++i) m[static_cast<std::size_t>(i)] = first24[i];
  kit::set_menu_colors(m);
}

void _COLORMENU(HWND hFormWnd, const rt::Color& aRGB, bool lSubMenus) {
  kit::paint_menu_bar(hFormWnd, aRGB, lSubMenus);
}
