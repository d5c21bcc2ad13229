// Named values that a dialog's checks read. The record-input dialog publishes each answer under
// its row's name before the checks run. A caller that wants to keep a published answer binds the
// name to a variable of its own for as long as the binding lives; a name that nobody bound is
// kept only for the confirmation that published it. Names match without regard to case.
#pragma once
#include <string>
#include <string_view>

#include "rt/value.h"

namespace ui {

class NameBinding {
 public:
  NameBinding(std::string name, rt::Value& variable);
  ~NameBinding();
  NameBinding(const NameBinding&) = delete;
  NameBinding& operator=(const NameBinding&) = delete;

 private:
  std::string key_;
  rt::Value* previous_ = nullptr;
};

// The value under the name: absent when nothing is published or bound under it.
rt::Value named_value(std::string_view name);
bool name_exists(std::string_view name);

namespace detail {
// Stores the value under the name: into the bound variable, else into a value of the
// confirmation, which `forget_unbound` drops.
void publish(std::string_view name, const rt::Value& value);
void forget_unbound();
}  // namespace detail

}  // namespace ui
