/*
 * Keeps a per-thread stack of procedure names. Each Proc pushes its name when created and pops it
 * when destroyed, so Proc objects must end in reverse order of creation; each Failure copies the
 * stack, innermost first.
 */
#include "rt/failure.h"

namespace rt {

namespace {
std::vector<const char*>& stack() {
  static thread_local std::vector<const char*> s;
  return s;
}
}  // namespace

Proc::Proc(const char* name) { stack().push_back(name); }
Proc::~Proc() { stack().pop_back(); }

std::vector<std::string> procedure_chain() {
  const auto& s = stack();
  return std::vector<std::string>(s.rbegin(), s.rend());
}

Failure::Failure(const std::string& message, Cause cause)
    : std::runtime_error(message), procedures_(procedure_chain()), cause_(cause) {}

}  // namespace rt
