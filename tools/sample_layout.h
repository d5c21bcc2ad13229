// The layout of each table the sample-data tool writes (README.md lists it): the one layout that
// the tests, the benchmarks and the fuzz targets make their tables with. A caller whose case needs
// another changes only that: a field of another width (resized) or kind (field_of).
// Header only: the fuzz targets build with no more than the portable layers' sources.
#pragma once
#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbf/dbf.h"
#include "refbooks/core/books_core.h"
#include "store/tables.h"

namespace sample {

namespace layout {

inline constexpr dbf::FieldType C = dbf::FieldType::Character, N = dbf::FieldType::Numeric,
                                D = dbf::FieldType::Date;

// regpay: the payment orders.
inline std::vector<dbf::FieldSpec> orders() {
  namespace f = store::plt;
  return {{f::ID_PAYER, C, 6}, {f::ID_RECIP, C, 6}, {f::PAYER_, C, 40},  {f::RECIP_, C, 40},
          {f::N_POR, C, 10},   {f::D_POR, D, 8},    {f::V_POR, C, 10},   {f::S_POR, N, 15, 2},
          {f::ST_N, C, 2},     {f::VID_OP, C, 2},   {f::NAZ_PL, C, 2},   {f::KOD_, C, 25},
          {f::SR_PL, D, 8},    {f::OCH_PL, C, 2},   {f::REZ_POL, C, 20}, {f::KBK_, C, 20},
          {f::OKTMO_, C, 11},  {f::OSN_PL, C, 3},   {f::N_PER, C, 10},   {f::N_DOK, C, 15},
          {f::D_DOK, C, 10},   {f::T_PL, C, 2},     {f::NAZNACH_, C, 210}};
}

// payer and recip: the organisations, alike.
inline std::vector<dbf::FieldSpec> parties() {
  namespace f = store::org;
  return {{f::ID_ORG, C, 6},    {f::NAME_S, C, 40},  {f::NAME_F, C, 160},  {f::INN_, C, 12},
          {f::KPP_, C, 9},      {f::OKTMO_, C, 11},  {f::SCH_ORG, C, 20},  {f::BANK_, C, 100},
          {f::BIK_BANK, C, 9},  {f::SCH_BANK, C, 20}};
}

// kbk: the budget codes.
inline std::vector<dbf::FieldSpec> budget_codes() {
  return {{store::kbk::NAME_, C, 100}, {store::kbk::KBK_, C, 20}};
}

// shn: the purpose templates.
inline std::vector<dbf::FieldSpec> purposes() {
  return {{store::shn::NAME_, C, 50}, {store::shn::NZN_1, C, 210}, {store::shn::NDS_, N, 4, 1}};
}

// banks: the bank directory.
inline std::vector<dbf::FieldSpec> banks() {
  namespace f = refbooks::bank;
  return {{f::GOR_, C, 40}, {f::NAI_, C, 100}, {f::SCH_, C, 20}, {f::BIC_, C, 9}};
}

}  // namespace layout

// The field `name` of `fields`, to be changed in place; std::invalid_argument when there is none,
// so that a misspelt name does not leave the layout silently unchanged.
inline dbf::FieldSpec& field_of(std::vector<dbf::FieldSpec>& fields, std::string_view name) {
  auto f = std::find_if(fields.begin(), fields.end(), [name](const dbf::FieldSpec& s) { return s.name == name; });
  if (f == fields.end()) throw std::invalid_argument("the layout has no field " + std::string(name));
  return *f;
}

// `fields` with the fields named made as wide as given (their kinds and decimals kept).
inline std::vector<dbf::FieldSpec> resized(std::vector<dbf::FieldSpec> fields,
                                           std::initializer_list<std::pair<std::string_view, int>> widths) {
  for (const auto& [name, width] : widths) field_of(fields, name).width = width;
  return fields;
}

}  // namespace sample
