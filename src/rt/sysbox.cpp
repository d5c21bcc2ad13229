#include "rt/sysbox.h"

#include <cstdio>
#include <utility>

#include "rt/text.h"

namespace rt {

namespace {
SysBoxHandler& handler() {
  static SysBoxHandler h;
  return h;
}

bool show(SysBox kind, std::string_view title, std::string_view text) {
  std::string t(title), x(text);
  if (handler()) return handler()(kind, t, x);
  return platform_sysbox(kind, t, x);
}
}  // namespace

void stop_box(std::string_view title, std::string_view text) { show(SysBox::Stop, title, text); }

bool ask_yes_no(std::string_view title, std::string_view text) {
  return show(SysBox::YesNo, title, text);
}

SysBoxHandler set_sysbox_handler(SysBoxHandler h) { return std::exchange(handler(), std::move(h)); }

#ifndef _WIN32
// Without a window system (the native tools): the box is written to stderr; a question is
// answered No, the answer that stops the operation that asked.
bool platform_sysbox(SysBox kind, const std::string& title, const std::string& text) {
  std::fprintf(stderr, "[%s] %s%s\n", to_utf8(title).c_str(), to_utf8(text).c_str(),
               kind == SysBox::YesNo ? " -> No" : "");
  return false;
}
#endif

}  // namespace rt
