/*
 * Reads an order or a party from a table's current record, and writes an order into a record
 * image, both driven by the row tables kOrderFields and kPartyFields. load_fields walks the rows
 * and picks get_text, get_date or get_number by the kind of member pointer the row holds;
 * Order::store visits the same rows and sets each field from its member.
 */
#include "store/tables.h"

#include <type_traits>

namespace store {

namespace {

// Each field of `rows` that the record holds, from the table's current record into its member.
template <class Record, std::size_t N>
void load_fields(const dbf::Table& t, const FieldRow<Record> (&rows)[N], Record& r) {
  for (const FieldRow<Record>& f : rows) {
    // A row holding std::monostate names a field the record does not keep; none of the three
    // branches match, so it is skipped.
    if (auto text = std::get_if<std::string Record::*>(&f.member))
      r.*(*text) = t.get_text(f.name);
    else if (auto date = std::get_if<rt::Date Record::*>(&f.member))
      r.*(*date) = t.get_date(f.name);
    else if (auto number = std::get_if<rt::Decimal Record::*>(&f.member))
      r.*(*number) = t.get_number(f.name);
  }
}

}  // namespace

Order Order::load(const dbf::Table& t) {
  Order o;
  load_fields(t, kOrderFields, o);
  return o;
}

void Order::store(dbf::Record& r) const {
  for (const FieldRow<Order>& f : kOrderFields)
    std::visit(
        [&](auto member) {
          // Rows without a member are left out, so only fields the Order holds are set.
          if constexpr (!std::is_same_v<decltype(member), std::monostate>) r.set(f.name, this->*member);
        },
        f.member);
}

Party Party::load(const dbf::Table& t) {
  Party p;
  load_fields(t, kPartyFields, p);
  return p;
}

}  // namespace store
