/*
 * Finds the main and order windows by their registered names and acts on their controls only after
 * kit::find_window finds the window. Each action is therefore a no-op while its window is closed,
 * and typed_sum then gives zero. show_party passes the party through shown_party first, then pairs
 * each label name with the matching trimmed field.
 */
#include "ui/shared_windows.h"

#include <variant>

#include "kit/kit.h"
#include "rt/text.h"

namespace ui {

namespace main_window {

void refresh_register() {
  if (kit::Window* main = kit::find_window(kName))
    if (kit::Control* brw = main->find(kRegister)) brw->refresh();
}

void show_base_label(const std::string& text) {
  if (kit::Window* main = kit::find_window(kName))
    if (kit::Control* label = main->find(kBaseLabel)) label->set_text(text);
}

}  // namespace main_window

namespace order_window {

bool is_open() { return kit::find_window(kName) != nullptr; }

store::Party shown_party(store::Party party) {
  // Only rows whose member is a string member pointer are trimmed; rows holding any other member
  // type leave their field as it is.
  for (const store::FieldRow<store::Party>& f : store::kPartyFields)
    if (auto text = std::get_if<std::string store::Party::*>(&f.member)) party.*(*text) = rt::rtrim(party.*(*text));
  return party;
}

void show_party(bool payer, const store::Party& party) {
  kit::Window* w = kit::find_window(kName);
  if (!w) return;
  const PartyLabels& l = payer ? kPayerLabels : kRecipLabels;
  const store::Party p = shown_party(party);
  const std::pair<const char*, const std::string*> shown[] = {
      {l.name_f, &p.name_f},     {l.bank, &p.bank}, {l.sch_org, &p.sch_org}, {l.bik_bank, &p.bik_bank},
      {l.sch_bank, &p.sch_bank}, {l.inn, &p.inn},   {l.kpp, &p.kpp}};
  for (const auto& [label, value] : shown) w->control(label).set_text(*value);
}

void show_purpose(const std::string& text) {
  if (kit::Window* w = kit::find_window(kName)) w->control(kPurpose).set_text(text);
}

rt::Decimal typed_sum() {
  kit::Window* w = kit::find_window(kName);
  if (!w) return {};
  rt::Value typed = w->control(kSum).value();
  if (auto* d = std::get_if<rt::Decimal>(&typed)) return *d;
  // A typed text is parsed, and text that is not a number gives zero, as does any value that is
  // neither a Decimal nor a string.
  if (auto* t = std::get_if<std::string>(&typed)) return rt::Decimal::parse(*t).value_or(rt::Decimal());
  return {};
}

}  // namespace order_window

}  // namespace ui
