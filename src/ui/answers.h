// Small helpers of window code for what the user is told and what the user chose.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/globals.h"
#include "rt/value.h"
#include "ui/msgmy.h"

namespace ui {

// A message in the program's box, under the program's name, with one "Ok".
inline void say(const std::string& text) { MSGMY(CNAMEAPP, text, std::nullopt, 0); }

// The item of a list whose number (from 1) a drop-down list holds; empty when none is chosen.
inline std::string list_item(const std::vector<std::string>& items, int n) {
  return n >= 1 && n <= static_cast<int>(items.size()) ? items[static_cast<std::size_t>(n - 1)] : std::string();
}

// The number a list row of the record-input dialog answered; 0 when none.
inline long chosen(const rt::Value& answer) {
  if (const auto* n = std::get_if<rt::Decimal>(&answer)) return static_cast<long>(n->rescaled(0).units());
  return 0;
}

}  // namespace ui
