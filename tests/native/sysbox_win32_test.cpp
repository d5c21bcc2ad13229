// The real system boxes on Windows (and under Wine): a hook catches each box once it has set
// itself up, reads what it shows and presses one of its buttons.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "rt/sysbox.h"
#include "rt/text.h"

namespace {

struct Seen {
  bool shown = false;
  std::wstring title, text;
  HICON icon = nullptr;
  bool topmost = false, ok = false, yes = false, no = false, cancel = false;
  std::wstring ok_text, yes_text, no_text;
  RECT rect{};
};
Seen seen;
int press = 0;
HHOOK hook = nullptr;

std::wstring window_text(HWND h) {
  wchar_t buf[4096] = {};
  GetWindowTextW(h, buf, 4096);
  return buf;
}

BOOL CALLBACK read_static(HWND child, LPARAM) {
  wchar_t cls[64] = {};
  GetClassNameW(child, cls, 64);
  std::wstring t = window_text(child);
  if (_wcsicmp(cls, L"Static") != 0) return TRUE;
  if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
    seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
  else if (t.size() > seen.text.size())
    seen.text = t;
  return TRUE;
}

bool visible_button(HWND box, int id) {
  HWND b = GetDlgItem(box, id);
  return b != nullptr && (GetWindowLongW(b, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Right after the box has set itself up (its WM_INITDIALOG has returned).
LRESULT CALLBACK on_call_ret(int code, WPARAM wp, LPARAM lp) {
  const auto* msg = reinterpret_cast<const CWPRETSTRUCT*>(lp);
  if (code == HC_ACTION && msg->message == WM_INITDIALOG && !seen.shown) {
    HWND box = msg->hwnd;
    wchar_t cls[64] = {};
    GetClassNameW(box, cls, 64);
    if (std::wstring(cls) == L"#32770") {
      seen.shown = true;
      seen.title = window_text(box);
      EnumChildWindows(box, read_static, 0);
      GetWindowRect(box, &seen.rect);
      seen.topmost = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      seen.ok = visible_button(box, IDOK);
      seen.yes = visible_button(box, IDYES);
      seen.no = visible_button(box, IDNO);
      seen.cancel = visible_button(box, IDCANCEL);
      seen.ok_text = window_text(GetDlgItem(box, IDOK));
      seen.yes_text = window_text(GetDlgItem(box, IDYES));
      seen.no_text = window_text(GetDlgItem(box, IDNO));
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(press, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(box, press)));
    }
  }
  return CallNextHookEx(hook, code, wp, lp);
}

bool run_box(rt::SysBox kind, const std::string& title, const std::string& text, int button) {
  seen = Seen();
  press = button;
  hook = SetWindowsHookExW(WH_CALLWNDPROCRET, on_call_ret, nullptr, GetCurrentThreadId());
  EXPECT_NE(hook, nullptr);
  bool answer = rt::platform_sysbox(kind, title, text);
  UnhookWindowsHookEx(hook);
  EXPECT_TRUE(seen.shown);
  return answer;
}

}  // namespace

TEST(SysBoxWin32, StopBoxShowsRussianOnAnyLocale) {
  const std::string text = "Этот не формат бланка документа";
  EXPECT_TRUE(run_box(rt::SysBox::Stop, "Stop", text, IDOK));
  EXPECT_EQ(seen.title, L"Stop");
  EXPECT_EQ(std::u16string(seen.text.begin(), seen.text.end()), rt::to_utf16(text));
  EXPECT_TRUE(seen.topmost);
  EXPECT_TRUE(seen.ok);
  EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_HAND));
  EXPECT_FALSE(seen.yes || seen.no);
}

TEST(SysBoxWin32, QuestionBoxAnswersYesOrNo) {
  const std::string text = "Неизвестное обозначение SUMMA\r\nПродолжить формирование документа?";
  EXPECT_FALSE(run_box(rt::SysBox::YesNo, "", text, IDNO));
  EXPECT_EQ(seen.title, L"");
  EXPECT_TRUE(seen.topmost);
  EXPECT_TRUE(seen.yes && seen.no);
  EXPECT_FALSE(seen.cancel);  // only Yes or No closes it
  EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_QUESTION));
  EXPECT_NE(seen.text.find(L"Продолжить"), std::wstring::npos);
  // The buttons speak the user's language, as on the accountants' Russian Windows (the tests run
  // Wine with a Russian locale); an access key may be marked in them.
  auto plain = [](std::wstring t) {
    std::erase(t, L'&');
    return t;
  };
  EXPECT_EQ(plain(seen.yes_text), L"Да");
  EXPECT_EQ(plain(seen.no_text), L"Нет");
  EXPECT_TRUE(run_box(rt::SysBox::YesNo, "", text, IDYES));
}

TEST(SysBoxWin32, ALineTooLongForTheScreenWrapsAndTheBoxStaysOnIt) {
  // An unknown placeholder name of 900 letters: one word wider than any screen.
  const std::string name(900, 'W');
  const std::string text = "Неизвестное обозначение " + name + "\r\nПродолжить формирование документа?";
  EXPECT_FALSE(run_box(rt::SysBox::YesNo, "", text, IDNO));
  const int screen = GetSystemMetrics(SM_CXSCREEN);
  EXPECT_LE(seen.rect.right - seen.rect.left, screen);
  EXPECT_GE(seen.rect.left, 0);
  EXPECT_LE(seen.rect.right, screen);
  // Every letter is still in the text the box shows.
  std::wstring shown = seen.text;
  EXPECT_EQ(std::count(shown.begin(), shown.end(), L'W'), 900);
  EXPECT_NE(shown.find(L"Продолжить формирование документа?"), std::wstring::npos);
}
#endif
