/*
 * Two checks for names built from user input: one for each character, and one for the whole stem
 * before its first dot.
 */
#include "rt/filename.h"

#include <array>
#include <string>

#include "rt/text.h"

namespace rt {

bool forbidden_in_file_name(unsigned char c) {
  if (c < 32) return true;
  switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      return false;
  }
}

bool windows_device_name(std::string_view stem) {
  // Trailing blanks are trimmed and the case is folded before comparing, so "con " and "Con" match
  // CON.
  const std::string s = upper_ascii(rtrim(stem));
  static constexpr std::array<std::string_view, 6> plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view p : plain)
    if (s == p) return true;
  // Only digits 1 to 9 count, so "COM0" and the five-character "COM10" are not device names here.
  return s.size() == 4 && (s.starts_with("COM") || s.starts_with("LPT")) && s[3] >= '1' && s[3] <= '9';
}

}  // namespace rt
