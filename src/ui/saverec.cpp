/*
 * Turns a record's refusal or a write failure into a Russian sentence and shows it in MSGMY. A
 * failed save therefore ends in a message and a false result instead of an exception. store_record
 * is the entry point, and refusal_reason and failure_reason build the text it puts after the
 * heading.
 */
#include "ui/saverec.h"

#include "common/globals.h"
#include "ui/msgmy.h"

namespace ui {

namespace {

// A value as the message quotes it: a long text shortened.
std::string quoted(const std::string& value) {
  // A value over 40 bytes is cut to 40 and given "...". Line breaks and tabs become blanks so the
  // quote stays on one line of the message.
  constexpr std::size_t kShown = 40;
  std::string v = value.size() > kShown ? value.substr(0, kShown) + "..." : value;
  for (char& c : v)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return "\"" + v + "\"";
}

}  // namespace

std::string refusal_reason(const dbf::Refusal& r) {
  using Kind = dbf::Refusal::Kind;
  const std::string field = "поле " + r.field + " таблицы " + r.table;
  const std::string width = "ширина " + std::to_string(r.width);
  switch (r.kind) {
    case Kind::NoField: return "в таблице " + r.table + " нет поля " + r.field;
    case Kind::WrongType:
      return "значение " + quoted(r.value) + " не подходит к полю " + r.field + " таблицы " + r.table +
             ": поле другого типа (" + static_cast<char>(r.type) + ", " + width + ")";
    case Kind::TooLong:
      return "значение " + quoted(r.value) + " длиннее, чем " + field + " (" + width + ")";
    case Kind::NumberTooWide:
      return "число " + r.value + " не помещается в " + field + " (" + width +
             (r.decimals > 0 ? ", из них " + std::to_string(r.decimals) + " после точки)" : ")");
    case Kind::TooManyDecimals:
      return "число " + r.value + " не помещается в " + field + " (знаков после точки: " +
             std::to_string(r.decimals) + ")";
  }
  // Reached only when the kind matches no case above; the field and the table still name the
  // place.
  return field;
}

std::string failure_reason(const rt::Failure& f) {
  if (f.cause() == rt::Failure::Cause::NoSpace) return "на диске нет места";
  return std::string("ошибка записи (") + f.what() + ")";
}

bool store_record(dbf::Table& table, const dbf::Record& record, bool append, const std::string& heading) {
  std::string reason;
  if (!record.ok()) {
    reason = refusal_reason(*record.refusal());
  } else {
    try {
      if (append)
        table.append(record);
      else
        table.write(record);
      return true;
    } catch (const dbf::StoredFailure& e) {
      // The record is in the table: saving it again would store it twice.
      MSGMY(CNAMEAPP, "Запись сохранена, но затем произошла ошибка:\r\n" + failure_reason(e) + ".", std::nullopt, 0);
      return true;
    } catch (const rt::Failure& e) {
      reason = failure_reason(e);
    }
  }
  // A refusal and a failed write both end here. Style 0 gives a caption bar, and the absent button
  // list gives one Ok.
  MSGMY(CNAMEAPP, heading + ":\r\n" + reason + ".", std::nullopt, 0);
  return false;
}

}  // namespace ui
