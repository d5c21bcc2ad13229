// A value of the program's dynamic kinds: absent, text, number, date, logical.
// Used where a field or a dialog row is addressed by a name known only at run time.
#pragma once
#include <string>
#include <variant>

#include "rt/date.h"
#include "rt/decimal.h"

namespace rt {

struct Absent {
  friend bool operator==(Absent, Absent) { return true; }
};

using Value = std::variant<Absent, std::string, Decimal, Date, bool>;

inline bool is_absent(const Value& v) { return std::holds_alternative<Absent>(v); }

// The text a value holds; empty for a value of any other kind.
inline std::string text_or_empty(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

}  // namespace rt
