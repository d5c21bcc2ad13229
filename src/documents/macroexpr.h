// The expressions that an RTF template may embed between "#" and "^" (MACRORTF). A template comes
// from outside the program, so its expressions are evaluated by a small evaluator of our own that
// knows only what a template needs and can do nothing but compute:
//   - field references ALIAS->FIELD of the open tables (reading the current record only);
//   - text ("..." or '...'), number (12, 3.5) and date (0d20260214) literals, .T. and .F.;
//   - + - * / on numbers, + on texts, date + days, date - days, date - date; comparisons
//     = == != <> < <= > >= and .AND. .OR. .NOT. for IIF;
//   - the functions listed by template_functions(): text, number and date conversions and the
//     program's own pure functions SPEELING, UPPERR and LOWERR.
// Any other name, a function that would touch files, processes, the tables' positions or the
// windows, a syntax error or a value of the wrong kind makes the expression fail.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/value.h"

namespace documents {

// The value of the expression; nullopt when it does not compile, names something unknown or
// fails while it is evaluated.
std::optional<rt::Value> evaluate_template_expression(std::string_view expression);

// The functions a template expression may call, in upper case.
std::vector<std::string> template_functions();

}  // namespace documents
