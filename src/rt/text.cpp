/*
 * Keeps text as Windows-1251 bytes in std::string and provides the program's comparisons, trims,
 * padding and ASCII case folding over those bytes, plus conversion to and from UTF-16, wide
 * strings and UTF-8. Blanks here mean the space character only, except that trim_text also strips
 * leading tabs, CR and LF. Every converter goes through unit_of and byte_of, which share one
 * 64-entry table for bytes 0x80 to 0xBF and use plain arithmetic for all other bytes.
 * wrap_to_width works with any width measure the caller passes, such as the screen measure of the
 * system boxes.
 */
#include "rt/text.h"

#include <algorithm>
#include <cstring>

namespace rt {

// "ab  " equals "ab", but " ab" does not, because only trailing spaces are cut. Tabs are not
// blanks here.
bool equal(std::string_view a, std::string_view b) {
  auto end = [](std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
  };
  std::size_t na = end(a), nb = end(b);
  return na == nb && std::memcmp(a.data(), b.data(), na) == 0;
}

// Bytes are compared as unsigned, so bytes from 0xC0 up sort after ASCII. When one text is a
// prefix of the other, the shorter one sorts first, so "ab" < "abc". Trailing blanks count here,
// unlike in equal, so "ab " > "ab".
int compare_bytes(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string rtrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

std::string ltrim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

std::string alltrim(std::string_view s) { return ltrim(rtrim(s)); }

// Leading tabs, CR and LF are stripped, but at the end only spaces go, through rtrim.
std::string trim_text(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  return rtrim(s.substr(i));
}

// "abcdef" at width 4 gives "abcd", and "ab" at width 4 gives "ab  ".
std::string pad_right(std::string_view s, std::size_t width) {
  std::string r(s.substr(0, std::min(width, s.size())));
  r.resize(width, ' ');
  return r;
}

std::string pad_left(std::string_view s, std::size_t width) {
  // A text that is too long keeps its left part: "abcdef" at width 4 gives "abcd", and "ab" gives
  // "  ab".
  if (s.size() >= width) return std::string(s.substr(0, width));
  return std::string(width - s.size(), ' ') + std::string(s);
}

std::string replace_all(std::string_view text, std::string_view what, std::string_view with) {
  if (what.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    // The search resumes after the replaced text, so the inserted text is never searched again.
    // Example: "aaa" with "aa" replaced by "b" gives "ba".
    std::size_t hit = text.find(what, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(with);
    pos = hit + what.size();
  }
  out.append(text.substr(pos));
  return out;
}

// Bytes 0x80 and above are left untouched, so Cyrillic letters keep their case.
std::string upper_ascii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

bool iequal_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::vector<std::string> wrap_to_width(std::string_view line, int room,
                                       const std::function<int(std::string_view)>& width) {
  std::vector<std::string> pieces;
  std::string rest(line);
  while (!rest.empty()) {
    if (width(rest) <= room) {
      pieces.push_back(rest);
      break;
    }
    // The longest prefix that fits (at least one character).
    std::size_t lo = 1, hi = rest.size();
    // The binary search relies on width growing with length. lo starts at 1, so each round removes
    // at least one character even when a single character is wider than room, and the outer loop
    // always ends.
    while (lo < hi) {
      std::size_t mid = (lo + hi + 1) / 2;
      if (width(std::string_view(rest).substr(0, mid)) <= room) lo = mid;
      else hi = mid - 1;
    }
    std::size_t cut = lo;
    // Back to the last blank inside it, unless the first word alone is too wide.
    if (rest[cut] != ' ') {
      // Example: "aaa bbb" where five characters fit gives lo 5. rest[5] is 'b', the blank is at
      // 3, so cut is 3, the piece is "aaa" and rest becomes "bbb". A blank at position 0 is not
      // used, so a leading word that is too wide is cut inside.
      std::size_t blank = rest.rfind(' ', cut);
      if (blank != std::string::npos && blank > 0) cut = blank;
    }
    std::string piece = rt::rtrim(rest.substr(0, cut));
    if (!piece.empty()) pieces.push_back(piece);
    // The blanks after the cut are skipped, so no piece starts with a blank.
    std::size_t next = rest.find_first_not_of(' ', cut);
    rest = next == std::string::npos ? std::string() : rest.substr(next);
  }
  return pieces;
}

std::vector<std::string> split_lines(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // Each round skips a run of CR and LF, then takes the text up to the next break.
  // "\r\n\r\na\r\nb\n" gives {"a", "b"}.
  while (i < s.size()) {
    while (i < s.size() && (s[i] == '\r' || s[i] == '\n')) ++i;
    std::size_t start = i;
    while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
    if (i > start) out.emplace_back(s.substr(start, i - start));
  }
  return out;
}

namespace {
// Unicode of the Windows-1251 bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
constexpr char16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Byte 0xC0 gives 0x0410 and 0xFF gives 0x044F by offset. Bytes 0x80 to 0xBF are looked up in
// kHigh at b - 0x80.
char16_t unit_of(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return static_cast<char16_t>(0x0410 + (b - 0xC0));
  return kHigh[b - 0x80];
}

// Does the reverse of unit_of. 0x0411 gives 0xC1 by offset; any other unit is searched for among
// the 64 table entries, and a unit found nowhere becomes '?'.
char byte_of(char16_t u) {
  if (u < 0x80) return static_cast<char>(u);
  if (u >= 0x0410 && u <= 0x044F) return static_cast<char>(0xC0 + (u - 0x0410));
  for (int i = 0; i < 64; ++i)
    if (kHigh[i] == u) return static_cast<char>(0x80 + i);
  return '?';
}
}  // namespace

// One UTF-16 unit per byte, so the result has exactly as many units as s has bytes.
std::u16string to_utf16(std::string_view s) {
  std::u16string r;
  r.reserve(s.size());
  for (char c : s) r.push_back(unit_of(static_cast<unsigned char>(c)));
  return r;
}

std::string from_utf16(std::u16string_view u) {
  std::string r;
  r.reserve(u.size());
  for (char16_t c : u) r.push_back(byte_of(c));
  return r;
}

#ifdef _WIN32
std::wstring to_wide(std::string_view s) {
  std::wstring r;
  r.reserve(s.size());
  for (char c : s) r.push_back(static_cast<wchar_t>(unit_of(static_cast<unsigned char>(c))));
  return r;
}

std::string from_wide(std::wstring_view w) {
  std::string r;
  r.reserve(w.size());
  for (wchar_t c : w) r.push_back(byte_of(static_cast<char16_t>(c)));
  return r;
}
#endif

// Every unit from unit_of is below 0x10000, so each byte becomes one to three UTF-8 bytes.
// Example: 0xC0 gives U+0410, which is written as 0xD0 0x90. The reserve of twice the size is only
// a first guess.
std::string to_utf8(std::string_view s) {
  std::string r;
  r.reserve(s.size() * 2);
  for (char c : s) {
    char16_t u = unit_of(static_cast<unsigned char>(c));
    if (u < 0x80) {
      r.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      r.push_back(static_cast<char>(0xC0 | (u >> 6)));
      r.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      r.push_back(static_cast<char>(0xE0 | (u >> 12)));
      r.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      r.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return r;
}

std::string from_utf8(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int len;
    // A byte that cannot start a sequence becomes '?', and only that byte is skipped. A sequence
    // cut short by the end of the text gives one '?' and ends the conversion.
    if (b < 0x80) { cp = b; len = 1; }
    else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; len = 2; }
    else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; len = 3; }
    else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; len = 4; }
    else { r.push_back('?'); ++i; continue; }
    if (i + len > s.size()) { r.push_back('?'); break; }
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    // Example: D0 90 gives (0x10 << 6) | 0x10 = 0x410, which becomes byte 0xC0. Code points above
    // 0xFFFF become '?'.
    r.push_back(cp > 0xFFFF ? '?' : byte_of(static_cast<char16_t>(cp)));
  }
  return r;
}

}  // namespace rt
