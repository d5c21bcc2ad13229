// Benchmark, run by hand under Wine (not a test): opening the payment-order window "WinPlt" on an
// order of the register ("Открыть"), over order tables of 6 and 25,000 orders made by the sample
// data, each time from the call until the window is shown, painted and has nothing more to do,
// then closed; and the share of that until the window is made (its controls, lists and blank) and
// about to be shown. Beside it, its floor: a plain window with as many bare controls of the same
// kinds (static texts, edit boxes, drop-down lists with the same items, a date picker, owner-drawn
// buttons and a picture of the blank's size), made and shown the same way. Beside each, a repaint
// of the whole window once it is up: the share of the drawing (the blank under the transparent
// labels) in the opening.
// Usage (bench/run_order_bench.sh): order_bench.exe [runs]
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "common/globals.h"
#include "dbf/dbf.h"
#include "kit/kit.h"
#include "kit/later.h"
#include "orders/orders.h"
#include "rt/text.h"
#include "shell/shell.h"
#include "store/tables.h"
#include "tools/sample_data.h"

namespace {

using timing::median;
using timing::now_ms;

// Runs `done` once the thread has nothing left to do: every window of the thread painted and no
// message waiting (a few rounds at most: a caret's blink is never done).
BOOL CALLBACK update_window(HWND h, LPARAM) {
  RedrawWindow(h, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  return TRUE;
}
void when_idle(std::function<void()> done, int rounds = 20) {
  kit::later([done = std::move(done), rounds] {
    EnumThreadWindows(GetCurrentThreadId(), update_window, 0);
    if (rounds > 0 && HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE | QS_PAINT | QS_INPUT)) != 0)
      when_idle(done, rounds - 1);
    else
      done();
  });
}

// The controls of the order window, by kind, as bare system controls.
struct BareKind {
  const wchar_t* cls;
  DWORD style, ex_style;
  int count;
};

HFONT bare_font() {
  static HFONT f = [] {
    HDC dc = GetDC(nullptr);
    const int h = -MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(nullptr, dc);
    return CreateFontW(h, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, 0, 0, 0, 0, L"Arial");
  }();
  return f;
}

LRESULT CALLBACK bare_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DRAWITEM) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
    FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    DrawTextW(dis->hDC, L"Выбрать", -1, &dis->rcItem, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return TRUE;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

// Makes and shows the bare window.
HWND bare_window(const std::vector<std::string>& kbk, const std::function<void()>& made) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = bare_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"BareOrderWindow";
    RegisterClassW(&wc);
    registered = true;
  }
  HWND frame = CreateWindowExW(WS_EX_DLGMODALFRAME, L"BareOrderWindow", L"bare", WS_POPUP | WS_CAPTION, 100, 100,
                               765, 560, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The picture: a bitmap of the blank's size, made and stretched to the control as the blank is.
  {
    HDC dc = GetDC(nullptr);
    HBITMAP source = CreateCompatibleBitmap(dc, 700, 433);
    HBITMAP shown = CreateCompatibleBitmap(dc, 745, 473);
    HDC from = CreateCompatibleDC(dc), to = CreateCompatibleDC(dc);
    HGDIOBJ old_from = SelectObject(from, source), old_to = SelectObject(to, shown);
    PatBlt(from, 0, 0, 700, 433, WHITENESS);
    SetStretchBltMode(to, HALFTONE);
    StretchBlt(to, 0, 0, 745, 473, from, 0, 0, 700, 433, SRCCOPY);
    SelectObject(from, old_from);
    SelectObject(to, old_to);
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(source);
    ReleaseDC(nullptr, dc);
    HWND pic = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BITMAP, 10, 10, 745, 473, frame, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    SendMessageW(pic, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown));
  }
  const BareKind kinds[] = {
      {L"STATIC", SS_LEFT, 0, 17},                                     // labels
      {L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 15},    // text, mask, number and date boxes
      {L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 1},  // the purpose
      {L"BUTTON", BS_OWNERDRAW | WS_TABSTOP, 0, 5},                    // flat buttons
      {DATETIMEPICK_CLASSW, DTS_SHORTDATECENTURYFORMAT | WS_TABSTOP, 0, 1},
  };
  int y = 20, x = 20;
  for (const BareKind& k : kinds)
    for (int i = 0; i < k.count; ++i) {
      HWND c = CreateWindowExW(k.ex_style, k.cls, L"12345", WS_CHILD | WS_VISIBLE | k.style, x, y, 110, 22, frame,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
      SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(bare_font()), FALSE);
      x += 120;
      if (x > 640) x = 20, y += 30;
    }
  // The three drop-down lists with the order window's items.
  const std::vector<std::string>* lists[] = {&AVIDPL, &kbk, &AKODOP};
  for (const auto* items : lists) {
    HWND c = CreateWindowExW(0, WC_COMBOBOXW, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | WS_TABSTOP,
                             x, y, 110, 200, frame, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(bare_font()), FALSE);
    for (const std::string& s : *items)
      SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rt::to_wide(s).c_str()));
    SendMessageW(c, CB_SETCURSEL, 1, 0);
    x += 120;
    if (x > 640) x = 20, y += 30;
  }
  made();
  ShowWindow(frame, SW_SHOW);
  return frame;
}

void bench(const std::string& app, int orders, int runs) {
  CreateDirectoryW(rt::to_wide(app).c_str(), nullptr);
  CreateDirectoryW(rt::to_wide(app + "\\DATA").c_str(), nullptr);
  sample::write_data(app + "\\DATA", sample::Options{.banks = 20, .orders = orders});
  kit::set_program_folder_hook([app] { return app; });

  std::vector<double> opens, bares, repaints, bare_repaints, made, bare_made;
  double t0 = 0;
  bool started = false;
  // The order window, once up and idle, is timed and closed.
  kit::set_window_message_hook([&](kit::Window& w, UINT msg, WPARAM wp, LPARAM) {
    // The window is made (its controls, lists and blank) when it is first shown.
    if (msg == WM_SHOWWINDOW && wp && rt::upper_ascii(w.name()) == "WINPLT") made.push_back(now_ms() - t0);
    if (msg != WM_ACTIVATE || LOWORD(wp) == WA_INACTIVE) return false;
    if (rt::upper_ascii(w.name()) == "WINPLT") {
      when_idle([&] {
        opens.push_back(now_ms() - t0);
        HWND h = kit::window("WinPlt").hwnd();
        const double r0 = now_ms();
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        repaints.push_back(now_ms() - r0);
        kit::window("WinPlt").release();
      });
    } else if (rt::upper_ascii(w.name()) == "MAINWIN" && !started) {
      started = true;
      kit::later([&] {
        // In the middle of the register, as the user would stand.
        dbf::workspace().get(store::kOrders).go_visible(static_cast<std::uint32_t>(orders / 2) + 1);
        std::vector<std::string> kbk;
        dbf::workspace().get(store::kBudgetCodes).for_each([&](dbf::Table& t) {
          kbk.push_back(t.get_text(store::kbk::KBK_));
        });
        for (int i = 0; i < runs; ++i) {
          t0 = now_ms();
          EDITPLT(1);
          // The floor, by turns with the window.
          bool shown = false;
          const double b0 = now_ms();
          HWND bare = bare_window(kbk, [&] { bare_made.push_back(now_ms() - b0); });
          when_idle([&] {
            bares.push_back(now_ms() - b0);
            const double r0 = now_ms();
            RedrawWindow(bare, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            bare_repaints.push_back(now_ms() - r0);
            shown = true;
          });
          MSG m;
          while (!shown && GetMessageW(&m, nullptr, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
          }
          DestroyWindow(bare);
        }
        kit::window("MainWin").release();
      });
    }
    return false;
  });
  kit::run(MAIN);
  kit::set_window_message_hook({});
  std::printf("%6d orders: open the order window %7.2f ms (made %6.2f, a repaint %6.2f)   bare controls of the "
              "same kinds %7.2f ms (made %6.2f, a repaint %6.2f)\n",
              orders, median(opens), median(made), median(repaints), median(bares), median(bare_made),
              median(bare_repaints));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc >= 2 ? std::atoi(argv[1]) : 9;
  kit::set_end_hook([](int) {});
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::string base = rt::from_wide(temp) + "korvell-order-bench";
  CreateDirectoryW(rt::to_wide(base).c_str(), nullptr);
  std::printf("median of %d runs, each until the window is painted and idle\n", runs);
  std::fflush(stdout);
  for (int orders : {6, 25000}) bench(base + "\\" + std::to_string(orders), orders, runs);
  return 0;
}
