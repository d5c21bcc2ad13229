/*
 * Checks UPPERR and LOWERR on each of the 256 byte values and on mixed strings. Ё, ё and Latin
 * letters pass through unchanged, and applying either function twice gives the same result as
 * applying it once.
 */
#include <gtest/gtest.h>

#include "rt/text.h"
#include "store/cyrillic.h"

namespace {
std::string all_bytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  return s;
}
}  // namespace

TEST(Cyrillic, OnlyThe32LetterPairsChange) {
  const std::string all = all_bytes();
  const std::string up = UPPERR(all), low = LOWERR(all);
  ASSERT_EQ(up.size(), 256u);
  ASSERT_EQ(low.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    const int u = static_cast<unsigned char>(up[b]), l = static_cast<unsigned char>(low[b]);
    // Upper-casing moves bytes 0xE0–0xFF down by 0x20, and lower-casing moves 0xC0–0xDF up by the
    // same step. Every other byte maps to itself.
    EXPECT_EQ(u, b >= 0xE0 ? b - 0x20 : b) << "UPPERR of byte " << b;
    EXPECT_EQ(l, b >= 0xC0 && b < 0xE0 ? b + 0x20 : b) << "LOWERR of byte " << b;
  }
  // The keyboard-row tables pair the same letters as the code page's alphabetical order.
  EXPECT_EQ(UPPERR("абвгдежзийклмнопрстуфхцчшщъыьэюя"), "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
}

TEST(Cyrillic, YoAndLatinPassThrough) {
  EXPECT_EQ(UPPERR(""), "");
  EXPECT_EQ(LOWERR(""), "");
  EXPECT_EQ(UPPERR("ёлка abc"), "ёЛКА abc");
  EXPECT_EQ(LOWERR("ЁЛКА ABC"), "Ёлка ABC");
  const std::string mixed = "Сумма 12,50 руб. (НДС) Ёж";
  EXPECT_EQ(UPPERR(UPPERR(mixed)), UPPERR(mixed));
  EXPECT_EQ(LOWERR(LOWERR(mixed)), LOWERR(mixed));
  EXPECT_EQ(UPPERR(mixed), "СУММА 12,50 РУБ. (НДС) ЁЖ");
  EXPECT_EQ(LOWERR(mixed), "сумма 12,50 руб. (ндс) Ёж");
}
