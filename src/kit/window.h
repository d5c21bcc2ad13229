// Windows of the kit: defined with a name and their named controls, shown and run in a message
// loop of their own until they are released.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/control.h"
#include "kit/style.h"
#include "kit/win.h"

namespace kit {

class Menu;
struct MenuSpec;

enum class WindowKind {
  Main,   // the program's main window; releasing it ends the run
  Modal,  // disables every other window of the program while it is open
  Child,  // owned by the main window, leaves it usable
};

enum class Centre { Screen, WorkArea, ScreenAcrossWorkAreaDown };

struct WindowSpec {
  std::string name;
  std::string caption;
  int x = 0, y = 0, width = 300, height = 200;  // outer size
  WindowKind kind = WindowKind::Modal;
  bool caption_bar = true;
  bool system_menu = true;  // with the close box
  bool minimize_button = false;
  bool maximize_button = false;
  bool resizable = false;
  int min_width = 0, max_width = 0;  // 0: no bound
  std::optional<Color> background;   // none: the system's window colour
  std::string icon = "MAIN";         // resource name; empty: none
  Font font;                         // default font of the controls
  std::function<void()> on_size;     // after a change of size, neither minimised nor maximised
  std::function<void()> on_release;  // when the window is released
};

class Window : public std::enable_shared_from_this<Window> {
 public:
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& name() const { return spec_.name; }
  HWND hwnd() const { return hwnd_; }
  WindowKind kind() const { return spec_.kind; }
  bool alive() const { return hwnd_ != nullptr; }

  // Controls, in the order they were added; names match without regard to case.
  template <class C, class Spec>
  C& add(const Spec& def) {
    auto c = std::make_unique<C>(*this, def);
    C& ref = *c;
    adopt(std::move(c));
    ref.create();
    return ref;
  }
  Control* find(std::string_view control_name) const;
  Control& control(std::string_view control_name) const;  // a failure when none
  template <class C>
  C& get(std::string_view control_name) const {
    auto* c = dynamic_cast<C*>(&control(control_name));
    if (!c) wrong_kind(control_name);
    return *c;
  }
  const std::vector<Control*>& controls() const { return order_; }

  Menu& set_menu(const MenuSpec& def);
  Menu* menu() const { return menu_.get(); }

  // Properties.
  std::string caption() const;
  void set_caption(std::string_view text);
  int col() const;
  int row() const;
  int width() const;   // outer
  int height() const;  // outer
  int client_width() const;
  int client_height() const;
  void move(int x, int y);
  void resize(int width, int height);
  Color background() const;
  HFONT font() const;
  const WindowSpec& def() const { return spec_; }

  void centre(Centre where);
  // Shows the window and runs its message loop until it is released. A modal window disables
  // every other window of the program meanwhile.
  void activate();
  // Closes and destroys the window with its controls.
  void release();

  // For control implementations.
  void paint_background(HDC dc, const RECT& client_rect);

 private:
  friend Window& define_window(const WindowSpec& def);
  friend LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM);
  friend void end_run(int);
  explicit Window(const WindowSpec& def);
  void create();
  void adopt(std::unique_ptr<Control> c);
  [[noreturn]] void wrong_kind(std::string_view control_name) const;
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  Control* control_of(HWND child) const;
  void enable_others_again();
  // The control that had the focus when the window was last deactivated (or disabled by a modal
  // window) gets it back when the window is active again, as in a dialog.
  void remember_focus();
  bool restore_focus();

  WindowSpec spec_;
  HWND hwnd_ = nullptr;
  std::map<std::string, std::unique_ptr<Control>> controls_;  // by upper-case name
  std::vector<Control*> order_;
  std::unique_ptr<Menu> menu_;
  std::vector<HWND> disabled_;  // windows a modal window disabled
  HWND focus_ = nullptr;        // the control to give the focus back to
  bool destroyed_ = false;
  bool shown_ = false;  // the size handler runs for changes after the window was first shown
};

// Defines a window (not shown yet). A name already defined is a failure.
Window& define_window(const WindowSpec& def);

// The control of a window, both by name: kit::get<kit::Label>("MainWin", "lblBaza").
Control& control(std::string_view window_name, std::string_view control_name);
template <class C>
C& get(std::string_view window_name, std::string_view control_name);

// Private messages of the kit.
constexpr UINT kMsgWake = WM_APP + 0x3A1;  // wakes a message loop
// From here on the messages belong to a test driver (set_window_message_hook).
constexpr UINT kMsgDriverFirst = WM_APP + 0x3B0;

}  // namespace kit

#include "kit/app.h"

namespace kit {
template <class C>
C& get(std::string_view window_name, std::string_view control_name) {
  return window(window_name).get<C>(control_name);
}
}  // namespace kit
