// Reads sums, one per line ("-1234.56", any number of decimals), and writes the amount in words
// of each as UTF-8, one per line; a line that is not a number gives "?".
#include <iostream>
#include <string>

#include "documents/speeling.h"
#include "rt/decimal.h"
#include "rt/text.h"

int main() {
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto sum = rt::Decimal::parse(line);
    std::cout << (sum ? rt::to_utf8(SPEELING(*sum)) : std::string("?")) << '\n';
  }
  return 0;
}
