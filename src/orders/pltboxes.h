// The boxes of the order window "WinPlt", one row for each: the field of the order it shows, the
// control's name, its kind and the cell of the drawn blank it sits in. The window is built from
// these rows, opens with the order's values through them and its save reads the order back through
// them, so that a box's name is written here once.
#pragma once
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/globals.h"
#include "orders/pltwin.h"
#include "rt/date.h"
#include "rt/decimal.h"
#include "store/tables.h"
#include "ui/shared_windows.h"

namespace orders {

enum class BoxKind {
  Text,     // a text box with a frame
  Bare,     // a text box without one: the drawn cell frames it
  Mask,     // a box that takes only what its mask lets through
  Date,     // the order's date, picked from a calendar
  Term,     // a date typed by hand, which may stay empty
  Sum,      // the sum, in a number box
  List,     // a drop-down list of the values the field may take
  Purpose,  // the purpose, a box of several lines
};

// How a list finds the stored value among its items when the window opens.
enum class ListMatch {
  AsStored,         // the value as stored
  Trimmed,          // the value without its blanks on either side
  AsStoredTrimmed,  // as stored first (an item with a leading blank is found), then trimmed
};

// Where a box sits in the window; a list's height is that of its drop-down part.
struct BoxCell {
  int x, y, width, height;
};

struct OrderBox {
  const char* name;   // the control's name
  const char* field;  // the order table's field it holds
  BoxKind kind;
  BoxCell cell;
  // The order's value the box shows and saves: a text (texts, masks, lists, the purpose), a date
  // or the sum.
  std::string store::Order::*text = nullptr;
  rt::Date store::Order::*date = nullptr;
  rt::Decimal store::Order::*number = nullptr;
  const char* mask = nullptr;  // a mask's or the sum's input mask
  bool large = false;          // in Arial 12 rather than the window's font
  bool trimmed = true;         // saved without blanks on either side
  bool copied = true;          // a copy of an order opens with it (not the number, date or sum)
  // A list's items and how the stored value is found among them.
  const std::vector<std::string>& (*items)() = nullptr;
  ListMatch match = ListMatch::AsStored;
};

// In the order the window makes them, which is also the order Tab walks them in: the title line
// (the number after "ПЛАТЕЖНОЕ ПОРУЧЕНИЕ №", the date, the kind of payment and, at its right end,
// the payer's status), the sum right of "Сумма", the three rows at the foot of the blank's right
// part ("Вид оп.", "Наз.пл" and "Код" in the middle column, "Срок плат.", "Очер.плат" and
// "Рез.поле" at the right), the row of budget fields under the blank (the budget code, OKTMO, the
// basis, the tax period, the document's number and date, the type of payment) and the purpose
// across the foot.
inline constexpr OrderBox kOrderBoxes[] = {
    {.name = "txtNPor", .field = store::plt::N_POR, .kind = BoxKind::Text,
     .cell = {255, 30, 100, 25}, .text = &store::Order::number, .large = true, .copied = false},
    {.name = "txtDPor", .field = store::plt::D_POR, .kind = BoxKind::Date,
     .cell = {360, 30, 90, 25}, .date = &store::Order::date, .copied = false},
    {.name = "cboVPL", .field = store::plt::V_POR, .kind = BoxKind::List,
     .cell = {580, 30, 110, 100}, .text = &store::Order::kind,
     .items = []() -> const std::vector<std::string>& { return AVIDPL; },
     .match = ListMatch::Trimmed},
    {.name = "txtK", .field = store::plt::ST_N, .kind = BoxKind::Mask, .cell = {715, 30, 25, 25},
     .text = &store::Order::status, .mask = "99", .large = true},
    {.name = ui::order_window::kSum, .field = store::plt::S_POR, .kind = BoxKind::Sum,
     .cell = {520, 65, 170, 25}, .number = &store::Order::sum, .mask = "99999999.99",
     .copied = false},
    {.name = "txtVidOp", .field = store::plt::VID_OP, .kind = BoxKind::Bare,
     .cell = {511, 307, 71, 23}, .text = &store::Order::vid_op},
    {.name = "txtNazPl", .field = store::plt::NAZ_PL, .kind = BoxKind::Bare,
     .cell = {511, 332, 71, 23}, .text = &store::Order::naz_pl},
    {.name = "txtKod", .field = store::plt::KOD_, .kind = BoxKind::Bare,
     .cell = {511, 357, 71, 23}, .text = &store::Order::kod},
    {.name = "txtSrPl", .field = store::plt::SR_PL, .kind = BoxKind::Term,
     .cell = {667, 307, 84, 23}, .date = &store::Order::term},
    {.name = "txtOchPl", .field = store::plt::OCH_PL, .kind = BoxKind::Bare,
     .cell = {667, 332, 84, 23}, .text = &store::Order::och_pl},
    {.name = "txtRezPol", .field = store::plt::REZ_POL, .kind = BoxKind::Bare,
     .cell = {667, 357, 84, 23}, .text = &store::Order::rez_pol},
    {.name = "cboKBK", .field = store::plt::KBK_, .kind = BoxKind::List,
     .cell = {20, 380, 182, 200}, .text = &store::Order::kbk, .trimmed = false,
     .items = []() -> const std::vector<std::string>& { return AKBK(); },
     .match = ListMatch::AsStoredTrimmed},
    {.name = "txtOKTMO", .field = store::plt::OKTMO_, .kind = BoxKind::Mask,
     .cell = {200, 380, 102, 23}, .text = &store::Order::oktmo, .mask = "99999999999"},
    {.name = "cboKOP", .field = store::plt::OSN_PL, .kind = BoxKind::List,
     .cell = {300, 380, 62, 200}, .text = &store::Order::basis, .trimmed = false,
     .items = []() -> const std::vector<std::string>& { return AKODOP; },
     .match = ListMatch::AsStored},
    {.name = "txtNPER", .field = store::plt::N_PER, .kind = BoxKind::Mask,
     .cell = {360, 380, 102, 23}, .text = &store::Order::period, .mask = "!!.99.9999"},
    {.name = "txtNDOK", .field = store::plt::N_DOK, .kind = BoxKind::Text,
     .cell = {460, 380, 102, 23}, .text = &store::Order::n_dok},
    // The document's date is kept as typed.
    {.name = "txtDDOK", .field = store::plt::D_DOK, .kind = BoxKind::Text,
     .cell = {560, 380, 102, 23}, .text = &store::Order::d_dok, .trimmed = false},
    {.name = "txtTPL", .field = store::plt::T_PL, .kind = BoxKind::Text,
     .cell = {660, 380, 90, 23}, .text = &store::Order::t_pl},
    {.name = ui::order_window::kPurpose, .field = store::plt::NAZNACH_, .kind = BoxKind::Purpose,
     .cell = {20, 425, 730, 60}, .text = &store::Order::purpose},
};

inline constexpr std::size_t kOrderBoxCount = std::size(kOrderBoxes);

// No two boxes share a name or a field.
consteval bool boxes_distinct() {
  for (std::size_t i = 0; i < kOrderBoxCount; ++i)
    for (std::size_t j = i + 1; j < kOrderBoxCount; ++j)
      if (std::string_view(kOrderBoxes[i].name) == kOrderBoxes[j].name ||
          std::string_view(kOrderBoxes[i].field) == kOrderBoxes[j].field)
        return false;
  return true;
}
static_assert(boxes_distinct(), "two boxes of the order window share a name or a field");

// The row of the box that holds `field` (one of store::plt's names), found while compiling: a
// field the window has no box for stops the build.
consteval const OrderBox& order_box(std::string_view field) {
  for (const OrderBox& b : kOrderBoxes)
    if (field == b.field) return b;
  throw "the order window has no box for this field";  // not a constant: the build stops here
}

// The name of the box that holds `field`.
consteval const char* box_name(std::string_view field) { return order_box(field).name; }

}  // namespace orders
