// The conversion is text substitution. The sum is first laid out as a coded string in which every
// digit is followed by a run of commas that tells its place; an ordered list of replacements then
// turns the codes into words. The order of the list matters: longer codes go before the shorter
// codes they contain, and the forms that depend on the class (один рубль, две тысячи) go before the
// class words that remain.
#include "documents/speeling.h"

#include <cstdint>
#include <string_view>

#include "rt/text.h"
#include "store/cyrillic.h"

namespace {

constexpr int kWidth = 15;

// The sum rounded half away from zero to kopecks, exactly, as "-123.45" right-aligned in 15
// characters; 15 asterisks when it does not fit (1 000 000 000 000 and more, -100 000 000 000
// and less).
std::string number_text(const rt::Decimal& sum) {
  // Magnitudes as unsigned 64-bit integers: exact, and no wider type is needed on 32-bit targets.
  constexpr std::uint64_t kLimit = 100000000000000ULL;  // 10^14 kopecks: 15 characters and more
  const std::int64_t units = sum.units();
  std::uint64_t mag = units < 0 ? static_cast<std::uint64_t>(-(units + 1)) + 1
                                : static_cast<std::uint64_t>(units);
  const int scale = sum.scale();
  if (scale <= 2) {
    for (int i = scale; i < 2; ++i) {
      if (mag >= kLimit) break;
      mag *= 10;
    }
  } else if (scale - 2 >= 19) {
    mag = 0;  // below half a kopeck: an int64 holds less than 10^19
  } else {
    std::uint64_t p = 1;
    for (int i = 2; i < scale; ++i) p *= 10;
    const std::uint64_t r = mag % p;
    mag /= p;
    if (r >= p - r) ++mag;  // half away from zero
  }
  if (mag >= kLimit) return std::string(kWidth, '*');
  const bool negative = units < 0 && mag != 0;
  std::string t = std::to_string(mag / 100) + '.';
  t += static_cast<char>('0' + mag % 100 / 10);
  t += static_cast<char>('0' + mag % 10);
  if (negative) t.insert(t.begin(), '-');
  if (t.size() > static_cast<std::size_t>(kWidth)) return std::string(kWidth, '*');
  return std::string(kWidth - t.size(), ' ') + t;
}

// Step 1: the number text laid into the pattern. "9" takes the next character of the number text,
// "." takes its decimal point, and each "," marks the place of the digit before it: after a digit
// it stays ",", after a blank or an asterisk it repeats that character, and a "-" moves right
// through it so that the sign ends directly before the first digit.
std::string coded(const std::string& number) {
  static constexpr std::string_view kPattern = "9,9,,9,,,,,,9,9,,9,,,,,9,9,,9,,,,9,9,,9,,,.99";
  std::string r;
  r.reserve(kPattern.size() + 1);
  std::size_t next = 0;
  for (char p : kPattern) {
    if (p == '9') {
      r += number[next++];
    } else if (p == '.') {
      ++next;
      r += '.';
    } else {
      char prev = r.back();
      if (prev >= '0' && prev <= '9') {
        r += ',';
      } else if (prev == '-') {
        r.back() = ' ';
        r += '-';
      } else {
        r += prev;
      }
    }
  }
  r += 'k';
  return r;
}

struct Row {
  std::string_view search, replace;
};

// Step 2, in this order. "c" hundreds, "d" tens, "e" units; after the units of a class its mark:
// "M" billions, "m" millions, "t" thousands, "." rubles; "k" ends the kopecks.
constexpr Row kRows[] = {
    {",,,,,,", "eM"},
    {",,,,,", "em"},
    {",,,,", "et"},
    {",,,", "e"},
    {",,", "d"},
    {",", "c"},
    // A ruble part of zero: its units digit is the first digit of the sum, with only blanks or the
    // sign before it. Elsewhere a zero units digit always follows the tens code "d".
    {" 0e.", " ноль рублей "},
    {"-0e.", "-ноль рублей "},
    {"0c0d0et", ""},
    {"0c0d0em", ""},
    {"0c0d0eM", ""},
    {"0c", ""},
    {"1c", "сто "},
    {"2c", "двести "},
    {"3c", "триста "},
    {"4c", "четыреста "},
    {"5c", "пятьсот "},
    {"6c", "шестьсот "},
    {"7c", "семьсот "},
    {"8c", "восемьсот "},
    {"9c", "девятьсот "},
    {"1d0e", "десять "},
    {"1d1e", "одиннадцать "},
    {"1d2e", "двенадцать "},
    {"1d3e", "тринадцать "},
    {"1d4e", "четырнадцать "},
    {"1d5e", "пятнадцать "},
    {"1d6e", "шестнадцать "},
    {"1d7e", "семнадцать "},
    {"1d8e", "восемнадцать "},
    {"1d9e", "девятнадцать "},
    {"0d", ""},
    {"2d", "двадцать "},
    {"3d", "тридцать "},
    {"4d", "сорок "},
    {"5d", "пятьдесят "},
    {"6d", "шестьдесят "},
    {"7d", "семьдесят "},
    {"8d", "восемьдесят "},
    {"9d", "девяносто "},
    {"0e", ""},
    {"5e", "пять "},
    {"6e", "шесть "},
    {"7e", "семь "},
    {"8e", "восемь "},
    {"9e", "девять "},
    {"1e.", "один рубль "},
    {"2e.", "два рубля "},
    {"3e.", "три рубля "},
    {"4e.", "четыре рубля "},
    {"1et", "одна тысяча "},
    {"2et", "две тысячи "},
    {"3et", "три тысячи "},
    {"4et", "четыре тысячи "},
    {"1em", "один миллион "},
    {"2em", "два миллиона "},
    {"3em", "три миллиона "},
    {"4em", "четыре миллиона "},
    {"1eM", "один миллиард "},
    {"2eM", "два миллиарда "},
    {"3eM", "три миллиарда "},
    {"4eM", "четыре миллиарда "},
    {"11k", "11 копеек"},
    {"12k", "12 копеек"},
    {"13k", "13 копеек"},
    {"14k", "14 копеек"},
    {"1k", "1 копейка"},
    {"2k", "2 копейки"},
    {"3k", "3 копейки"},
    {"4k", "4 копейки"},
    {".", "рублей "},
    {"t", "тысяч "},
    {"m", "миллионов "},
    {"M", "миллиардов "},
    {"k", " копеек"},
};

}  // namespace

std::string SPEELING(const rt::Decimal& nSum) {
  std::string s = coded(number_text(nSum));
  for (const Row& row : kRows) {
    if (s.find(row.search) != std::string::npos) s = rt::replace_all(s, row.search, row.replace);
  }
  s = rt::alltrim(s);
  if (s.empty()) return s;
  return UPPERR(s.substr(0, 1)) + s.substr(1);
}
