// The record-input dialog "WinInPut": one row per caption, each with the input control that its
// initial value and its format choose; one answer per row, all absent when cancelled.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "rt/value.h"

namespace ui {

// The handler of a row's "..." button: a text for the row, or no value to leave the row as it
// then stands.
using RowHandler = std::function<std::optional<std::string>()>;
// A row's format: nothing, a number (a width class), a text (a mask or a marker), a list of texts
// (the choices) or the handler of the row's button.
using Format = std::variant<std::monostate, int, std::string, std::vector<std::string>, RowHandler>;
// A row's check: true passes the row.
using Check = std::function<bool()>;

// The row kinds, in the order in which they are chosen.
enum class RowKind {
  Caption = 1, Check = 2, Date = 3, List = 4, Number = 5, Text = 6, WideText = 7, ShortEdit = 8,
  LongEdit = 9, Password = 10, Time = 11, Mask = 12, ButtonText = 13, None = 0,
};
RowKind row_kind(const rt::Value& initial, const Format& format);

// "Control_" and the row number in two digits; "Label_" and the number without leading zeros.
std::string control_name(int row);
std::string label_name(int row);

// What other windows do to the rows of the open dialog, while it is up: a row's button handler
// (the bank chooser fills the bank's rows), a check (the period dialog's dates) or work queued for
// the dialog's loop (the books' editors cap their rows). Rows count from 1, as the captions do.
namespace input_dialog {
inline constexpr char kName[] = "WinInPut";
// Caps the characters that a text row takes; nothing when the dialog or the row is not there.
void limit_row(int row, int chars);
// Replaces the text of a row with `text` cut to the row's cap, so that the row shows exactly what
// will be stored.
void fill_row(int row, std::string text);
// The characters a text row takes: its cap.
int row_limit(int row);
// Whether a date row holds a date typed with a slip ("31.02.2026"), which reads as no date.
bool row_spells_no_date(int row);
}  // namespace input_dialog

}  // namespace ui

// Opens the dialog and returns when it has closed. Absent options take their defaults: no checks,
// style 0, the buttons "Сохранить" and "Отмена", scale 1.
std::vector<rt::Value> INPUTREC(
    const std::string& cDlgTitle, const std::vector<std::string>& aLabels,
    const std::vector<rt::Value>& aInitValues, const std::vector<ui::Format>& aFormats,
    const std::optional<std::vector<ui::Check>>& aValid = std::nullopt,
    const std::optional<std::vector<std::string>>& aVarNames = std::nullopt,
    const std::optional<std::vector<std::optional<std::string>>>& aErrors = std::nullopt,
    std::optional<int> nStyle = std::nullopt,
    const std::optional<std::vector<std::string>>& aButtons = std::nullopt,
    std::optional<double> nScale = std::nullopt);

// The confirm button's action: reads every row into aAnswers (publishing each under its name
// when there are checks), runs the checks in row order and closes the dialog when all pass; a
// refused row shows its error text in the message box "Ошибка ввода " and takes the focus.
void INPUTRECOK(std::vector<rt::Value>& aAnswers, const std::optional<std::vector<ui::Check>>& aValid,
                const std::optional<std::vector<std::string>>& aVarNames,
                const std::optional<std::vector<std::optional<std::string>>>& aErrors);
