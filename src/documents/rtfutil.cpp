/*
 * Expands the "#expression^" macros of an RTF template, decodes hex escapes and loads a template
 * file. MACRORTF takes the first "#" and the next "^", cleans the text between them with
 * clean_macro_expression, evaluates it with evaluate_template_expression and formats the value
 * with macro_value_text, putting "ERROR" where any step fails. RTF2TXT turns some \'xx escapes
 * back into single bytes, and INITRTFFROMFILE returns a file's text without its final closing
 * brace.
 */
#include "documents/rtfutil.h"

#include "documents/macroexpr.h"
#include "rt/failure.h"
#include "rt/os.h"
#include "rt/text.h"

namespace documents {

namespace {
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string clean_macro_expression(std::string_view between) {
  std::string e = rt::trim_text(between);
  // Everything after the last ")" is dropped, so "UPPER(PAYER->NAME)\f1 " keeps
  // "UPPER(PAYER->NAME)"; text with no ")" leaves an empty expression, which fails to parse.
  std::size_t last = e.rfind(')');
  e = last == std::string::npos ? std::string() : e.substr(0, last + 1);
  // Whole control words: a font switch \f0 to \f20 and the paragraph mark \par go with the blank
  // that ends them; any other control word (\fs24, \pard, \f21) stays as it is.
  std::string out;
  out.reserve(e.size());
  for (std::size_t i = 0; i < e.size();) {
    if (e[i] == '\\' && i + 1 < e.size() && is_letter(e[i + 1])) {
      std::size_t j = i + 1;
      while (j < e.size() && is_letter(e[j])) ++j;
      std::string_view word(e.data() + i + 1, j - i - 1);
      std::size_t k = j;
      if (k < e.size() && e[k] == '-') ++k;
      std::size_t digits_from = k;
      while (k < e.size() && is_digit(e[k])) ++k;
      std::string_view number(e.data() + digits_from, k - digits_from);
      bool negative = digits_from > j;
      bool drop = false;
      // Only one or two digits with no minus count: \f7 and \f20 go, while \f21, \f020 and \f-1
      // stay.
      if (word == "f" && !negative && !number.empty() && number.size() <= 2) {
        int n = std::stoi(std::string(number));
        drop = n <= 20;
      } else if (word == "par" && k == j) {
        drop = true;
      }
      if (drop) {
        i = k;
        if (i < e.size() && e[i] == ' ') ++i;
      } else {
        out.append(e, i, k - i);
        i = k;
      }
      continue;
    }
    if (e[i] == '\\' && i + 1 < e.size()) {  // a control symbol such as \\ or \{
      out.append(e, i, 2);
      i += 2;
      continue;
    }
    out += e[i++];
  }
  return rt::replace_all(out, "\r\n", "");
}

std::optional<std::string> macro_value_text(const rt::Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* d = std::get_if<rt::Decimal>(&v)) {
    std::string t = d->text(d->scale());
    // Formatted like STR with one argument: 12.5 becomes "      12.5", ten characters wide.
    return t.size() < 10 ? std::string(10 - t.size(), ' ') + t : t;
  }
  if (const auto* d = std::get_if<rt::Date>(&v)) return d->dmy();
  return std::nullopt;  // a truth value or nothing
}

}  // namespace documents

std::string MACRORTF(std::string_view cText) {
  std::string text(cText);
  for (;;) {
    std::size_t hash = text.find('#');
    if (hash == std::string::npos) break;
    // A "^" before the first "#" is ordinary text.
    std::size_t caret = text.find('^', hash + 1);
    if (caret == std::string::npos) break;
    std::string macro = text.substr(hash, caret - hash + 1);
    std::string expression = documents::clean_macro_expression(std::string_view(text).substr(hash + 1, caret - hash - 1));
    std::optional<std::string> value;
    if (std::optional<rt::Value> v = documents::evaluate_template_expression(expression))
      value = documents::macro_value_text(*v);
    std::string put = value ? *value : std::string("ERROR");
    // Every copy of the same macro text is replaced at once, so a repeated macro is evaluated only
    // once.
    text = rt::replace_all(text, macro, put);
    // A value that holds a macro's marks again is not scanned again: the scan ends.
    if (put.find('#') != std::string::npos && put.find('^') != std::string::npos) break;
  }
  return text;
}

std::string RTF2TXT(std::string_view cText) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  out.reserve(cText.size());
  for (std::size_t i = 0; i < cText.size();) {
    // The test needs four characters from i, and hex() takes only lower-case letters, so \'C0 is
    // left as it is.
    if (cText[i] == '\\' && i + 3 < cText.size() && cText[i + 1] == '\'') {
      int hi = hex(cText[i + 2]), lo = hex(cText[i + 3]);
      if (hi >= 0 && lo >= 0) {
        int code = hi * 16 + lo;
        // Only codes C0 to FF and B9 become raw bytes; \'a0 and other codes stay as escapes.
        if (code >= 0xC0 || code == 0xB9) {
          out += static_cast<char>(code);
          i += 4;
          continue;
        }
      }
    }
    out += cText[i++];
  }
  return out;
}

std::string INITRTFFROMFILE(const std::string& cFile, const std::optional<std::string>& cTitle) {
  rt::Proc proc("INITRTFFROMFILE");
  std::string text;
  // A missing file or a directory gives empty text, so the result is just the title paragraph, or
  // nothing.
  if (rt::os::exists(cFile) && !rt::os::is_directory(cFile)) {
    rt::os::File f = rt::os::File::open_exclusive(cFile, rt::os::Mode::ReadOnly);
    text.resize(static_cast<std::size_t>(f.size()));
    text.resize(f.read_at(0, text.data(), text.size()));
  }
  // The document's closing brace goes, also when line breaks or blanks follow it.
  std::size_t end = text.find_last_not_of(" \t\r\n");
  // erase(end) removes the brace and any blanks after it, so more RTF can be appended before the
  // document is closed again.
  if (end != std::string::npos && text[end] == '}') text.erase(end);
  // \fs28 is in half-points, so the title is a bold 14-point paragraph.
  if (cTitle) text += "\r\n\\fs28\\b " + *cTitle + "\\b0\\par ";
  return text;
}
