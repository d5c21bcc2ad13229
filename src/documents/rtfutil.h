// RTF text utilities: expanding the expressions a template embeds between "#" and "^"
// (MACRORTF), turning the RTF escapes of Cyrillic letters back into characters (RTF2TXT) and
// opening an RTF document for appending (INITRTFFROMFILE). Texts are Windows-1251 RTF source
// handled as plain text.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "rt/value.h"

// Every macro "#expression^" replaced by the expression's value: a text as it is, a number in
// its default form (right-aligned in at least ten characters), a date as dd.mm.yyyy; "ERROR" when
// the expression does not compile, names something unknown, fails, or gives another kind of
// value. The font switches \f0 to \f20, paragraph marks \par and line breaks an editor put into
// an expression are removed first, and the expression ends at its last ")".
std::string MACRORTF(std::string_view cText);

// Every escape \'xx (two lower-case hexadecimal digits) of a letter А-я or of № replaced by that
// Windows-1251 byte; every other escape stays.
std::string RTF2TXT(std::string_view cText);

// The RTF file cFile without its closing "}" (and what follows it), then, when cTitle is given,
// a paragraph of the title in bold 14 pt. A missing file reads as the empty text.
std::string INITRTFFROMFILE(const std::string& cFile, const std::optional<std::string>& cTitle = std::nullopt);

namespace documents {

// The expression of a macro as MACRORTF cleans it (without the "#" and the "^").
std::string clean_macro_expression(std::string_view between);
// The text MACRORTF puts in for a value; nullopt for "ERROR".
std::optional<std::string> macro_value_text(const rt::Value& v);

}  // namespace documents
