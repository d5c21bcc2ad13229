// The about window, driven under Wine inside the program's own run (MAIN with the sample data in a
// scratch program folder): its layout, the one window however often it is asked for, the link
// with its hand pointer, the title strip, and the link opened for real through the shell by a
// recorder that the test registers in the prefix as the handler of web addresses.
#include <fstream>
#include <iterator>

#include "dbf/dbf.h"
#include "harness.h"
#include "rt/text.h"
#include "kit/flatbutton.h"
#include "kit/image.h"
#include "shell/shell.h"
#include "tools/sample_data.h"
#include "ui/msgmy.h"
#include "ui/winfuncs.h"

using harness::PostedCaptionPresses;
using harness::windows_path;
using kit::script::when_active;

namespace {

struct Place {
  int x, y, w, h;
  friend bool operator==(const Place&, const Place&) = default;
};
Place place(kit::Window& w, const char* name) {
  kit::Control& c = w.control(name);
  return Place{c.col(), c.row(), c.width(), c.height()};
}
std::string face_of(HFONT font, LOGFONTW* out = nullptr) {
  LOGFONTW lf{};
  GetObjectW(font, sizeof lf, &lf);
  if (out) *out = lf;
  return rt::from_wide(lf.lfFaceName);
}

class AboutTest : public harness::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    app = harness::scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    CreateDirectoryW(rt::to_wide(app + "\\DATA").c_str(), nullptr);
    sample::write_data(app + "\\DATA", sample::Options{.banks = 5, .orders = 2});
    kit::set_program_folder_hook([this] { return app; });
  }
  void TearDown() override {
    dbf::workspace().close_all();
    KitTest::TearDown();
  }
  std::string app;
};

}  // namespace

TEST_F(AboutTest, OneWindowWithItsLayoutLinkAndTitleStripLeavingTheMainWindowUsable) {
  PostedCaptionPresses presses;
  HWND about = nullptr;
  int openings = 0;
  std::vector<std::string> seen_while_modal;
  when_active("MainWin", [](kit::Window& main) { kit::script::choose_menu(main, "Men53"); });
  when_active("WinAbout", [&](kit::Window& w) {
    ++openings;
    about = w.hwnd();
    kit::Window& main = *kit::main_window();
    kit::script::sequence(w, {
        [&](kit::Window& w) {
          // The window: caption-less, 300 x 270, centred, owned by the main window.
          EXPECT_EQ(w.caption(), "Korvell-DV");
          EXPECT_EQ(w.width(), 300);
          EXPECT_EQ(w.height(), 270);
          LONG style = GetWindowLongW(w.hwnd(), GWL_STYLE);
          EXPECT_FALSE(style & WS_CAPTION);
          EXPECT_FALSE(style & WS_THICKFRAME);
          EXPECT_EQ(GetWindow(w.hwnd(), GW_OWNER), main.hwnd());
          EXPECT_TRUE(IsWindowEnabled(main.hwnd())) << "the main window stays usable";
          EXPECT_EQ(w.background(), ACLR[1]);
          EXPECT_EQ(GetFocus(), w.control("LblName").hwnd());
          // The controls in the order they are defined, with their places and texts.
          std::vector<std::string> names;
          for (kit::Control* c : w.controls()) names.push_back(c->name());
          EXPECT_EQ(names, (std::vector<std::string>{"LblName", "QKDV", "LblName10", "LblName11", "LblVer", "Lbl1",
                                                     "LblCopy", "lblWWW", "btnClose", "lblW1", "lblW2", "lblW3",
                                                     "lblW4"}));
          EXPECT_EQ(place(w, "LblName"), (Place{2, 4, 296, 25}));
          EXPECT_EQ(w.control("LblName").text(), "Korvell-DV");
          EXPECT_EQ(place(w, "QKDV"), (Place{20, 45, 48, 48}));
          EXPECT_EQ(w.get<kit::Image>("QKDV").image_width(), 48) << "the picture resource was read";
          EXPECT_EQ(place(w, "LblName10"), (Place{86, 51, 220, 50}));
          EXPECT_EQ(place(w, "LblName11"), (Place{85, 50, 220, 50}));
          EXPECT_EQ(w.control("LblName11").text(), "Подготовка и учет платежных поручений");
          EXPECT_EQ(w.control("LblVer").text(), "Версия 3.3");
          EXPECT_EQ(w.control("LblVer").col(), 220);
          EXPECT_EQ(w.control("LblVer").row(), 100);
          EXPECT_EQ(place(w, "Lbl1"), (Place{10, 130, 280, 50}));
          EXPECT_EQ(w.control("Lbl1").text(), "Бухгалтерская программа для предприятий различной сферы деятельности");
          EXPECT_EQ(place(w, "LblCopy"), (Place{10, 180, 280, 20}));
          EXPECT_FALSE(w.control("LblCopy").text().empty());
          EXPECT_EQ(place(w, "lblWWW"), (Place{10, 200, 280, 15}));
          EXPECT_EQ(w.control("lblWWW").text(), CWWW);
          EXPECT_EQ(place(w, "btnClose"), (Place{80, 230, 150, 25}));
          EXPECT_EQ(w.control("btnClose").text(), "Ok");
          // The four-pixel frame one pixel inside the edges.
          EXPECT_EQ(place(w, "lblW1"), (Place{1, 1, 294, 4}));
          EXPECT_EQ(place(w, "lblW4"), (Place{295, 1, 4, 268}));
          LOGFONTW lf{};
          EXPECT_EQ(face_of(w.control("lblWWW").font(), &lf), "Lucida Console");
          EXPECT_EQ(lf.lfWeight, FW_BOLD);
          EXPECT_TRUE(lf.lfUnderline);
          EXPECT_EQ(face_of(w.control("LblName").font()), "Times");
          EXPECT_EQ(face_of(w.control("btnClose").font()), "Arial");
          harness::screenshot(w.hwnd(), "about");
          // Asked for again while it is open: nothing happens.
          kit::script::choose_menu(main, "Men53");
        },
        [&](kit::Window& w) {
          std::vector<std::string> names = kit::window_names();
          EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                  [](const std::string& n) { return rt::iequal_ascii(n, "WinAbout"); }),
                    1);
          EXPECT_EQ(kit::find_window("WinAbout"), &w);
          // The link: the hand pointer at every movement over it, the address opened on a click.
          HWND link = w.control("lblWWW").hwnd();
          SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
          SendMessageW(link, WM_MOUSEMOVE, 0, MAKELPARAM(20, 5));
          HCURSOR finger = LoadCursorW(GetModuleHandleW(nullptr), L"MINIGUI_FINGER");
          ASSERT_NE(finger, nullptr);
          EXPECT_EQ(GetCursor(), finger);
          ICONINFO info{};
          ASSERT_TRUE(GetIconInfo(finger, &info));
          EXPECT_EQ(info.xHotspot, 6u);
          EXPECT_EQ(info.yHotspot, 0u);
          if (info.hbmMask) DeleteObject(info.hbmMask);
          if (info.hbmColor) DeleteObject(info.hbmColor);
          SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
          EXPECT_EQ(opened, std::vector<std::string>{"http://www.korvell-dv.ru"});
          // The title strip: a press starts the move of the window.
          PostMessageW(w.control("LblName").hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
          // Escape does not close it.
          PostMessageW(w.control("LblName").hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
        },
        [&](kit::Window& w) {
          EXPECT_TRUE(w.alive());
          // A modal window opened meanwhile disables the about window until it closes.
          when_active("WinMsg", [&](kit::Window& box) {
            seen_while_modal.push_back(IsWindowEnabled(about) ? "about enabled" : "about disabled");
            box.get<kit::FlatButton>("But1").click();
          });
          MSGMY("Korvell-DV", "Проверка", std::nullopt, 0);
          seen_while_modal.push_back(IsWindowEnabled(about) ? "about enabled" : "about disabled");
          // "Ok" closes it; it can be opened again, and Alt+F4 closes it too.
          when_active("WinAbout", [&](kit::Window& again) {
            ++openings;
            EXPECT_NE(again.hwnd(), about);
            kit::script::post(again, [](kit::Window& a) {
              PostMessageW(a.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
              kit::script::post(*kit::main_window(), [](kit::Window& m) { kit::script::choose_menu(m, "Men81"); });
            });
          });
          kit::script::post(*kit::main_window(), [](kit::Window& m) { kit::script::choose_menu(m, "Men53"); });
          w.get<kit::FlatButton>("btnClose").click();
        },
    });
  });
  EXPECT_EQ(kit::run(MAIN), 0);
  EXPECT_EQ(openings, 2);
  EXPECT_EQ(seen_while_modal, (std::vector<std::string>{"about disabled", "about enabled"}));
  ASSERT_EQ(presses.seen.size(), 1u) << "the press on the title strip starts the move";
  EXPECT_EQ(presses.seen[0].hwnd, about);
  EXPECT_EQ(presses.seen[0].wp, static_cast<WPARAM>(HTCAPTION));
}

namespace {

// The prefix's handler of web addresses, replaced for the test and put back afterwards.
class LinkHandler {
 public:
  explicit LinkHandler(const std::wstring& command) {
    RegCreateKeyExW(HKEY_CLASSES_ROOT, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    wchar_t old[1024];
    DWORD size = sizeof old;
    if (RegQueryValueExW(key_, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS)
      old_ = std::wstring(old, size / sizeof(wchar_t)).c_str();
    set(command);
  }
  ~LinkHandler() {
    set(old_);
    RegCloseKey(key_);
  }

 private:
  void set(const std::wstring& v) {
    RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                   static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
  }
  static constexpr const wchar_t* kKey = L"http\\shell\\open\\command";
  HKEY key_ = nullptr;
  std::wstring old_;
};
}  // namespace

TEST_F(AboutTest, AClickOnTheLinkHandsTheAddressToTheShell) {
  kit::set_shell_open_hook({});  // the real shell
  std::wstring recorder = windows_path(LINK_RECORDER);
  std::wstring record = recorder.substr(0, recorder.find_last_of(L'\\') + 1) + L"link_recorder.txt";
  DeleteFileW(record.c_str());
  LinkHandler handler(L"\"" + recorder + L"\" \"%1\"");
  std::string got;
  when_active("MainWin", [](kit::Window& main) { kit::script::choose_menu(main, "Men53"); });
  when_active("WinAbout", [&](kit::Window& w) {
    SendMessageW(w.control("lblWWW").hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
    // The recorder runs as a process of its own: wait for what it writes.
    for (int i = 0; i < 300 && GetFileAttributesW(record.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    std::ifstream in(record.c_str(), std::ios::binary);
    got.assign(std::istreambuf_iterator<char>(in), {});
    w.get<kit::FlatButton>("btnClose").click();
    kit::script::post(*kit::main_window(), [](kit::Window& m) { kit::script::choose_menu(m, "Men81"); });
  });
  EXPECT_EQ(kit::run(MAIN), 0);
  EXPECT_EQ(got, "http://www.korvell-dv.ru");
}
