/*
 * Keeps one process-wide table of names that dialog checks read, keyed by the upper-cased name.
 * NameBinding objects point a name at a caller's variable, and publish writes through that pointer
 * so the variable gets the answer. A name nobody bound keeps its value in the unbound map until
 * forget_unbound clears it. Lookups try bound names before unbound ones.
 */
#include "ui/names.h"

#include <map>

#include "rt/text.h"

namespace ui {

namespace {
struct Names {
  std::map<std::string, rt::Value*> bound;   // by upper-case name
  std::map<std::string, rt::Value> unbound;  // made by a confirmation, for its checks only
};
Names& names() {
  static Names n;
  return n;
}
}  // namespace

NameBinding::NameBinding(std::string name, rt::Value& variable) : key_(rt::upper_ascii(name)) {
  auto& b = names().bound;
  auto it = b.find(key_);
  if (it != b.end()) previous_ = it->second;  // an inner binding hides an outer one
  b[key_] = &variable;
}

// Puts back the binding this one hid, so bindings on one name must end in reverse order of
// creation for the outer one to return.
NameBinding::~NameBinding() {
  auto& b = names().bound;
  if (previous_)
    b[key_] = previous_;
  else
    b.erase(key_);
}

rt::Value named_value(std::string_view name) {
  std::string key = rt::upper_ascii(name);
  auto& n = names();
  if (auto it = n.bound.find(key); it != n.bound.end()) return *it->second;
  if (auto it = n.unbound.find(key); it != n.unbound.end()) return it->second;
  return rt::Absent{};
}

bool name_exists(std::string_view name) {
  std::string key = rt::upper_ascii(name);
  return names().bound.count(key) || names().unbound.count(key);
}

namespace detail {

void publish(std::string_view name, const rt::Value& value) {
  std::string key = rt::upper_ascii(name);
  auto& n = names();
  if (auto it = n.bound.find(key); it != n.bound.end())
    *it->second = value;
  else
    n.unbound[key] = value;
}

void forget_unbound() { names().unbound.clear(); }

}  // namespace detail

}  // namespace ui
