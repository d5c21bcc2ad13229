// What the order window "WinPlt" shares with its save while it is open.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace orders {

// The budget codes of the open window: the KBK_ of every visible record of KBK, in record order,
// as stored. Built when the window opens, emptied when it closes.
std::vector<std::string>& AKBK();

// The width of a character field of the order table, or `fallback` when the table has no such
// field: how many characters a box of that field takes, so that nothing typed is cut on saving.
int plt_field_width(std::string_view field, int fallback);

}  // namespace orders
