// Text rules of the program: Windows-1251 bytes in std::string, compared and ordered
// the way the tables and lists expect.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Equal when the same after trailing blanks are ignored; leading blanks count.
bool equal(std::string_view a, std::string_view b);

// Windows-1251 byte order (unsigned bytes): digits, Latin, Ё ё, А-Я, а-я. <0, 0, >0.
int compare_bytes(std::string_view a, std::string_view b);

std::string alltrim(std::string_view s);   // blanks at both ends
std::string rtrim(std::string_view s);     // trailing blanks
std::string ltrim(std::string_view s);     // leading blanks
// Leading blanks, tabs, CR and LF, and trailing blanks: how a typed text is cleaned.
std::string trim_text(std::string_view s);

// A character field's value: cut to width, padded with blanks to width.
std::string pad_right(std::string_view s, std::size_t width);
std::string pad_left(std::string_view s, std::size_t width);

// Every occurrence, scanning from the left, never overlapping. An empty `what` replaces nothing.
std::string replace_all(std::string_view text, std::string_view what, std::string_view with);

// ASCII-only case folding, for names of windows, controls, fields and files.
std::string upper_ascii(std::string_view s);
bool iequal_ascii(std::string_view a, std::string_view b);

// Split at every run of CR and LF; empty pieces are dropped.
std::vector<std::string> split_lines(std::string_view s);
// Breaks one line into pieces no wider than `room` as `width` measures them: between words where
// it can, inside a word that is too wide by itself. Blanks at a break are dropped.
std::vector<std::string> wrap_to_width(std::string_view line, int room,
                                       const std::function<int(std::string_view)>& width);

// Windows-1251 <-> UTF-8 / UTF-16 (our own table of the code page): the program's one converter,
// for what the user sees (kit), file names (rt/os), system boxes, tests and files written for
// other tools. Every byte goes to Unicode and back unchanged (0x98, which the code page leaves
// unassigned, as U+0098, as Windows maps it); characters outside the code page become '?'.
std::u16string to_utf16(std::string_view cp1251);
std::string from_utf16(std::u16string_view u16);
std::string to_utf8(std::string_view cp1251);
std::string from_utf8(std::string_view utf8);
#ifdef _WIN32
// The same for the W functions of Windows, whose wchar_t is a UTF-16 unit.
std::wstring to_wide(std::string_view cp1251);
std::string from_wide(std::wstring_view w);
#endif

}  // namespace rt
