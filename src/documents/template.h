// RTF templates with placeholders: the list of accepted names, the check that normalises a
// template's bracketed placeholders to bare names (CLEARTAGRTF, CREATEBLANK), and the filling of
// the names that describe one payment order and its two parties (TRANBLANK).
//
// All texts are Windows-1251 RTF source handled as plain text; nothing is parsed as RTF.
#pragma once
#include <array>
#include <bitset>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The 38 accepted placeholder names in their fixed order: the register's own names (TABLEA, NPP,
// PERIOD, TODAY, ITSUM), then the 33 names that TRANBLANK fills, in the order of filling.
extern const std::array<std::string_view, 38> kBlankNames;
// The first five of kBlankNames are the register's; TRANBLANK fills the rest.
constexpr std::size_t kFirstOrderName = 5;

// Checks a template and returns it with every bracketed span replaced by the upper-case Latin
// letters and "_" it contains; the empty text when the template is rejected (the user has then
// been told in a stop box, or has answered No to the question about an unknown name).
std::string CLEARTAGRTF(std::string_view cText, const std::vector<std::string>& aTags);

// CLEARTAGRTF with the 38 accepted names.
std::string CREATEBLANK(std::string_view cText);

// Fills the 33 order names of a checked template (or a part of one) from the current records of
// the open tables PLT, PAYER and RECIP; cSum is the caller's text for SUM_N. Moves no table.
std::string TRANBLANK(std::string_view cText, std::string_view cSum);

namespace documents {

// A text taken from a table, made safe for RTF: "\", "{" and "}" each get a backslash before it,
// and each line break (CR LF, or a lone CR or LF), which an RTF reader would pass over and so run
// the lines together, becomes the line break "\line" with the blank that ends the control word.
// `crlf`, when given, takes the place of each CR LF pair instead (the purpose of a payment order
// is cut into paragraphs).
std::string rtf_escape(std::string_view text, std::string_view crlf = "\\line ");

// Which of kBlankNames occur in a text.
std::bitset<kBlankNames.size()> names_in(std::string_view text);
// TRANBLANK over a text that holds only the names marked in `present` (names_in of the text, or
// of the template it was cut from): the values of the other names are not worked out.
std::string fill_order(std::string_view text, std::string_view sum,
                       const std::bitset<kBlankNames.size()>& present);

// Puts each name's value in place of the name in `text`, in one pass. `rows` are in the order of
// precedence: where occurrences of names overlap in the text, the result is that of replacing the
// rows one after the other in that order, each over the whole text, except that a value once put
// in is never searched by the rows that follow (values are copied verbatim).
std::string fill_names(std::string_view text,
                       const std::vector<std::pair<std::string_view, std::string>>& rows);

// fill_names in two steps, for a text filled many times over (a register's row): where the names
// stand is found once, then each filling only copies. plan_names finds the occurrences that
// fill_names would replace (names in the order of precedence); fill_planned appends the text with
// hole i's occurrence replaced by values[holes[i].row].
struct FillPlan {
  struct Hole {
    std::size_t pos, len, row;
  };
  std::string text;
  std::vector<Hole> holes;  // by position, none overlapping
};
FillPlan plan_names(std::string_view text, const std::vector<std::string_view>& names);
void fill_planned(const FillPlan& plan, const std::vector<std::string_view>& values,
                  std::string& out);

// The order names' values for the current order and its parties (as TRANBLANK fills them), in
// the order of filling, each paired with its name; only the names marked in `present`.
std::vector<std::pair<std::string_view, std::string>> order_values(
    std::string_view sum, const std::bitset<kBlankNames.size()>& present);

}  // namespace documents
