/*
 * Test helpers for driving the kit's windows under Wine. KitTest records the end of the run and
 * each shell "open" in its own vectors from SetUp on, and TearDown clears every hook, then fails
 * the test if scripted steps are left over or windows are still open. keys and typing build steps
 * that, when the script runs them, post messages to whichever control has the focus at that
 * moment. The remaining helpers handle files, paths, the clipboard, the mouse and a thread-local
 * message hook that records caption presses.
 */
#include "harness.h"

#include <cstring>

#include "kit/window.h"
#include "rt/text.h"

namespace harness {

void KitTest::SetUp() {
  kit::script::reset();
  // Both lambdas capture this, so TearDown must clear them before the fixture is destroyed.
  kit::set_end_hook([this](int code) { ends.push_back(code); });
  kit::set_shell_open_hook([this](HWND, const std::string& file) { opened.push_back(file); });
}

void KitTest::TearDown() {
  // Checked before reset, which would otherwise discard the count of steps that never ran.
  EXPECT_EQ(kit::script::pending(), 0u) << "scripted steps that never ran";
  kit::script::reset();
  kit::set_end_hook({});
  kit::set_shell_open_hook({});
  kit::set_screen_hook({});
  kit::set_work_area_hook({});
  kit::set_program_folder_hook({});
  EXPECT_TRUE(kit::window_names().empty()) << "windows left open";
}

namespace {
// Deletes the folder and everything under it, depth first. Every failure is ignored, so a missing
// path simply does nothing.
void remove_tree(const std::wstring& path) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring n = fd.cFileName;
      // Skipping these entries keeps the recursion from climbing into the folder itself or its
      // parent.
      if (n == L"." || n == L"..") continue;
      std::wstring p = path + L"\\" + n;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        remove_tree(p);
      else
        DeleteFileW(p.c_str());
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryW(path.c_str());
}
}  // namespace

namespace {

void post_key(UINT vk) {
  HWND f = GetFocus();
  PostMessageW(f, WM_KEYDOWN, vk, 1);
  // The key-up lParam has a repeat count of 1, bit 30 set (the key was down before) and bit 31 set
  // (it is being released).
  PostMessageW(f, WM_KEYUP, vk, 0xC0000001);
}

void hold_shift(bool down) {
  BYTE state[256];
  GetKeyboardState(state);
  // Bit 0x80 marks a key as down. Both the generic and the left Shift are set so that a query of
  // either one sees it held. Only this thread's keyboard state is changed.
  state[VK_SHIFT] = down ? 0x80 : 0;
  state[VK_LSHIFT] = down ? 0x80 : 0;
  SetKeyboardState(state);
}

}  // namespace

std::vector<kit::script::WindowStep> keys(std::string_view typed) {
  std::vector<kit::script::WindowStep> steps;
  std::size_t i = 0;
  while (i < typed.size()) {
    if (typed[i] == '{') {
      // Example: "ab{Enter}c" gives typing(L"ab"), then a step that posts VK_RETURN, then
      // typing(L"c").
      std::size_t end = typed.find('}', i);
      std::string name(typed.substr(i + 1, end - i - 1));
      i = end + 1;
      if (name == "S-Tab") {
        steps.push_back([](kit::Window&) {
          hold_shift(true);
          post_key(VK_TAB);
        });
        // Shift is released one step later, so it is still held while the loop handles the posted
        // Tab.
        steps.push_back([](kit::Window&) { hold_shift(false); });
        continue;
      }
      if (name == "BS" || name == "Paste") {
        // Both are sent as WM_CHAR characters: backspace, and 0x16, the character that Ctrl+V
        // produces.
        const wchar_t ch = name == "BS" ? L'\b' : 0x16;
        steps.push_back([ch](kit::Window&) { PostMessageW(GetFocus(), WM_CHAR, ch, 1); });
        continue;
      }
      UINT vk = name == "Enter" ? VK_RETURN : name == "Tab" ? VK_TAB : name == "Del" ? VK_DELETE
              : name == "Home"  ? VK_HOME   : name == "End" ? VK_END : 0;
      // An unknown name fails the test.
      EXPECT_NE(vk, 0u) << "no key " << name;
      steps.push_back([vk](kit::Window&) { post_key(vk); });
      continue;
    }
    // Clamping to size turns a missing '{' (npos) into the end of the text.
    std::size_t end = std::min(typed.find('{', i), typed.size());
    steps.push_back(typing(rt::to_wide(typed.substr(i, end - i))));
    i = end;
  }
  return steps;
}

kit::script::WindowStep typing(std::wstring text) {
  // The step keeps its own copy of the text, because it runs long after this call has returned.
  return [text](kit::Window&) {
    for (wchar_t ch : text) PostMessageW(GetFocus(), WM_CHAR, ch, 1);
  };
}

std::vector<kit::script::WindowStep> steps(std::vector<std::vector<kit::script::WindowStep>> parts) {
  std::vector<kit::script::WindowStep> all;
  for (auto& p : parts)
    for (auto& s : p) all.push_back(std::move(s));
  return all;
}

void click(HWND control, int x, int y) {
  // The move comes first, so a control sees the pointer arrive before the press.
  PostMessageW(control, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void set_clipboard(HWND owner, const std::wstring& w) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  // The size includes the terminating null. Once SetClipboardData succeeds, the system owns this
  // memory.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(mem), w.c_str(), (w.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(mem);
  SetClipboardData(CF_UNICODETEXT, mem);
  CloseClipboard();
}

Beeps::Beeps() {
  // The hook holds its own copy of the shared pointer, so the counter outlives it even if the hook
  // is called late.
  kit::set_beep_hook([count = count_] { ++*count; });
}
Beeps::~Beeps() { kit::set_beep_hook({}); }

std::string scratch_folder(const std::string& name) {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring path = std::wstring(tmp) + L"korvell-" + rt::to_wide(name);
  // Any leftover folder from an earlier run is removed, so the returned folder starts empty.
  remove_tree(path);
  CreateDirectoryW(path.c_str(), nullptr);
  return rt::from_wide(path);
}

bool exists(const std::string& path) {
  return GetFileAttributesW(rt::to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string screenshot(HWND hwnd, const std::string& name) {
  std::string dir = KORVELL_BINARY_DIR "/screenshots";
  CreateDirectoryA(dir.c_str(), nullptr);
  std::string path = dir + "/" + name + ".png";
  EXPECT_TRUE(kit::save_png(hwnd, path)) << path;
  return path;
}

std::string utf8(const std::string& cp1251) { return rt::to_utf8(cp1251); }

std::wstring windows_path(std::string path) {
  if (!path.empty() && path[0] == '/') {  // a path of the build machine, seen through drive Z:
    for (char& c : path)
      if (c == '/') c = '\\';
    // Example: "/tmp/a.dbf" becomes "Z:\tmp\a.dbf".
    path = "Z:" + path;
  }
  return rt::to_wide(path);
}

void double_click(kit::Control& list) {
  NMITEMACTIVATE nm{};
  nm.hdr.hwndFrom = list.hwnd();
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list.hwnd()));
  nm.hdr.code = NM_DBLCLK;
  // An iItem of -1 names no row. SendMessageW runs the parent's handler before returning, while nm
  // is still on the stack.
  nm.iItem = -1;
  SendMessageW(GetParent(list.hwnd()), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

Place place(kit::Window& w, std::string_view name) {
  kit::Control& c = w.control(name);
  return {c.col(), c.row(), c.width(), c.height()};
}

namespace {
LRESULT CALLBACK record_caption_press(int code, WPARAM wp, LPARAM lp) {
  auto* m = reinterpret_cast<MSG*>(lp);
  // Only removed messages are taken, so a message that is merely peeked is not recorded twice.
  // Turning it into WM_NULL makes the window ignore it.
  if (code == HC_ACTION && wp == PM_REMOVE && m->message == WM_NCLBUTTONDOWN) {
    PostedCaptionPresses::seen.push_back({m->hwnd, m->wParam, m->lParam});
    m->message = WM_NULL;
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}
}  // namespace

PostedCaptionPresses::PostedCaptionPresses() {
  // The vector is static so that the hook procedure, a plain function, can reach it. It is cleared
  // each time a recorder starts.
  seen.clear();
  hook_ = SetWindowsHookExW(WH_GETMESSAGE, record_caption_press, nullptr, GetCurrentThreadId());
}

PostedCaptionPresses::~PostedCaptionPresses() { UnhookWindowsHookEx(hook_); }

std::string unix_path(const std::string& path) {
  using Fn = char*(CDECL*)(LPCWSTR);
  auto fn = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  // The function is looked up at run time. Outside Wine it is absent, and the result is an empty
  // string.
  if (!fn) return {};
  char* p = fn(rt::to_wide(path).c_str());
  if (!p) return {};
  std::string s = p;
  // The string is copied first, then the returned buffer is freed from the process heap.
  HeapFree(GetProcessHeap(), 0, p);
  return s;
}

}  // namespace harness

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
