#include "ui/inputrec.h"

#include <cstdio>
#include <memory>

#include "kit/buttonbox.h"
#include "kit/checkbox.h"
#include "kit/combo.h"
#include "kit/datebox.h"
#include "kit/datepicker.h"
#include "kit/editbox.h"
#include "kit/flatbutton.h"
#include "kit/later.h"
#include "kit/maskedit.h"
#include "kit/numedit.h"
#include "kit/textbox.h"
#include "kit/timepicker.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "ui/dialog.h"
#include "ui/msgmy.h"
#include "ui/names.h"
#include "ui/winfuncs.h"

namespace ui {

RowKind row_kind(const rt::Value& initial, const Format& format) {
  if (std::holds_alternative<rt::Absent>(initial)) return RowKind::Caption;
  if (std::holds_alternative<bool>(initial)) return RowKind::Check;
  if (std::holds_alternative<rt::Date>(initial)) return RowKind::Date;
  if (std::holds_alternative<rt::Decimal>(initial)) {
    if (auto* list = std::get_if<std::vector<std::string>>(&format)) return list->empty() ? RowKind::None : RowKind::List;
    if (std::holds_alternative<std::string>(format)) return RowKind::Number;
    return RowKind::None;
  }
  // A text.
  if (auto* n = std::get_if<int>(&format)) {
    if (*n <= 50) return RowKind::Text;
    if (*n <= 100) return RowKind::WideText;
    if (*n <= 200) return RowKind::ShortEdit;
    return RowKind::LongEdit;
  }
  if (auto* s = std::get_if<std::string>(&format)) {
    if (s->find('*') != std::string::npos) return RowKind::Password;
    if (s->find(':') != std::string::npos) return RowKind::Time;
    return RowKind::Mask;
  }
  if (std::holds_alternative<RowHandler>(format)) return RowKind::ButtonText;
  return RowKind::None;
}

std::string control_name(int row) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "Control_%02d", row);
  return buf;
}

std::string label_name(int row) { return "Label_" + std::to_string(row); }

namespace input_dialog {

void limit_row(int row, int chars) {
  kit::Window* w = kit::find_window(kName);
  if (kit::Control* c = w ? w->find(control_name(row)) : nullptr)
    SendMessageW(c->hwnd(), EM_LIMITTEXT, static_cast<WPARAM>(chars), 0);
}

void fill_row(int row, std::string text) {
  const auto holds = static_cast<std::size_t>(row_limit(row));
  if (holds > 0 && text.size() > holds) text.resize(holds);
  kit::window(kName).control(control_name(row)).set_text(text);
}

int row_limit(int row) {
  kit::Control& c = kit::window(kName).control(control_name(row));
  return static_cast<int>(SendMessageW(c.hwnd(), EM_GETLIMITTEXT, 0, 0));
}

bool row_spells_no_date(int row) {
  return kit::window(kName).get<kit::DateBox>(control_name(row)).spells_no_date();
}

}  // namespace input_dialog

}  // namespace ui

namespace {

constexpr const char* kWindow = ui::input_dialog::kName;

// The state of the open dialog, shared by its handlers; lives as long as INPUTREC's call.
struct Dialog {
  std::vector<rt::Value> answers;
  std::optional<std::vector<ui::Check>> valid;
  std::optional<std::vector<std::string>> names;
  std::optional<std::vector<std::optional<std::string>>> errors;
  bool confirmed = false;  // closed by a confirmation whose checks all passed
};

// A row's button: runs its handler; a returned text (without trailing blanks) replaces the row's.
void run_row_handler(int row, const ui::RowHandler& handler) {
  kit::Control* target = &kit::control(kWindow, ui::control_name(row));
  HWND target_hwnd = target->hwnd();
  std::optional<std::string> result = handler ? handler() : std::nullopt;
  if (!result) return;
  // The dialog is modal under whatever the handler opened, so the row is still there.
  if (!IsWindow(target_hwnd) || kit::control_from_hwnd(target_hwnd) != target) return;
  target->set_text(rt::rtrim(*result));
}

// The columns of the rows at scale 1; where the rows are made each is multiplied by the scale of
// the widths. A caption starts at 20 and its control stands beside it, in the short or the long
// column, or under it, as wide as the dialog allows.
constexpr int kShortCaption = 110;  // a caption beside a text, masked or list box
constexpr int kShortColumn = 130;   // where that box starts
constexpr int kShortWidth = 180;    // and how wide it is
constexpr int kLongCaption = 190;   // a caption beside a date, number or time
constexpr int kLongColumn = 210;    // where that control starts
constexpr int kDateWidth = 80;      // a date box there, its picker right after it
constexpr int kFullWidth = 290;     // a control under its caption, and that caption
constexpr int kWideCaption = 200;   // the caption of a list of long items, or of a row with no control

// Where the rows go and what they share: the dialog, the scale of its widths and the colours.
struct Rows {
  kit::Window& w;
  int width;  // the dialog's
  double s;   // the scale of the widths
  int y;      // the top of the next row
  kit::Color c2, c3;
};

// Adds row i (its caption "Label_i" and its control "Control_ii", of the kind that fits its start
// value and format) at rows.y; the height the row takes.
// A control's handler is made before its definition and moved into it (here and in add_buttons):
// made inside the definition, GCC 12 warns that the definition's unnamed font may be destroyed
// uninitialised on the path where making the handler throws, which it cannot be.
int add_row(Rows& rows, int i, const std::string& caption, const rt::Value& init, const ui::Format& format,
            ui::RowKind kind) {
  using ui::RowKind;
  using ui::scaled;
  kit::Window& w = rows.w;
  const int W = rows.width, y = rows.y;
  const double s = rows.s;
  const kit::Color c2 = rows.c2, c3 = rows.c3;
  const std::string lname = ui::label_name(i), cname = ui::control_name(i);
  const std::string text = rt::text_or_empty(init);  // the start value of a row that takes text
  auto label = [&](int width, int height) {
    w.add<kit::Label>(kit::LabelSpec{.name = lname, .x = 20, .y = y, .width = width, .height = height,
                                     .text = caption, .back = c2});
  };
  int advance = 30;
  switch (kind) {
    case RowKind::Caption:
      w.add<kit::Label>(kit::LabelSpec{.name = lname, .x = 10, .y = y, .width = W - 20, .height = 20,
                                       .text = caption, .transparent = true, .align = kit::Align::Centre});
      w.add<kit::Label>(kit::LabelSpec{.name = cname, .x = 1, .y = y, .width = 1, .height = 1, .transparent = true});
      advance = 25;
      break;
    case RowKind::Check:
      label(250, 30);
      w.add<kit::CheckBox>(kit::CheckBoxSpec{.name = cname, .x = scaled(295 * s), .y = y - 5, .width = 20,
                                             .value = std::get<bool>(init)});
      break;
    case RowKind::Date: {
      label(scaled(kLongCaption * s), 30);
      w.add<kit::DateBox>(kit::DateBoxSpec{.name = cname, .x = scaled(kLongColumn * s), .y = y,
                                           .width = scaled(kDateWidth * s + 20 * (s - 1)),
                                           .value = std::get<rt::Date>(init)});
      // The picker's date goes into the row's date box, which takes the focus.
      std::function<void()> picked = [box = cname] {
        auto& win = kit::window(kWindow);
        auto& date_box = win.get<kit::DateBox>(box);
        date_box.set_date(win.get<kit::DatePicker>(box + "D").date());
        date_box.set_focus();
        SendMessageW(date_box.hwnd(), EM_SETSEL, 0, 0);
      };
      w.add<kit::DatePicker>(kit::DatePickerSpec{
          .name = cname + "D", .x = scaled((kLongColumn + kDateWidth) * s + 20 * (s - 1)), .y = y, .width = 20,
          .value = std::get<rt::Date>(init), .title_back = c3, .title_fore = kit::Color{255, 255, 255},
          .text = kit::Color{0, 0, 0}, .on_change = std::move(picked)});
      break;
    }
    case RowKind::List: {
      const auto& items = std::get<std::vector<std::string>>(format);
      std::size_t first = items.front().size();
      int chosen = static_cast<int>(std::get<rt::Decimal>(init).rescaled(0).units());
      if (first < 25) {
        label(scaled(kShortCaption * s), 30);
        w.add<kit::Combo>(kit::ComboSpec{.name = cname, .x = scaled(kShortColumn * s), .y = y,
                                         .width = scaled(kShortWidth * s),
                                         .drop_height = 500, .items = items, .value = chosen});
      } else {
        label(first > 25 ? scaled(kWideCaption * s) : scaled(kShortCaption * s), 20);
        w.add<kit::Combo>(kit::ComboSpec{.name = cname, .x = scaled(20 * s), .y = y + 20,
                                         .width = scaled(kFullWidth * s),
                                         .drop_height = 500, .items = items, .value = chosen});
        advance = 50;
      }
      break;
    }
    case RowKind::Number:
      label(scaled(kLongCaption * s), 30);
      w.add<kit::NumericBox>(kit::NumericBoxSpec{.name = cname, .x = scaled(kLongColumn * s), .y = y,
                                                 .width = scaled(100 * s), .mask = std::get<std::string>(format),
                                                 .value = std::get<rt::Decimal>(init)});
      break;
    case RowKind::Text:
    case RowKind::Password:
      label(scaled(kShortCaption * s), 30);
      w.add<kit::TextBox>(kit::TextBoxSpec{.name = cname, .x = scaled(kShortColumn * s), .y = y,
                                           .width = scaled(kShortWidth * s),
                                           .text = text, .password = kind == RowKind::Password});
      break;
    case RowKind::Mask:
      label(scaled(kShortCaption * s), 30);
      w.add<kit::MaskEdit>(kit::MaskEditSpec{.name = cname, .x = scaled(kShortColumn * s), .y = y,
                                             .width = scaled(kShortWidth * s),
                                             .mask = std::get<std::string>(format), .text = text});
      break;
    case RowKind::WideText:
      label(scaled(kFullWidth * s), 20);
      w.add<kit::TextBox>(kit::TextBoxSpec{.name = cname, .x = scaled(20 * s), .y = y + 20,
                                           .width = scaled(kFullWidth * s), .text = text});
      advance = 50;
      break;
    // Tab and Shift+Tab leave an edit box as they leave every other row, typing no tab: the tab
    // order runs through every row and then the buttons.
    case RowKind::ShortEdit:
      label(scaled(kFullWidth * s), 20);
      w.add<kit::EditBox>(kit::EditBoxSpec{.name = cname, .x = scaled(20 * s), .y = y + 20,
                                           .width = scaled(kFullWidth * s),
                                           .height = 40, .text = text, .limit = kit::kEditBoxLimit,
                                           .scroll = kit::EditScroll::Horizontal, .tab_moves_focus = true});
      advance = 70;
      break;
    case RowKind::LongEdit:
      label(scaled(kFullWidth * s), 20);
      w.add<kit::EditBox>(kit::EditBoxSpec{.name = cname, .x = scaled(20 * s), .y = y + 20,
                                           .width = scaled(kFullWidth * s),
                                           .height = 90, .text = text, .limit = std::get<int>(format),
                                           .scroll = kit::EditScroll::Vertical, .tab_moves_focus = true});
      advance = 114;
      break;
    case RowKind::Time:
      label(scaled(kLongCaption * s), 30);
      w.add<kit::TimePicker>(kit::TimePickerSpec{.name = cname, .x = scaled(kLongColumn * s), .y = y,
                                                 .width = scaled(100 * s), .format = std::get<std::string>(format),
                                                 .time = text});
      break;
    case RowKind::ButtonText: {
      label(scaled(kShortCaption * s), 30);
      std::function<void()> pressed = [i, handler = std::get<ui::RowHandler>(format)] {
        run_row_handler(i, handler);
      };
      w.add<kit::ButtonBox>(kit::ButtonBoxSpec{.name = cname, .x = scaled(20 * s), .y = y + 20,
                                               .width = scaled(kFullWidth * s), .text = text,
                                               .on_button = std::move(pressed)});
      advance = 50;
      break;
    }
    case RowKind::None: {
      bool wide = false;
      if (auto* num = std::get_if<int>(&format)) wide = *num > 50;
      if (auto* list = std::get_if<std::vector<std::string>>(&format))
        wide = !list->empty() && list->front().size() > 25;
      label(scaled((wide ? kWideCaption : kShortCaption) * s), 30);
      break;
    }
  }
  return advance;
}

// A caption 30 high reaches into a control placed 20 below it: the caption shows only outside the
// control, which stays whole (the tab order keeps the caption before it).
void clip_caption(kit::Window& w, int i) {
  kit::Control* c = w.find(ui::control_name(i));
  if (!c) return;
  kit::Control& l = w.control(ui::label_name(i));
  RECT lr{l.col(), l.row(), l.col() + l.width(), l.row() + l.height()};
  RECT cr{c->col(), c->row(), c->col() + c->width(), c->row() + c->height()}, common{};
  if (!IntersectRect(&common, &lr, &cr)) return;
  HRGN shown = CreateRectRgn(0, 0, l.width(), l.height());
  HRGN hidden = CreateRectRgn(common.left - lr.left, common.top - lr.top, common.right - lr.left,
                              common.bottom - lr.top);
  CombineRgn(shown, shown, hidden, RGN_DIFF);
  DeleteObject(hidden);
  SetWindowRgn(l.hwnd(), shown, FALSE);  // the window owns the region from now on
}

// "BUTTON_1" confirms through INPUTRECOK, "BUTTON_2" cancels: a row of two under the last row.
void add_buttons(kit::Window& w, int width, int y, const std::vector<std::string>& captions, kit::Color c1,
                 const std::shared_ptr<Dialog>& dlg) {
  const int W = width;
  std::function<void()> confirm = [dlg] {
    INPUTRECOK(dlg->answers, dlg->valid, dlg->names, dlg->errors);
    if (!kit::find_window(kWindow)) dlg->confirmed = true;
  };
  std::function<void()> cancel = [dlg] {
    for (auto& a : dlg->answers) a = rt::Absent{};
    kit::window(kWindow).release();
  };
  w.add<kit::FlatButton>(kit::FlatButtonSpec{.name = "BUTTON_1", .x = W - 240, .y = y + 15, .width = 110,
                                             .height = 25, .caption = captions[0], .back = c1,
                                             .on_click = std::move(confirm)});
  w.add<kit::FlatButton>(kit::FlatButtonSpec{.name = "BUTTON_2", .x = W - 125, .y = y + 15, .width = 110,
                                             .height = 25, .caption = captions[1], .back = c1,
                                             .on_click = std::move(cancel)});
}

}  // namespace

std::vector<rt::Value> INPUTREC(const std::string& cDlgTitle, const std::vector<std::string>& aLabels,
                                const std::vector<rt::Value>& aInitValues, const std::vector<ui::Format>& aFormats,
                                const std::optional<std::vector<ui::Check>>& aValid,
                                const std::optional<std::vector<std::string>>& aVarNames,
                                const std::optional<std::vector<std::optional<std::string>>>& aErrors,
                                std::optional<int> nStyle, const std::optional<std::vector<std::string>>& aButtons,
                                std::optional<double> nScale) {
  rt::Proc proc("INPUTREC");
  using ui::RowKind;
  using ui::scaled;
  std::vector<std::string> buttons =
      aButtons && aButtons->size() >= 2 ? *aButtons : std::vector<std::string>{"Сохранить", "Отмена"};
  const int style = nStyle.value_or(0);
  const double s = nScale.value_or(1.0);
  const int n = static_cast<int>(aLabels.size());
  if (n > 99) throw rt::Failure("INPUTREC: " + std::to_string(n) + " rows, at most 99 fit the row names");
  auto dlg = std::make_shared<Dialog>();
  dlg->answers.assign(static_cast<std::size_t>(n), rt::Absent{});
  dlg->valid = aValid;
  dlg->names = aVarNames;
  dlg->errors = aErrors;
  const int W = scaled(330 * s);
  const kit::Color c1 = ACLR[0], c2 = ACLR[1], c3 = ACLR[2];

  // Style 0 with the system caption bar, styles 1 and 2 with the drawn title strip, style 1 framed
  // as well.
  ui::DialogSpec chrome{.name = kWindow, .title = cDlgTitle, .width = W, .height = 50,
                        .caption_bar = style == 0, .title_strip = style != 0, .frame = style == 1};
  kit::Window& w = ui::define_dialog(chrome);
  // The first row stands 16 below a drawn title strip, or 15 below the top under a caption bar.
  Rows rows{w, W, s, style != 0 ? ui::kTitleStripBottom + 16 : 15, c2, c3};

  for (int i = 1; i <= n; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    rt::Value init = at < aInitValues.size() ? aInitValues[at] : rt::Value{rt::Absent{}};
    ui::Format format = at < aFormats.size() ? aFormats[at] : ui::Format{};
    RowKind kind = ui::row_kind(init, format);
    int advance = add_row(rows, i, aLabels[at], init, format, kind);
    if (kind != RowKind::Caption) clip_caption(w, i);
    rows.y += advance;
  }

  const int y = rows.y;
  const int H = style == 0 ? y + 85 : y + 55;
  w.resize(W, H);
  add_buttons(w, W, y, buttons, c1, dlg);
  chrome.height = H;
  ui::finish_dialog(w, chrome);

  // The focus on the first caption once the dialog is up; centred; modal.
  if (n > 0) {
    HWND first = w.control(ui::label_name(1)).hwnd();
    kit::later([first] {
      if (IsWindow(first)) SetFocus(first);
    });
  }
  w.centre(kit::Centre::Screen);
  w.activate();
  // Closed in any other way (the system's close command after a refused confirmation, too):
  // no answer, as after Cancel, so that a caller never takes a closed dialog for a confirmed one.
  if (!dlg->confirmed)
    for (auto& a : dlg->answers) a = rt::Absent{};
  return dlg->answers;
}

void INPUTRECOK(std::vector<rt::Value>& aAnswers, const std::optional<std::vector<ui::Check>>& aValid,
                const std::optional<std::vector<std::string>>& aVarNames,
                const std::optional<std::vector<std::optional<std::string>>>& aErrors) {
  rt::Proc proc("INPUTRECOK");
  kit::Window& w = kit::window(kWindow);
  const int n = static_cast<int>(aAnswers.size());
  // Every row's answer, published under its name when there are checks.
  for (int i = 1; i <= n; ++i) {
    // A row without an input control (no kind fitted its value) has nothing to read.
    kit::Control* c = w.find(ui::control_name(i));
    rt::Value v = c ? c->value() : rt::Value{rt::Absent{}};
    aAnswers[static_cast<std::size_t>(i - 1)] = v;
    if (aValid && aVarNames && i <= static_cast<int>(aVarNames->size()))
      ui::detail::publish((*aVarNames)[static_cast<std::size_t>(i - 1)], v);
  }
  // The checks, in row order; the first refusal stops the confirmation.
  if (aValid) {
    struct Forget {
      ~Forget() { ui::detail::forget_unbound(); }
    } forget;
    for (int i = 1; i <= n && i <= static_cast<int>(aValid->size()); ++i) {
      const ui::Check& check = (*aValid)[static_cast<std::size_t>(i - 1)];
      if (!check || check()) continue;
      if (aErrors && i <= static_cast<int>(aErrors->size()) && (*aErrors)[static_cast<std::size_t>(i - 1)])
        MSGMY("Ошибка ввода ", *(*aErrors)[static_cast<std::size_t>(i - 1)], std::nullopt, 1);
      kit::Control* c = kit::find_window(kWindow) ? kit::window(kWindow).find(ui::control_name(i)) : nullptr;
      if (c) c->focus_and_select();
      return;
    }
  }
  // Close the dialog.
  w.release();
}
