// Writing a record that a window has made: the whole record in one piece, and the reason why it
// was not saved told in the program's message box instead of ending the run.
#pragma once
#include <string>

#include "dbf/dbf.h"
#include "rt/failure.h"

namespace ui {

// Why a value was refused, naming the field and the table, starting with a small letter:
// "число 12345678.00 не помещается в поле S_POR таблицы regpay.dbf (ширина 10, из них 2 после точки)".
std::string refusal_reason(const dbf::Refusal& refusal);
// Why a write failed: "на диске нет места" for a full disk, otherwise the failure's own text.
std::string failure_reason(const rt::Failure& failure);

// Appends the record to the table (or writes it over the current record) when every value fits
// its field. Otherwise, or when a write fails (the file is then as it was), shows `heading`
// ("Поручение не сохранено") with the reason in MSGMY and returns false. A failure after the
// record was stored (putting it on the disk) is told as such, and the answer is true: the record
// is saved.
bool store_record(dbf::Table& table, const dbf::Record& record, bool append, const std::string& heading);

}  // namespace ui
