#include "store/cyrillic.h"

#include <array>

namespace {

// The letter pairs in the order of the Russian keyboard rows: the n-th capital and the n-th
// lower-case letter are the same letter. Windows-1251 bytes (the sources are compiled to 1251).
constexpr char kCapitals[] = "ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ";
constexpr char kLowers[] = "йцукенгшщзхъфывапролджэячсмитьбю";
static_assert(sizeof kCapitals == 33 && sizeof kLowers == 33, "32 one-byte letters each");

using Map = std::array<unsigned char, 256>;

// A byte-to-byte map built once from the two tables: `from`'s letters become `to`'s letters at
// the same position, every other byte maps to itself.
Map make_map(const char* from, const char* to) {
  Map m{};
  for (int b = 0; b < 256; ++b) m[b] = static_cast<unsigned char>(b);
  for (int i = 0; i < 32; ++i) m[static_cast<unsigned char>(from[i])] = static_cast<unsigned char>(to[i]);
  return m;
}

std::string convert(std::string_view text, const Map& m) {
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    out[i] = static_cast<char>(m[static_cast<unsigned char>(text[i])]);
  return out;
}

}  // namespace

std::string UPPERR(std::string_view cText) {
  static const Map m = make_map(kLowers, kCapitals);
  return convert(cText, m);
}

std::string LOWERR(std::string_view cText) {
  static const Map m = make_map(kCapitals, kLowers);
  return convert(cText, m);
}
