// Shared pieces of the Windows tests: the end of the run recorded instead of ending the
// process, the shell's "open" verb recorded instead of launched, scratch folders, and
// screenshots into the build folder.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"
#include "screenshot.h"
#include "script.h"

namespace harness {

// Installs the recording hooks for the life of a test and checks that every scripted step ran.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::vector<int> ends;            // exit codes passed to the end of the run
  std::vector<std::string> opened;  // files handed to the shell's "open" verb
};

// Keys as the user presses them, as steps for kit::script::sequence: each goes through the
// window's message loop (and so through the kit's handling of Enter and Tab) to the control that
// has the focus when its turn comes. Text (Windows-1251) is typed as WM_CHAR; "{Enter}", "{Tab}",
// "{S-Tab}" (with Shift held), "{BS}", "{Del}", "{Home}", "{End}" are keys, "{Paste}" is Ctrl+V.
// What a key causes has been handled when the step after the last one runs.
std::vector<kit::script::WindowStep> keys(std::string_view typed);
// Characters of any kind (UTF-16), typed the same way.
kit::script::WindowStep typing(std::wstring text);
// Steps one after another: keys(...) of several parts, checks between them.
std::vector<kit::script::WindowStep> steps(std::vector<std::vector<kit::script::WindowStep>> parts);
// A click of the left mouse button at (x, y) of a control's client area, through the loop.
void click(HWND control, int x, int y);
// Puts a text (Windows-1251; or UTF-16 for characters beyond the code page) on the clipboard.
void set_clipboard(HWND owner, const std::wstring& text);
// A double-click on a browse or a grid as the list view reports it to its window.
void double_click(kit::Control& list);

// Where a control stands in its window's client area.
struct Place {
  int x, y, w, h;
  friend bool operator==(const Place&, const Place&) = default;
  friend std::ostream& operator<<(std::ostream& o, const Place& p) {
    return o << "(" << p.x << ", " << p.y << ", " << p.w << " x " << p.h << ")";
  }
};
Place place(kit::Window& w, std::string_view name);

// The presses of a window's frame or caption bar posted to the loop (what dragging a drawn title
// strip starts), seen through a WH_GETMESSAGE hook while it lives. Each is recorded and then
// dropped: under Xvfb no mouse button is really held, and the system's move loop would wait for it.
class PostedCaptionPresses {
 public:
  struct Seen {
    HWND hwnd;
    WPARAM wp;  // the hit-test code
    LPARAM lp;
  };
  static inline std::vector<Seen> seen;
  PostedCaptionPresses();
  ~PostedCaptionPresses();
  PostedCaptionPresses(const PostedCaptionPresses&) = delete;
  PostedCaptionPresses& operator=(const PostedCaptionPresses&) = delete;

 private:
  HHOOK hook_;
};

// Counts the kit's beeps (a refused key or paste) while it lives.
class Beeps {
 public:
  Beeps();
  ~Beeps();
  int count() const { return *count_; }

 private:
  std::shared_ptr<int> count_ = std::make_shared<int>(0);
};

// A new empty folder under the system's temporary folder (Windows path, no trailing "\").
std::string scratch_folder(const std::string& name);
bool exists(const std::string& path);
// Saves the window as build/<kind>/screenshots/<name>.png and returns the path.
std::string screenshot(HWND hwnd, const std::string& name);
std::string utf8(const std::string& cp1251);
// A path as a Windows program takes it: one of the build machine ("/...") is seen through drive Z:.
std::wstring windows_path(std::string path);
// The build machine's path of a Windows path (Wine's own function); empty when there is none.
std::string unix_path(const std::string& path);

}  // namespace harness
