// The program's own dialogs driven for real under Wine: the message box MSGMY, the record-input
// dialog INPUTREC with every kind of row, the kit's input controls they are made of, and the
// window functions (frame labels, drag, pop-up menu, closing windows, shortcut, cross pointer).
#include <cmath>
#include <cstring>
#include <functional>
#include <objbase.h>
#include <oleauto.h>
#include <shlobj.h>

#include "harness.h"
#include "kit/buttonbox.h"
#include "kit/checkbox.h"
#include "kit/combo.h"
#include "kit/datebox.h"
#include "kit/datepicker.h"
#include "kit/editbox.h"
#include "kit/flatbutton.h"
#include "kit/label.h"
#include "kit/maskedit.h"
#include "kit/numedit.h"
#include "kit/textbox.h"
#include "kit/timepicker.h"
#include "rt/failure.h"
#include "rt/text.h"
#include "common/globals.h"
#include "ui/inputrec.h"
#include "ui/msgmy.h"
#include "ui/names.h"
#include "ui/winfuncs.h"

using harness::place;
using harness::Place;
using harness::PostedCaptionPresses;
using kit::script::when_active;
using rt::Absent;
using rt::Date;
using rt::Decimal;
using rt::Value;

namespace {

// Fixture for every test in this file. After the kit harness's own setup it sets the application
// name that MSGMY shows as a title. It also sets the three window colours that the pixel probes
// compare against: the tests find ACLR[0] in buttons, ACLR[1] in the window's body, and ACLR[2] in
// the title strip and the frame. Finally it turns on Enter moving the focus, which one test
// switches off for a single key and back on.
class DialogTest : public harness::KitTest {
 protected:
  void SetUp() override {
    // The base setup runs first, so the values set after it are the ones every expected size,
    // caption and colour below assumes.
    KitTest::SetUp();
    CNAMEAPP = "Korvell-DV";
    ACLR = {kit::Color{250, 255, 255}, kit::Color{225, 238, 238}, kit::Color{196, 215, 215}};
    // Rows answered by Enter rely on this. EnterMovesToTheNextControlWhileTheSettingIsOn shows
    // that with it off, Enter on a date row leaves the focus where it is.
    kit::settings().enter_moves_focus = true;
  }
};

// Types a text (Windows-1251) into a control as the keyboard does, one character at a time.
void type(HWND h, const std::string& text) {
  // Each wide character is sent, not posted, as one WM_CHAR with a repeat count of 1. The control
  // has therefore handled the whole text when this returns, and a step can check the result at
  // once. A "\r" in the text arrives as the Enter character, which an edit box turns into a new
  // line.
  for (wchar_t w : rt::to_wide(text)) SendMessageW(h, WM_CHAR, w, 1);
}
// Overload for kit controls, typing into the control's own window handle.
void type(kit::Control& c, const std::string& text) { type(c.hwnd(), text); }

// A key as the message loop gets it (through the kit's handling of Enter and Tab).
void post_key(HWND h, UINT vk) {
  // Unlike type, these go through the queue. Their effect is only visible on a later turn of the
  // loop, which is why the tests check it in the next step of a kit::script::sequence and not on
  // the next line.
  PostMessageW(h, WM_KEYDOWN, vk, 1);
  PostMessageW(h, WM_KEYUP, vk, 0xC0000001);
}
// Alt+F4 on the focused control, as the keyboard sends it.
void post_alt_f4(HWND h) { PostMessageW(h, WM_SYSKEYDOWN, VK_F4, 0x20000001); }
// BM_CLICK is posted, so the press, and any closing of the window it causes, happens after the
// current step returns. A step can still check the open window after calling press.
void press(kit::Control& button) { PostMessageW(button.hwnd(), BM_CLICK, 0, 0); }

// std::get throws when the answer is not a text, for example an Absent answer after Cancel. A
// wrong kind of answer therefore fails the test instead of comparing silently.
std::string text_of(const Value& v) { return std::get<std::string>(v); }

// The name of the control that has the focus, for messages.
std::string focus_name() {
  // The focused window may be an inner child of a kit control, so its parent is tried next. When
  // neither is a kit control, the window class in brackets still identifies it in the failure
  // message.
  HWND f = GetFocus();
  kit::Control* c = kit::control_from_hwnd(f);
  if (!c) c = kit::control_from_hwnd(GetParent(f));
  if (c) return c->name();
  wchar_t cls[64] = {};
  GetClassNameW(f, cls, 64);
  return "(" + rt::from_wide(cls) + ")";
}

// Packs the colour as 0xRRGGBB, the layout client_pixel's values are compared in; {250, 255, 255}
// gives 0xFAFFFF.
std::uint32_t rgb(const kit::Color& c) {
  return static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
}

// The colour of a point of the window's client area, from a capture of the window.
std::uint32_t client_pixel(HWND h, int x, int y) {
  // The capture holds the whole window, frame and caption included. The client origin's screen
  // position less the window rectangle's corner is the client area's offset inside the picture. If
  // the client origin lies 3 pixels right of and 26 below the corner, client point (5, 10) is
  // picture point (8, 36).
  kit::Picture pic = kit::capture(h);
  POINT p{0, 0};
  ClientToScreen(h, &p);
  RECT r{};
  GetWindowRect(h, &r);
  return pic.at(p.x - r.left + x, p.y - r.top + y);
}

// Runs INPUTREC inside a run of the kit with the given step on "WinInPut".
template <class... Args>
std::vector<Value> ask(std::function<void(kit::Window&)> step, Args&&... args) {
  // The step is registered with when_active before INPUTREC opens the dialog, so it runs once
  // "WinInPut" becomes active. INPUTREC returns only after the dialog has closed, which is why
  // every step given here ends with a button press or Alt+F4.
  std::vector<Value> answers;
  kit::run([&] {
    when_active("WinInPut", std::move(step));
    answers = INPUTREC(std::forward<Args>(args)...);
  });
  return answers;
}

// The same with several steps on "WinInPut", run one per activation in this order.
template <class... Args>
std::vector<Value> ask_steps(std::vector<kit::script::WindowStep> steps, Args&&... args) {
  // Steps after the first run only when the dialog is activated again, for example once a message
  // box or chooser opened over it has closed. A list of one step behaves as ask.
  std::vector<Value> answers;
  kit::run([&] {
    for (auto& s : steps) when_active("WinInPut", std::move(s));
    answers = INPUTREC(std::forward<Args>(args)...);
  });
  return answers;
}

// MSGMY's counterpart of ask, on "WinMsg". Absent buttons and style are passed on as absent, and
// the box then shows a single "Ok" and draws itself like style 1, as the tests below find. The
// answer is MSGMY's return value.
int show_box(std::function<void(kit::Window&)> step, const std::string& title, const std::string& text,
             std::optional<std::vector<std::string>> buttons = std::nullopt, std::optional<int> style = std::nullopt) {
  int result = 0;
  kit::run([&] {
    when_active("WinMsg", std::move(step));
    result = MSGMY(title, text, buttons, style);
  });
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The message box.

TEST_F(DialogTest, MessageBoxSizeFollowsTheLongestLineAndTheNumberOfLines) {
  // One message and style, with the outer width and height the box must have for them.
  struct Case {
    std::string text;
    int style;
    int width, height;
  };
  // The text is stored in Windows-1251, one byte a character, so size() counts characters. The
  // assertion fails if the source's encoding gives more bytes, which would throw off a width rule
  // that counts characters.
  const std::string l35 = "Перенос данных  в архив невозможен!";
  ASSERT_EQ(l35.size(), 35u);
  // Width is 8 pixels a character of the longest line, but at least 350: 43 × 8 = 344 gives 350,
  // 44 × 8 = 352, 100 × 8 = 800, and 60 × 8 = 480. Height is a base for the style (95, 85 or 70
  // for the empty text) plus 20 a line: one line of style 0 is 115, two are 135. A blank line
  // between two lines and the breaks at either end are not counted, so the last style-2 case has
  // two lines: 70 + 40 = 110.
  const Case cases[] = {
      {std::string(43, 'x'), 0, 350, 115},
      {std::string(44, 'x'), 0, 352, 115},
      {std::string(100, 'x'), 1, 800, 105},
      {"", 0, 350, 95},
      {"", 1, 350, 85},
      {"", 2, 350, 70},
      {"Первая строка\r\nВторая", 0, 350, 135},
      {"Первая строка\r\n\r\nВторая", 0, 350, 135},
      {"\r\nПервая\n\rВторая\r\n", 2, 350, 110},
      {l35 + "\r\n" + "Вы работаете с архивом.", 0, 350, 135},
      {std::string(60, 'x') + "\r\n" + std::string(10, 'y'), 1, 480, 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(harness::utf8(c.text) + " style " + std::to_string(c.style));
    // The computed layout is checked first and then matched against the window MSGMY actually
    // shows, so the layout function and the box cannot drift apart.
    ui::MsgLayout l = ui::msg_layout(c.text, c.style);
    EXPECT_EQ(l.width, c.width);
    EXPECT_EQ(l.height, c.height);
    int result = show_box(
        [&](kit::Window& w) {
          EXPECT_EQ(w.width(), c.width);
          EXPECT_EQ(w.height(), c.height);
          // The message label spans the full width from the layout's text_top, 20 pixels a counted
          // line.
          EXPECT_EQ(place(w, "lblMess"), (Place{0, l.text_top, c.width, 20 * l.lines}));
          // What is drawn is the counted lines, so nothing falls below the label's height.
          std::string shown = w.control("lblMess").text();
          // The label holds the cleaned text: as many lines as were counted, no blank line kept,
          // and no break at its start.
          EXPECT_EQ(rt::split_lines(shown).size(), static_cast<std::size_t>(l.lines));
          EXPECT_EQ(shown.find("\r\n\r\n"), std::string::npos);
          EXPECT_NE(shown.find_first_of("\r\n"), 0u);
          // One 120-pixel button is centred, so its left is half the width less 60; at 350 that is
          // 115.
          EXPECT_EQ(place(w, "But1"), (Place{c.width / 2 - 60, l.button_row, 120, 23}));
          // Closing the box without a button answers 2, which is checked below.
          kit::script::close(w);
        },
        CNAMEAPP, c.text, std::nullopt, c.style);
    EXPECT_EQ(result, 2);
  }
}

TEST_F(DialogTest, MessageBoxIsNeverNarrowerThanItsTextNorWiderThanTheScreen) {
  // Long runs built by repetition: 130 capital Я and 900 W, each one byte in Windows-1251.
  std::string ya130, a900;
  for (int i = 0; i < 130; ++i) ya130 += "Я";
  for (int i = 0; i < 900; ++i) a900 += "W";
  const std::string no_folder = "Архив не создан: не удалось создать папку " + ya130 + "\r\n(слишком длинное или недопустимое имя).";
  const std::string unknown = "Неизвестное обозначение " + a900 + "\r\nПродолжить формирование документа?";
  // screen_width goes to the screen hook. wraps says whether more lines are shown than were given.
  // shot names the screenshot.
  const struct {
    std::string text;
    int style;
    int screen_width;
    bool wraps;
    const char* shot;
  } cases[] = {
      // Cyrillic capitals are wider than 8 pixels: the box is as wide as the line as drawn.
      {no_folder, 0, 1920, false, "msgmy-wide-cyrillic"},
      // On a smaller screen the same line wraps, and every piece shows.
      {no_folder, 0, 1024, true, "msgmy-wrapped-small-screen"},
      // A word of 900 letters is broken inside itself; the buttons stay on the screen.
      {unknown, 1, 1920, true, "msgmy-long-word"},
      {"Удалить архив " + a900.substr(0, 40) + " " + ya130 + " " + a900.substr(0, 60) + "?", 2, 800, true,
       "msgmy-words-wrapped"},
  };
  // The row of the buttons, whose captions are ink too.
  auto l_buttons = [](kit::Window& w) { return w.control("But1").row(); };
  // Blanks and breaks are stripped so that a wrapped text still compares equal to the given one.
  // Wrapping may only add breaks or drop the blanks it breaks at, never a letter.
  auto without_blanks = [](const std::string& t) {
    std::string out;
    for (char c : t)
      if (c != ' ' && c != '\r' && c != '\n') out += c;
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    // The kit takes the screen's size from this hook, so the box is laid out for 1920, 1024 or 800
    // pixels whatever Wine's own screen is; the height stays 768.
    kit::set_screen_hook([&c] { return kit::Size{c.screen_width, 768}; });
    show_box(
        [&](kit::Window& w) {
          RECT wr{};
          GetWindowRect(w.hwnd(), &wr);
          EXPECT_LE(wr.right - wr.left, c.screen_width) << "never wider than the screen";
          EXPECT_GE(wr.left, 0);
          EXPECT_LE(wr.right, c.screen_width);
          kit::Control& mess = w.control("lblMess");
          const std::string shown = mess.text();
          const std::vector<std::string> lines = rt::split_lines(shown);
          // The label grows 20 pixels for every shown line, wrapped lines included.
          EXPECT_EQ(mess.height(), 20 * static_cast<int>(lines.size()));
          // More lines are shown than were given exactly when the case is one that wraps.
          EXPECT_EQ(lines.size() > rt::split_lines(c.text).size(), c.wraps) << harness::utf8(shown);
          EXPECT_EQ(without_blanks(shown), without_blanks(c.text)) << "no letter is lost";
          // Each shown line, measured in the label's own font, fits inside the box with room.
          HDC dc = GetDC(mess.hwnd());
          HGDIOBJ old = SelectObject(dc, mess.font());
          int widest = 0;
          for (const std::string& line : lines) {
            std::wstring wl = rt::to_wide(line);
            SIZE sz{};
            GetTextExtentPoint32W(dc, wl.c_str(), static_cast<int>(wl.size()), &sz);
            widest = std::max<int>(widest, sz.cx);
          }
          // tmHeight is the line pitch; it is used below to find where the last shown line starts.
          TEXTMETRICW tm{};
          GetTextMetricsW(dc, &tm);
          // The previous font goes back into the DC before the DC is released.
          SelectObject(dc, old);
          ReleaseDC(mess.hwnd(), dc);
          RECT cr{};
          GetClientRect(w.hwnd(), &cr);
          EXPECT_LE(widest + 16, cr.right) << "the widest line and a margin fit the client area";
          if (!c.wraps) {
            // Only an unwrapped box is compared with the 8-pixel count of its first line (the text
            // up to the first break). Its measured width must beat what the count alone would have
            // given.
            EXPECT_GT(w.width(), 8 * static_cast<int>(c.text.find("\r\n"))) << "wider than the 8-pixel rule";
          }
          // What is drawn: ink as low as the last line, inside the label, and none at the client
          // area's sides.
          kit::Picture pic = kit::capture(w.hwnd());
          POINT origin{0, 0};
          ClientToScreen(w.hwnd(), &origin);
          // cx and cy shift client coordinates into the picture, as client_pixel does, but one
          // capture serves the whole scan below.
          const int cx = origin.x - wr.left, cy = origin.y - wr.top;
          // A pixel counts as ink when each channel is below 110 of 255. The fixture's window
          // colours all have channels above 190, so background never counts.
          auto dark = [&](int x, int y) {
            std::uint32_t p = pic.at(cx + x, cy + y);
            return ((p >> 16) & 0xFF) < 110 && ((p >> 8) & 0xFF) < 110 && (p & 0xFF) < 110;
          };
          // last is the top of the last shown line: the label's top plus one pitch for each line
          // above it. With 3 lines and a pitch of 16 that is top + 32.
          const int top = mess.row(), last = top + tm.tmHeight * (static_cast<int>(lines.size()) - 1);
          int ink_last = 0, ink_left = cr.right, ink_right = 0, ink_bottom = 0;
          // Every client pixel from the label's top down is scanned. The 23-pixel band of the
          // button row is skipped, since its captions are dark too. Ink at or below last is
          // counted for the last line.
          for (int y = top; y < cr.bottom; ++y)
            for (int x = 0; x < cr.right; ++x)
              if (dark(x, y) && !(y >= l_buttons(w) && y < l_buttons(w) + 23)) {
                ink_left = std::min(ink_left, x);
                ink_right = std::max(ink_right, x);
                ink_bottom = std::max(ink_bottom, y);
                if (y >= last) ++ink_last;
              }
          // More than 20 dark pixels there means the last line was drawn, not clipped away.
          EXPECT_GT(ink_last, 20) << "the last line is drawn";
          // Ink must stop above the label's bottom edge and leave the four pixel columns at each
          // side of the client area clear.
          EXPECT_LT(ink_bottom, top + mess.height()) << "nothing below the label";
          EXPECT_GE(ink_left, 4);
          EXPECT_LE(ink_right, cr.right - 5);
          // The buttons lie inside the box.
          for (const char* b : {"But1", "But2"})
            if (kit::Control* button = w.find(b)) {
              EXPECT_LE(button->col() + button->width(), cr.right) << b;
            }
          // One screenshot per case, named by the case.
          harness::screenshot(w.hwnd(), c.shot);
          kit::script::close(w);
        },
        CNAMEAPP, c.text, c.style == 1 ? std::optional<std::vector<std::string>>(std::vector<std::string>{"Да", "Нет"})
                                       : std::nullopt,
        c.style);
  }
}

TEST_F(DialogTest, MessageBoxStylesTheirTitleFrameAndNoCloseBox) {
  // Style 0: the title in the caption bar after three blanks; no system menu, no frame labels.
  show_box(
      [](kit::Window& w) {
        // Style 0 keeps the system caption bar, with three blanks before the title, but no system
        // menu and so no close box; the drawn title and frame labels are absent.
        LONG style = GetWindowLongW(w.hwnd(), GWL_STYLE);
        EXPECT_TRUE(style & WS_CAPTION);
        EXPECT_FALSE(style & WS_SYSMENU);
        EXPECT_EQ(w.caption(), "   Korvell-DV");
        EXPECT_EQ(w.find("lblTit"), nullptr);
        EXPECT_EQ(w.find("lblW1"), nullptr);
        harness::screenshot(w.hwnd(), "msgmy-style0");
        kit::script::close(w);
      },
      "Korvell-DV", "Удалить организацию\r\nООО \"Ромашка\"", std::vector<std::string>{"Да", "Нет"}, 0);
  // Style 1 (and absent): the drawn title strip, the line and the frame; no caption bar.
  for (std::optional<int> st : {std::optional<int>(1), std::optional<int>()}) {
    show_box(
        [st](kit::Window& w) {
          LONG style = GetWindowLongW(w.hwnd(), GWL_STYLE);
          // Style 1, and an absent style, draw their own title: no caption bar, and lblTit keeps
          // the title as given, trailing blank included.
          EXPECT_FALSE(style & WS_CAPTION);
          EXPECT_FALSE(style & WS_SYSMENU);
          EXPECT_EQ(w.control("lblTit").text(), "Ошибка ввода ");
          // Title strip at 2, a one-pixel line at 23, and the message at 35.
          EXPECT_EQ(place(w, "lblTit"), (Place{0, 2, 350, 20}));
          EXPECT_EQ(place(w, "Line1"), (Place{0, 23, 350, 1}));
          EXPECT_EQ(place(w, "lblMess"), (Place{0, 35, 350, 20}));
          // H = 105 is the style-1 base of 85 plus one line of 20. The frame is four 2-pixel
          // labels: top and bottom 348 wide, left H − 2 tall, and right the full H at 348, so the
          // right label closes both right-hand corners.
          int H = 105;
          EXPECT_EQ(w.height(), H);
          EXPECT_EQ(place(w, "lblW1"), (Place{0, 0, 348, 2}));
          EXPECT_EQ(place(w, "lblW2"), (Place{0, 0, 2, H - 2}));
          EXPECT_EQ(place(w, "lblW3"), (Place{0, H - 2, 348, 2}));
          EXPECT_EQ(place(w, "lblW4"), (Place{348, 0, 2, H}));
          // The title strip and the frame in the third colour, the window in the second.
          EXPECT_EQ(client_pixel(w.hwnd(), 5, 10), rgb(ACLR[2]));
          EXPECT_EQ(client_pixel(w.hwnd(), 1, 60), rgb(ACLR[2]));
          EXPECT_EQ(client_pixel(w.hwnd(), 349, 104), rgb(ACLR[2]));
          EXPECT_EQ(client_pixel(w.hwnd(), 10, 60), rgb(ACLR[1]));
          // The button in the first colour.
          EXPECT_EQ(client_pixel(w.hwnd(), 350 / 2 - 55, 68), rgb(ACLR[0]));
          // Only the explicit style is saved as a picture; the absent style draws the same box.
          if (st) harness::screenshot(w.hwnd(), "msgmy-style1");
          kit::script::close(w);
        },
        "Ошибка ввода ", "Неверно выбран период", std::nullopt, st);
  }
  // Style 2: the frame, no title at all.
  show_box(
      [](kit::Window& w) {
        // Style 2 has no caption bar and no title strip or line, but it keeps the frame; with no
        // strip the message moves up to 20.
        EXPECT_FALSE(GetWindowLongW(w.hwnd(), GWL_STYLE) & WS_CAPTION);
        EXPECT_EQ(w.find("lblTit"), nullptr);
        EXPECT_EQ(w.find("Line1"), nullptr);
        EXPECT_NE(w.find("lblW4"), nullptr);
        EXPECT_EQ(place(w, "lblMess").y, 20);
        harness::screenshot(w.hwnd(), "msgmy-style2");
        kit::script::close(w);
      },
      "Korvell-DV", "Архив создан", std::vector<std::string>{"Да", "Нет"}, 2);
}

TEST_F(DialogTest, MessageBoxAnswersOneOnlyForTheFirstOfTwoButtons) {
  const std::vector<std::string> yes_no{"Да", "Нет"};
  // Only the first of two buttons answers 1. "Нет", Alt+F4 and a single "Ok" all answer 2, so a
  // caller can tell nothing apart but the first button.
  EXPECT_EQ(show_box(
                [](kit::Window& w) {
                  EXPECT_EQ(w.control("But1").text(), "Да");
                  EXPECT_EQ(w.control("But2").text(), "Нет");
                  // Two 120-pixel buttons with 10 between, centred on 175: lefts at 175 − 125 = 50
                  // and 175 + 5 = 180, both on row 45.
                  EXPECT_EQ(place(w, "But1"), (Place{350 / 2 - 125, 45, 120, 23}));
                  EXPECT_EQ(place(w, "But2"), (Place{350 / 2 + 5, 45, 120, 23}));
                  press(w.control("But1"));
                },
                "Korvell-DV", "Удалить архив 2024?", yes_no, 0),
            1);
  EXPECT_EQ(show_box([](kit::Window& w) { press(w.control("But2")); }, "Korvell-DV", "?", yes_no, 0), 2);
  // Style 1 has no system menu, yet Alt+F4 still ends the box.
  EXPECT_EQ(show_box([](kit::Window&) { post_alt_f4(GetFocus()); }, "Korvell-DV", "?", yes_no, 1), 2);
  // The single "Ok" answers 2.
  EXPECT_EQ(show_box(
                [](kit::Window& w) {
                  EXPECT_EQ(w.control("But1").text(), "Ok");
                  EXPECT_EQ(w.find("But2"), nullptr);
                  press(w.control("But1"));
                },
                "Korvell-DV", "Архив создан", std::nullopt, 0),
            2);
  // A list of three captions: no button at all; only Alt+F4 ends the box.
  EXPECT_EQ(show_box(
                [](kit::Window& w) {
                  // Three captions give no buttons at all, so the only way out is the posted
                  // Alt+F4.
                  EXPECT_EQ(w.find("But1"), nullptr);
                  post_alt_f4(GetFocus());
                },
                "Korvell-DV", "Три", std::vector<std::string>{"1", "2", "3"}, 2),
            2);
}

TEST_F(DialogTest, MessageBoxKeysFocusOnTheTextEscapeAndEnterDoNothingUntilAButtonHasTheFocus) {
  std::vector<std::string> seen;
  int result = show_box(
      [&](kit::Window& w) {
        // The focus starts on the message label, not on a button. Escape and Enter posted there
        // must do nothing, and the first step of the sequence, running on a later turn, shows the
        // box is still open after them.
        HWND text = w.control("lblMess").hwnd();
        EXPECT_EQ(GetFocus(), text);
        post_key(text, VK_ESCAPE);
        post_key(text, VK_RETURN);
        kit::script::sequence(w, {
            [&](kit::Window&) {
              seen.push_back("open after Escape and Enter");
              post_key(GetFocus(), VK_TAB);
            },
            [&](kit::Window& w2) {
              EXPECT_EQ(GetFocus(), w2.control("But1").hwnd());
              post_key(GetFocus(), VK_TAB);
            },
            [&](kit::Window& w2) {
              EXPECT_EQ(GetFocus(), w2.control("But2").hwnd());
              post_key(GetFocus(), VK_RETURN);
            },
        });
      },
      "Korvell-DV", "Удалить?", std::vector<std::string>{"Да", "Нет"}, 0);
  // The first step ran exactly once, so the box did not close and reopen.
  EXPECT_EQ(seen, std::vector<std::string>{"open after Escape and Enter"});
  EXPECT_EQ(result, 2);
  // Space on the focused first button presses it.
  result = show_box(
      [](kit::Window& w) {
        // With the focus moved onto "Да" by the program, a posted Space presses it and answers 1.
        w.control("But1").set_focus();
        post_key(GetFocus(), VK_SPACE);
      },
      "Korvell-DV", "Удалить?", std::vector<std::string>{"Да", "Нет"}, 0);
  EXPECT_EQ(result, 1);
}

TEST_F(DialogTest, PressingTheTitleStripStartsTheMoveOfTheBox) {
  // While this object lives, the harness records in its static seen each caption press the code
  // posts: the window, wParam and lParam.
  PostedCaptionPresses presses;
  HWND box = nullptr;
  show_box(
      [&](kit::Window& w) {
        box = w.hwnd();
        HWND strip = w.control("lblTit").hwnd();
        // The left button goes down on the strip: the label's press handler runs.
        PostMessageW(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
        kit::script::post(w, [](kit::Window& w2) { kit::script::close(w2); });
      },
      "Korvell-DV", "Перетаскивание", std::nullopt, 1);
  ASSERT_EQ(PostedCaptionPresses::seen.size(), 1u);
  // The recorded press is HTCAPTION with lParam 0, aimed at the box's own handle.
  EXPECT_EQ(PostedCaptionPresses::seen[0].hwnd, box);  // the active window: the box
  EXPECT_EQ(PostedCaptionPresses::seen[0].wp, static_cast<WPARAM>(HTCAPTION));
  EXPECT_EQ(PostedCaptionPresses::seen[0].lp, 0);
  // The handle given is the window moved, whichever is active.
  HWND other_hwnd = nullptr;
  // A second run with another window shows that MOVEACTIVEWINDOW uses the handle it is given, not
  // whichever window is active.
  kit::run([&] {
    kit::WindowSpec s{.name = "Other", .caption = "x", .width = 200, .height = 100};
    kit::Window& w = kit::define_window(s);
    when_active("Other", [&](kit::Window& other) {
      other_hwnd = other.hwnd();
      MOVEACTIVEWINDOW(box);  // the box is gone: nothing is posted
      MOVEACTIVEWINDOW(other_hwnd);
      kit::script::post(other, [](kit::Window& o) { kit::script::close(o); });
    });
    w.activate();
  });
  // Two presses in all: the call with the destroyed box's handle added none.
  ASSERT_EQ(PostedCaptionPresses::seen.size(), 2u);
  EXPECT_EQ(PostedCaptionPresses::seen[1].hwnd, other_hwnd);
}

// ---------------------------------------------------------------------------------------------
// The record-input dialog.

TEST_F(DialogTest, PeriodDialogAtScaleOne) {
  // The period dialog starts from the first of January of this year and ends today.
  Date start = Date::from_ymd(Date::today().year(), 1, 1), today = Date::today();
  auto answers = ask(
      [&](kit::Window& w) {
        // At scale 1 a two-row dialog is 330 × 160. Rows stand 30 apart (15, 45), each caption is
        // 190 wide, and the date box of 80 has its 20-pixel picker button beside it at 290.
        EXPECT_EQ(w.width(), 330);
        EXPECT_EQ(w.height(), 160);
        EXPECT_EQ(w.caption(), "   Установка периода");
        EXPECT_FALSE(GetWindowLongW(w.hwnd(), GWL_STYLE) & WS_SYSMENU);
        EXPECT_EQ(place(w, "Label_1"), (Place{20, 15, 190, 30}));
        EXPECT_EQ(place(w, "Control_01"), (Place{210, 15, 80, 24}));
        EXPECT_EQ(place(w, "Control_01D"), (Place{290, 15, 20, 24}));
        EXPECT_EQ(place(w, "Label_2").y, 45);
        EXPECT_EQ(place(w, "Control_02").y, 45);
        EXPECT_EQ(place(w, "BUTTON_1"), (Place{90, 90, 110, 25}));
        EXPECT_EQ(place(w, "BUTTON_2"), (Place{205, 90, 110, 25}));
        EXPECT_EQ(w.control("BUTTON_1").text(), "Применить");
        // The date row shows its start value as day.month.year, and the second row's picker holds
        // today.
        EXPECT_EQ(w.control("Control_01").text(), start.dmy());
        EXPECT_EQ(w.get<kit::DatePicker>("Control_02D").date(), today);
        // No input control has the focus: the first caption has it.
        EXPECT_EQ(GetFocus(), w.control("Label_1").hwnd());
        harness::screenshot(w.hwnd(), "inputrec-setperioddate");
        // The start typed over; the end emptied.
        auto& box2 = w.get<kit::DateBox>("Control_02");
        // The caret goes to 0 with nothing selected, so the eight digits fill the mask's places
        // and step over its dots.
        SendMessageW(w.control("Control_01").hwnd(), EM_SETSEL, 0, 0);
        type(w.control("Control_01"), "15032024");
        // Selecting all and pressing Backspace blanks every input place and leaves only the dots,
        // which is the empty date.
        SendMessageW(box2.hwnd(), EM_SETSEL, 0, -1);
        SendMessageW(box2.hwnd(), WM_CHAR, L'\b', 1);
        EXPECT_EQ(box2.text(), "  .  .    ");
        press(w.control("BUTTON_1"));
      },
      "Установка периода", std::vector<std::string>{"Начало периода", "Конец периода"},
      std::vector<Value>{start, today}, std::vector<ui::Format>{30, 30}, std::nullopt, std::nullopt, std::nullopt, 0,
      std::vector<std::string>{"Применить", "Отмена"}, 1.0);
  ASSERT_EQ(answers.size(), 2u);
  // The typed start comes back as a Date, and the emptied end as an empty Date.
  EXPECT_EQ(std::get<Date>(answers[0]), Date::from_ymd(2024, 3, 15));
  EXPECT_TRUE(std::get<Date>(answers[1]).empty());
}

namespace {
// The bank chooser's stand-in: a modal window over the dialog that writes rows 7, 8 and 9.
std::optional<std::string> choose_bank() {
  // The window is opened under the name the test's steps wait for. The function returns no text in
  // every case, so the rows keep whatever those steps wrote into them.
  kit::WindowSpec s{.name = "frmBank", .caption = " Выбор банка", .width = 450, .height = 520};
  kit::Window& w = kit::define_window(s);
  w.activate();
  return std::nullopt;
}
}  // namespace

TEST_F(DialogTest, OrganisationEditorAtScaleTwoAndTheBankRowsButton) {
  // Nine empty texts with rows 1 and 7 set; row 7 carries two trailing blanks that the dialog must
  // not show.
  std::vector<Value> init(9, Value{std::string()});
  init[0] = std::string("Ромашка");
  init[6] = std::string("ПАО Старый банк  ");
  // The steps of each window run in the order they are registered.
  when_active("WinInPut", [](kit::Window& w) {
        // At scale 2 the dialog is 660 × 410. A 100-wide text row stands below its caption and
        // spans 40 to 620. The button row 7 sits at 235, below its 20-pixel caption at 215.
        EXPECT_EQ(w.width(), 660);
        EXPECT_EQ(w.height(), 410);
        EXPECT_EQ(place(w, "Control_02"), (Place{40, 65, 580, 24}));
        EXPECT_EQ(place(w, "Control_01"), (Place{260, 15, 360, 24}));
        EXPECT_EQ(place(w, "Label_7"), (Place{20, 215, 220, 30}));
        EXPECT_EQ(place(w, "Control_07"), (Place{40, 235, 580, 24}));
        EXPECT_EQ(place(w, "BUTTON_1"), (Place{420, 340, 110, 25}));
        EXPECT_EQ(place(w, "BUTTON_2"), (Place{535, 340, 110, 25}));
        // A start value shows without its trailing blanks (the table pads it again when stored).
        EXPECT_EQ(w.control("Control_07").text(), "ПАО Старый банк");
        harness::screenshot(w.hwnd(), "inputrec-orgedit");
        // BM_CLICK goes to the ButtonBox's small button, not to its edit. It is posted, so the
        // handler runs after this step returns.
        PostMessageW(w.get<kit::ButtonBox>("Control_07").button(), BM_CLICK, 0, 0);
  });
  // The chooser writes the three rows by name and returns no value: the row keeps what it wrote.
  when_active("frmBank", [](kit::Window& bank) {
    // While the chooser is up, the dialog under it is disabled.
    EXPECT_FALSE(IsWindowEnabled(kit::window("WinInPut").hwnd()));
    // kit::control finds a control by window name and control name, so the chooser writes the
    // dialog's rows directly.
    kit::control("WinInPut", "Control_07").set_text("ПАО Сбербанк г. Москва");
    kit::control("WinInPut", "Control_08").set_text("044525225");
    kit::control("WinInPut", "Control_09").set_text("30101810400000000225");
    // Released by the program. The handler's empty answer then leaves the three written rows as
    // they are.
    bank.release();
  });
  // Closed without a choice: the rows keep their text.
  when_active("frmBank", [](kit::Window& bank) { kit::script::close(bank); });
  // Runs on the dialog's reactivation after the first chooser: the written text is there, and the
  // button is pressed again.
  when_active("WinInPut", [](kit::Window& w) {
    EXPECT_EQ(w.control("Control_07").text(), "ПАО Сбербанк г. Москва");
    PostMessageW(w.get<kit::ButtonBox>("Control_07").button(), BM_CLICK, 0, 0);
  });
  // After the chooser closed with no choice, the row still holds the earlier text, and the dialog
  // is confirmed.
  when_active("WinInPut", [](kit::Window& w) {
    EXPECT_EQ(w.control("Control_07").text(), "ПАО Сбербанк г. Москва");
    press(w.control("BUTTON_1"));
  });
  std::vector<Value> answers;
  kit::run([&] {
    answers = INPUTREC("Данные организации",
      std::vector<std::string>{"Наименование краткое", "Наименование полное", "И Н Н", "К П П", "ОКТМО", "Номер счета",
                               "Наименование банка", "Б И К", "Номер счета банка"},
      init, std::vector<ui::Format>{30, 100, 30, 30, 30, 30, ui::RowHandler(choose_bank), 30, 30}, std::nullopt,
      std::nullopt, std::nullopt, 0, std::nullopt, 2.0);
  });
  ASSERT_EQ(answers.size(), 9u);
  // Answers follow the rows: untouched row 2 stays empty, and rows 7 to 9 hold what the chooser
  // wrote.
  EXPECT_EQ(text_of(answers[0]), "Ромашка");
  EXPECT_EQ(text_of(answers[1]), "");
  EXPECT_EQ(text_of(answers[6]), "ПАО Сбербанк г. Москва");
  EXPECT_EQ(text_of(answers[7]), "044525225");
  EXPECT_EQ(text_of(answers[8]), "30101810400000000225");
}

TEST_F(DialogTest, ARowsButtonHandlerSetsItsRowOnlyWhenItReturnsAText) {
  struct Case {
    const char* what;
    std::function<std::optional<std::string>()> handler;
    std::string expected;
  };
  // Worked from the cases: with no text returned, the row keeps its start value, shown without its
  // trailing blank. A text written by the handler is kept exactly, blanks included. A returned
  // text replaces the row with its trailing blanks cut, even over what the handler wrote.
  const Case cases[] = {
      {"no value, nothing written", [] { return std::nullopt; }, "прежний текст"},  // started without the blank
      {"no value, own row written",
       [] {
         // set_text keeps the two trailing blanks; only a returned text is trimmed.
         kit::control("WinInPut", "Control_02").set_text("записано  ");
         return std::nullopt;
       },
       "записано  "},
      {"an empty text", [] { return std::string(); }, ""},
      {"a text with trailing blanks", [] { return std::string("  новый текст   "); }, "  новый текст"},
      {"a text, although the row was written",
       [] {
         kit::control("WinInPut", "Control_02").set_text("записано");
         return std::string("возвращено ");
       },
       "возвращено"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto answers = ask(
        [](kit::Window& w) {
          auto& box = w.get<kit::ButtonBox>("Control_02");
          // Sent, not posted, so the handler has finished before the confirmation is posted.
          SendMessageW(box.button(), BM_CLICK, 0, 0);  // the handler runs inside
          press(w.control("BUTTON_1"));
        },
        "Строка с кнопкой", std::vector<std::string>{"Первая", "С кнопкой"},
        std::vector<Value>{std::string("a"), std::string("прежний текст ")},
        std::vector<ui::Format>{30, ui::RowHandler(c.handler)});
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(text_of(answers[1]), c.expected);
  }
}


TEST_F(DialogTest, TheRowKeepsTheKeyboardAfterItsHandlersWindowHasClosed) {
  HWND focus_after = nullptr, row = nullptr;
  // Registered before the dialog opens: the message box the row's handler shows is answered at
  // once.
  when_active("WinMsg", [](kit::Window& box) { press(box.control("But1")); });
  auto answers = ask_steps(
      {[&](kit::Window& w) {
         // The row's handle, to compare with the focus after the handler's window has closed.
         row = w.control("Control_02").hwnd();
         PostMessageW(w.get<kit::ButtonBox>("Control_02").button(), BM_CLICK, 0, 0);
       },
       [&](kit::Window& w) {
         // Read on the dialog's second activation, after the box over it closed. The focus should
         // be back on the row's edit, not on its small button.
         focus_after = GetFocus();
         // Typing goes on in the row.
         post_key(GetFocus(), VK_END);
         PostMessageW(GetFocus(), WM_CHAR, L'!', 1);
         kit::script::post(w, [](kit::Window& w2) { press(w2.control("BUTTON_1")); });
       }},
      "Строка с кнопкой", std::vector<std::string>{"Первая", "С кнопкой"},
      std::vector<Value>{std::string("a"), std::string("банк")},
      std::vector<ui::Format>{30, ui::RowHandler([]() -> std::optional<std::string> {
                                MSGMY(CNAMEAPP, "Окно поверх диалога", std::nullopt, 0);
                                return std::nullopt;
                              })});
  EXPECT_EQ(focus_after, row) << focus_name();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(text_of(answers[1]), "банк!");
}

TEST_F(DialogTest, RowKindsAreChosenFromTheInitialValueThenTheFormat) {
  using K = ui::RowKind;
  const ui::RowHandler handler = [] { return std::nullopt; };
  struct Case {
    Value init;
    ui::Format format;
    K kind;
  };
  const std::string text = "t";
  const Decimal one = Decimal::integer(1);
  // Worked from the cases: an Absent value is a caption whatever its format, true is a check box,
  // and a Date is a date row. A number is a list with a non-empty list, a numeric box with a text
  // format, and nothing otherwise. A text with a width is Text up to 50, WideText to 100,
  // ShortEdit to 200 and LongEdit above that. A text format containing "*" is a password,
  // "HH:mm:ss" is a time, and any other text format is a mask. A handler makes a text with a
  // button, and a text with a list is nothing.
  const Case cases[] = {
      {Absent{}, 30, K::Caption},
      {Absent{}, handler, K::Caption},
      {true, std::string("*"), K::Check},
      {Date{}, std::vector<std::string>{"a"}, K::Date},
      {one, std::vector<std::string>{"a"}, K::List},
      {one, std::string("99.9"), K::Number},
      {one, 30, K::None},
      {one, std::vector<std::string>{}, K::None},
      {text, 0, K::Text},
      {text, 50, K::Text},
      {text, 51, K::WideText},
      {text, 100, K::WideText},
      {text, 101, K::ShortEdit},
      {text, 200, K::ShortEdit},
      {text, 201, K::LongEdit},
      {text, std::string("***"), K::Password},
      {text, std::string("HH:mm*ss"), K::Password},
      {text, std::string("HH:mm:ss"), K::Time},
      {text, std::string("!!.99.9999"), K::Mask},
      {text, handler, K::ButtonText},
      {text, std::vector<std::string>{"a"}, K::None},
  };
  // The case's index is traced so a failure names the case.
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    EXPECT_EQ(ui::row_kind(c.init, c.format), c.kind);
  }
  // Control names are padded to two digits and label names are not: 7 gives Control_07 but
  // Label_7.
  EXPECT_EQ(ui::control_name(7), "Control_07");
  EXPECT_EQ(ui::control_name(12), "Control_12");
  EXPECT_EQ(ui::label_name(7), "Label_7");
  EXPECT_EQ(ui::label_name(12), "Label_12");
}

TEST_F(DialogTest, EveryRowKindItsPlaceAtScaleOneAndAHalfAndItsAnswer) {
  int pressed = 0;
  const std::vector<std::string> labels{"Раздел", "Флажок", "Дата", "Список", "Число", "Текст", "Широкий текст",
                                        "Короткий", "Длинный", "Пароль", "Время", "Маска", "С кнопкой", "Без поля"};
  // One start value per row kind, in the order of the labels. The last pairs a number with a
  // width, which row_kind makes no control.
  const std::vector<Value> init{Absent{},
                                true,
                                Date::from_ymd(2024, 5, 6),
                                Decimal::integer(2),
                                Decimal(125, 1),
                                std::string("abc  "),
                                std::string(),
                                std::string(),
                                std::string(),
                                std::string("secret"),
                                std::string("13:45:10"),
                                std::string(),
                                std::string("x"),
                                Decimal::integer(1)};
  const std::vector<ui::Format> formats{0,
                                        0,
                                        0,
                                        std::vector<std::string>{"Да", "Нет"},
                                        std::string("99.9"),
                                        50,
                                        51,
                                        101,
                                        201,
                                        std::string("***"),
                                        std::string("HH:mm:ss"),
                                        std::string("!!.99.9999"),
                                        ui::RowHandler([&] {
                                          ++pressed;
                                          return std::nullopt;
                                        }),
                                        30};
  auto answers = ask(
      [&](kit::Window& w) {
        // At scale 1.5 the dialog is 495 wide. Its height is 594, where a row after Label_14 would
        // start (564 + 30), plus 85 for the buttons and margins; the buttons sit at 594 + 15 =
        // 609.
        EXPECT_EQ(w.width(), 495);
        EXPECT_EQ(w.height(), 594 + 85);
        // Row heights differ by kind: 25 for the caption row (15 to 40) and 30 for a one-line row.
        // A row whose control stands below its caption takes 50 (rows 7 and 13). The two-line edit
        // takes 70 (240 to 310) and the long edit 114 (310 to 424). The caption row's control is a
        // 1 × 1 placeholder.
        const std::pair<const char*, Place> places[] = {
            {"Label_1", {10, 15, 475, 20}},     {"Control_01", {1, 15, 1, 1}},
            {"Label_2", {20, 40, 250, 30}},     {"Control_02", {443, 35, 20, 28}},
            {"Label_3", {20, 70, 285, 30}},     {"Control_03", {315, 70, 130, 24}},
            {"Control_03D", {445, 70, 20, 24}}, {"Label_4", {20, 100, 165, 30}},
            {"Label_5", {20, 130, 285, 30}},    {"Control_05", {315, 130, 150, 24}},
            {"Label_6", {20, 160, 165, 30}},    {"Control_06", {195, 160, 270, 24}},
            {"Label_7", {20, 190, 435, 20}},    {"Control_07", {30, 210, 435, 24}},
            {"Label_8", {20, 240, 435, 20}},    {"Control_08", {30, 260, 435, 40}},
            {"Label_9", {20, 310, 435, 20}},    {"Control_09", {30, 330, 435, 90}},
            {"Control_10", {195, 424, 270, 24}}, {"Control_11", {315, 454, 150, 24}},
            {"Control_12", {195, 484, 270, 24}}, {"Label_13", {20, 514, 165, 30}},
            {"Control_13", {30, 534, 435, 24}}, {"Label_14", {20, 564, 165, 30}},
            {"BUTTON_1", {255, 609, 110, 25}},  {"BUTTON_2", {370, 609, 110, 25}},
        };
        for (const auto& [name, p] : places) EXPECT_EQ(place(w, name), p) << name;
        // Only the list's place and width are compared, not its height.
        Place list = place(w, "Control_04");
        EXPECT_EQ((std::pair{list.x, list.y}), (std::pair{195, 100}));
        EXPECT_EQ(list.w, 270);
        EXPECT_EQ(w.find("Control_14"), nullptr);  // a pairing outside the table: no control
        // The password row hides its characters. The short edit scrolls only sideways and the long
        // edit only up and down.
        EXPECT_TRUE(GetWindowLongW(w.control("Control_10").hwnd(), GWL_STYLE) & ES_PASSWORD);
        EXPECT_TRUE(GetWindowLongW(w.control("Control_08").hwnd(), GWL_STYLE) & WS_HSCROLL);
        EXPECT_FALSE(GetWindowLongW(w.control("Control_08").hwnd(), GWL_STYLE) & WS_VSCROLL);
        EXPECT_TRUE(GetWindowLongW(w.control("Control_09").hwnd(), GWL_STYLE) & WS_VSCROLL);
        EXPECT_FALSE(GetWindowLongW(w.control("Control_09").hwnd(), GWL_STYLE) & WS_HSCROLL);
        EXPECT_EQ(w.get<kit::EditBox>("Control_08").limit(), 64738);
        // The long edit's limit is its format's 201; the one-line text row takes 255 characters.
        EXPECT_EQ(w.get<kit::EditBox>("Control_09").limit(), 201);
        EXPECT_EQ(SendMessageW(w.control("Control_06").hwnd(), EM_GETLIMITTEXT, 0, 0), 255);
        // Decimal(125, 1) is 125 with one decimal, shown as 12.5. The list's 2 picks its second
        // item, "Нет".
        EXPECT_EQ(w.control("Control_05").text(), "12.5");
        EXPECT_EQ(w.control("Control_04").text(), "Нет");
        harness::screenshot(w.hwnd(), "inputrec-every-kind");
        // The user's changes.
        SendMessageW(w.control("Control_02").hwnd(), BM_CLICK, 0, 0);
        SendMessageW(w.control("Control_04").hwnd(), CB_SETCURSEL, 0, 0);
        w.get<kit::NumericBox>("Control_05").focus_and_select();
        type(w.control("Control_05"), "7.25");  // the second decimal is refused
        SendMessageW(w.control("Control_06").hwnd(), EM_SETSEL, 5, 5);
        type(w.control("Control_06"), "d");
        type(w.control("Control_07"), "широкий");
        type(w.control("Control_08"), "a");
        type(w.control("Control_08"), "\r");  // Enter: a new line
        type(w.control("Control_08"), "b");
        // In the mask "!!.99.9999" the lower-case letters come out as capitals and the dots are
        // stepped over.
        type(w.control("Control_12"), "мс012024");
        SendMessageW(w.get<kit::ButtonBox>("Control_13").button(), BM_CLICK, 0, 0);
        press(w.control("BUTTON_1"));
      },
      "Все виды строк", labels, init, formats, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt, 1.5);
  // The caption row answers an empty text, and the row with no control answers Absent. The handler
  // ran exactly once, for the one button press.
  ASSERT_EQ(answers.size(), 14u);
  EXPECT_EQ(text_of(answers[0]), "");
  EXPECT_EQ(std::get<bool>(answers[1]), false);
  EXPECT_EQ(std::get<Date>(answers[2]), Date::from_ymd(2024, 5, 6));
  EXPECT_EQ(std::get<Decimal>(answers[3]), Decimal::integer(1));
  EXPECT_EQ(std::get<Decimal>(answers[4]), Decimal(72, 1));
  EXPECT_EQ(text_of(answers[5]), "abcd") << "the start value shows without its trailing blanks";
  EXPECT_EQ(text_of(answers[6]), "широкий");
  EXPECT_EQ(text_of(answers[7]), "a\r\nb");
  EXPECT_EQ(text_of(answers[8]), "");
  EXPECT_EQ(text_of(answers[9]), "secret");
  EXPECT_EQ(text_of(answers[10]), "13:45:10");
  EXPECT_EQ(text_of(answers[11]), "МС.01.2024");
  EXPECT_EQ(text_of(answers[12]), "x");
  EXPECT_TRUE(rt::is_absent(answers[13]));
  EXPECT_EQ(pressed, 1);
}

TEST_F(DialogTest, CaptionLessDialogsStartTheirRowsBelowTheTitleStrip) {
  // Two text rows at scale 1: rows at 40 and 70, the buttons at 115, the height 100 + 55.
  const int W = 330, H = 155;
  // Styles 1, 2 and 7 all drop the caption bar and draw the title strip; only style 1 adds the
  // frame labels.
  for (int style : {1, 2, 7}) {
    SCOPED_TRACE(style);
    ask(
        [&](kit::Window& w) {
          EXPECT_FALSE(GetWindowLongW(w.hwnd(), GWL_STYLE) & WS_CAPTION);
          EXPECT_EQ(w.width(), W);
          EXPECT_EQ(w.height(), H);
          // The buttons are right-aligned, 110 wide with 5 between and 15 from the right edge: at
          // W = 330 they start at 90 and 205.
          const std::vector<std::pair<const char*, Place>> places = {
              {"lblTit", {0, 2, W, 20}},         {"Line1", {0, 23, W, 1}},
              {"Label_1", {20, 40, 110, 30}},    {"Control_01", {130, 40, 180, 24}},
              {"Label_2", {20, 70, 110, 30}},    {"Control_02", {130, 70, 180, 24}},
              {"BUTTON_1", {W - 240, 115, 110, 25}}, {"BUTTON_2", {W - 125, 115, 110, 25}}};
          for (const auto& [name, expected] : places) EXPECT_EQ(place(w, name), expected) << name;
          EXPECT_EQ(w.control("lblTit").text(), "Код бюджетной классификации");
          EXPECT_EQ(client_pixel(w.hwnd(), 5, 10), rgb(ACLR[2]));
          if (style == 1) {
            // The frame along the edges, two pixels thick, in the third colour.
            EXPECT_EQ(place(w, "lblW1"), (Place{0, 0, W - 2, 2}));
            EXPECT_EQ(place(w, "lblW2"), (Place{0, 0, 2, H - 2}));
            EXPECT_EQ(place(w, "lblW3"), (Place{0, H - 2, W - 2, 2}));
            EXPECT_EQ(place(w, "lblW4"), (Place{W - 2, 0, 2, H}));
            EXPECT_EQ(client_pixel(w.hwnd(), 1, 60), rgb(ACLR[2]));
            EXPECT_EQ(client_pixel(w.hwnd(), W - 1, H - 1), rgb(ACLR[2]));
            harness::screenshot(w.hwnd(), "inputrec-style1");
          } else {
            // Without a frame, the pixel at the left edge is the window's body colour.
            EXPECT_EQ(w.find("lblW1"), nullptr);
            EXPECT_EQ(client_pixel(w.hwnd(), 1, 60), rgb(ACLR[1]));
          }
          // Cancel closes the dialog; only the layout matters in this test.
          press(w.control("BUTTON_2"));
        },
        "Код бюджетной классификации", std::vector<std::string>{"Наименование", "К Б К"},
        std::vector<Value>{std::string("a"), std::string("b")}, std::vector<ui::Format>{30, 30}, std::nullopt,
        std::nullopt, std::nullopt, style);
  }
}

TEST_F(DialogTest, AListRowStandsBelowItsCaptionFromTwentyFiveCharacters) {
  struct Case {
    std::size_t first;
    Place label, list;
    int height;
  };
  // first is the length of the list's first item. At 24 the list stays beside the caption in a
  // 30-pixel row, and the dialog is 130 high. From 25 the caption takes a 20-pixel line and the
  // list moves below it to 35, spanning 20 to 310, so the dialog grows by 20 to 150. At 26 the
  // caption also widens from 110 to 200.
  const Case cases[] = {
      {24, {20, 15, 110, 30}, {130, 15, 180, 0}, 130},
      {25, {20, 15, 110, 20}, {20, 35, 290, 0}, 150},
      {26, {20, 15, 200, 20}, {20, 35, 290, 0}, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    auto answers = ask(
        [&](kit::Window& w) {
          EXPECT_EQ(place(w, "Label_1"), c.label);
          Place list = place(w, "Control_01");
          // The combo's height is zeroed before the comparison, so only its place and width count.
          list.h = 0;
          EXPECT_EQ(list, c.list);
          EXPECT_EQ(w.height(), c.height);
          EXPECT_EQ(w.control("Control_01").text(), "");  // 0 chooses nothing
          press(w.control("BUTTON_1"));
        },
        "Список", std::vector<std::string>{"Наименование архива"}, std::vector<Value>{Decimal::integer(0)},
        std::vector<ui::Format>{std::vector<std::string>{std::string(c.first, 'a'), "b"}});
    ASSERT_EQ(answers.size(), 1u);
    // A list started at 0 and left alone answers 0.
    EXPECT_EQ(std::get<Decimal>(answers[0]), Decimal::integer(0));
  }
}

TEST_F(DialogTest, CancelAndAltF4AnswerEveryRowAbsent) {
  const std::vector<std::string> labels{"Наименование", "К Б К"};
  const std::vector<Value> init{std::string("a"), std::string("b")};
  const std::vector<ui::Format> formats{30, 30};
  // Text typed before Cancel or Alt+F4 is thrown away: every row answers Absent.
  auto cancelled = ask(
      [](kit::Window& w) {
        type(w.control("Control_01"), "набрано");
        press(w.control("BUTTON_2"));
      },
      "Код бюджетной классификации", labels, init, formats);
  EXPECT_EQ(cancelled, (std::vector<Value>{Absent{}, Absent{}}));
  auto closed = ask(
      [](kit::Window& w) {
        w.control("Control_02").set_focus();
        type(w.control("Control_02"), "набрано");
        post_alt_f4(GetFocus());
      },
      "Код бюджетной классификации", labels, init, formats);
  EXPECT_EQ(closed, (std::vector<Value>{Absent{}, Absent{}}));
  // Closed after a confirmation that a check refused: still no answer, as after Cancel.
  when_active("WinMsg", [](kit::Window& box) { press(box.control("But1")); });
  // Row 2's check always refuses, with the text "Неверный код". After the box, the dialog is
  // activated again and the second step closes it with Alt+F4. Row 1 has a null check, meaning
  // none.
  auto refused_then_closed = ask_steps(
      {[](kit::Window& w) {
         type(w.control("Control_01"), "набрано");
         press(w.control("BUTTON_1"));
       },
       [](kit::Window&) { post_alt_f4(GetFocus()); }},
      "Код бюджетной классификации", labels, init, formats,
      std::vector<ui::Check>{nullptr, [] { return false; }}, std::vector<std::string>{"cOne", "cTwo"},
      std::vector<std::optional<std::string>>{std::nullopt, "Неверный код"});
  EXPECT_EQ(refused_then_closed, (std::vector<Value>{Absent{}, Absent{}}));
}

TEST_F(DialogTest, ACheckRefusingRowThreeOfFiveKeepsTheDialogOpenWithEveryAnswerRead) {
  std::vector<int> checked;
  Value kept;  // a value of the caller's, bound to the name of row 5
  // The binding ties the name cFive to kept, so the answer published under that name lands in kept
  // and outlives the dialog.
  ui::NameBinding binding("cFive", kept);
  std::vector<Value> seen_by_check;
  // Builds a check that records its row number. At row 3 it reads all five published values,
  // asking for row 5 as "CFIVE", so the lookup ignores case.
  auto check = [&](int row, bool pass) {
    return ui::Check([&checked, &seen_by_check, row, pass] {
      checked.push_back(row);
      if (row == 3)
        for (const char* n : {"cOne", "cTwo", "cThree", "cFour", "CFIVE"}) seen_by_check.push_back(ui::named_value(n));
      return pass;
    });
  };
  std::string error_title, error_text;
  // The refusal's error box: its title and text are kept for the checks, then it is dismissed.
  when_active("WinMsg", [&](kit::Window& box) {
    error_title = box.control("lblTit").text();
    error_text = box.control("lblMess").text();
    press(box.control("But1"));
  });
  // After the error box: the focus on row 3, its text selected from the mask's first input place.
  auto after_error = [&](kit::Window& w) {
    auto& row3 = w.control("Control_03");
    EXPECT_EQ(GetFocus(), row3.hwnd());
    DWORD a = 0, b = 0;
    SendMessageW(row3.hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    // The mask "(99999)" is 7 long. The selection runs from 1, just past the fixed "(", to 7, the
    // end.
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 7u);
    press(w.control("BUTTON_2"));
  };
  // Row 3's check refuses, so rows 4 and 5 are never checked. Row 5's error text "x" is never
  // shown.
  auto answers = ask_steps(
      {[](kit::Window& w) {
         type(w.control("Control_01"), "один");
         type(w.control("Control_03"), "12345");
         press(w.control("BUTTON_1"));
       },
       after_error},
      "Проверки", std::vector<std::string>{"1", "2", "3", "4", "5"},
      std::vector<Value>{std::string(), Decimal::integer(1), std::string(), true, Date::from_ymd(2024, 1, 2)},
      std::vector<ui::Format>{30, std::vector<std::string>{"x", "y"}, std::string("(99999)"), 0, 0},
      std::vector<ui::Check>{check(1, true), nullptr, check(3, false), check(4, true), check(5, true)},
      std::vector<std::string>{"cOne", "cTwo", "cThree", "cFour", "cFive"},
      std::vector<std::optional<std::string>>{std::nullopt, std::nullopt, "Неверный код", std::nullopt, "x"});
  EXPECT_EQ(checked, (std::vector<int>{1, 3}));  // rows 4 and 5 were not checked
  EXPECT_EQ(error_title, "Ошибка ввода ");
  EXPECT_EQ(error_text, "Неверный код");
  ASSERT_EQ(seen_by_check.size(), 5u);  // every row was published before the first check
  EXPECT_EQ(text_of(seen_by_check[0]), "один");
  EXPECT_EQ(std::get<Decimal>(seen_by_check[1]), Decimal::integer(1));
  // The mask's fixed brackets are part of the published value.
  EXPECT_EQ(text_of(seen_by_check[2]), "(12345)");
  EXPECT_EQ(std::get<bool>(seen_by_check[3]), true);
  EXPECT_EQ(std::get<Date>(seen_by_check[4]), Date::from_ymd(2024, 1, 2));
  // The caller's bound value keeps its answer; a name nobody bound is gone after the confirmation.
  EXPECT_EQ(std::get<Date>(kept), Date::from_ymd(2024, 1, 2));
  // cOne was published only for the confirmation and removed afterwards; only a bound name keeps
  // its value.
  EXPECT_FALSE(ui::name_exists("cOne"));
  // The later Cancel emptied the list.
  EXPECT_EQ(answers, std::vector<Value>(5, Value{Absent{}}));
}

TEST_F(DialogTest, ARefusedRowWithoutErrorTextTakesTheFocusSilentlyAndAFixedRowPasses) {
  bool fixed = false;
  // Any error box fails the test: a refused row with no error text must not show one.
  when_active("WinMsg", [](kit::Window& box) {
    ADD_FAILURE() << "no error box is shown";
    press(box.control("But1"));
  });
  auto answers = ask(
      [&](kit::Window& w) {
        type(w.control("Control_01"), "abc");
        // The focus is moved to row 2 first, so the test can see the refused row 1 take it back.
        w.control("Control_02").set_focus();
        press(w.control("BUTTON_1"));
        // Posted after the press, so it runs once the refusal has been handled and the dialog is
        // still open.
        kit::script::post(w, [&](kit::Window& w2) {
          EXPECT_TRUE(w2.alive());
          EXPECT_EQ(GetFocus(), w2.control("Control_01").hwnd());
          DWORD a = 0, b = 0;
          SendMessageW(w2.control("Control_01").hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&a),
                       reinterpret_cast<LPARAM>(&b));
          // All three typed characters, 0 to 3, are selected.
          EXPECT_EQ(a, 0u);
          EXPECT_EQ(b, 3u);
          // From now on the check passes, so the second press confirms the dialog.
          fixed = true;
          press(w2.control("BUTTON_1"));
        });
      },
      "Проверки", std::vector<std::string>{"1", "2"}, std::vector<Value>{std::string(), std::string("b")},
      std::vector<ui::Format>{30, 30}, std::vector<ui::Check>{[&] { return fixed; }, nullptr},
      std::vector<std::string>{"c1", "c2"});
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(text_of(answers[0]), "abc");
  EXPECT_EQ(text_of(answers[1]), "b");
  // The "WinMsg" step registered above never ran; the reset drops it so later tests do not inherit
  // it.
  kit::script::reset();  // the error box never came
}

TEST_F(DialogTest, NinetyNineRowsEachWithANameOfItsOwn) {
  std::vector<std::string> labels;
  std::vector<Value> init;
  std::vector<ui::Format> formats;
  for (int i = 1; i <= 99; ++i) {
    labels.push_back("Строка " + std::to_string(i));
    init.push_back(std::to_string(i));
    formats.emplace_back(30);
  }
  auto answers = ask(
      [](kit::Window& w) {
        // Numbers above 9 need no padding: Control_99, Label_99, and Control_09 holding "9".
        EXPECT_EQ(w.control("Control_99").text(), "99");
        EXPECT_EQ(w.control("Label_99").text(), "Строка 99");
        EXPECT_EQ(w.control("Control_09").text(), "9");
        // Rows stand 30 apart from 15, so row 99 is at 15 + 98 × 30 = 2955.
        EXPECT_EQ(place(w, "Control_99").y, 15 + 98 * 30);
        press(w.control("BUTTON_1"));
      },
      "99 строк", labels, init, formats);
  ASSERT_EQ(answers.size(), 99u);
  for (int i = 1; i <= 99; ++i) EXPECT_EQ(text_of(answers[static_cast<std::size_t>(i - 1)]), std::to_string(i));
}

TEST_F(DialogTest, EnterMovesToTheNextControlWhileTheSettingIsOn) {
  auto answers = ask(
      [](kit::Window& w) {
        EXPECT_EQ(GetFocus(), w.control("Label_1").hwnd());
        post_key(GetFocus(), VK_RETURN);  // on the caption: nothing
        post_key(GetFocus(), VK_TAB);     // the first Tab reaches the first input control
        kit::script::sequence(w, {
            [](kit::Window&) {},  // the dialog manager's move of the focus arrives as a message
            [](kit::Window& w2) {
              EXPECT_EQ(GetFocus(), w2.control("Control_01").hwnd()) << focus_name();
              // Enter on the first text row moves on, like Tab.
              post_key(GetFocus(), VK_RETURN);
            },
            [](kit::Window& w2) {
              // The text box with a button: Enter moves on and does not press the small button.
              EXPECT_EQ(GetFocus(), w2.control("Control_02").hwnd());
              post_key(GetFocus(), VK_RETURN);
            },
            [](kit::Window& w2) {
              // The edit box: Enter starts a new line.
              EXPECT_EQ(GetFocus(), w2.control("Control_03").hwnd());
              type(w2.control("Control_03"), "один");
              post_key(GetFocus(), VK_RETURN);
            },
            [](kit::Window&) {},  // the character that Enter makes is posted in turn
            [](kit::Window& w2) {
              EXPECT_EQ(GetFocus(), w2.control("Control_03").hwnd());
              type(w2.control("Control_03"), "2");
              // The focus is moved by the program; the last row is a date row.
              w2.control("Control_04").set_focus();
            },
            [](kit::Window& w2) {
              EXPECT_EQ(GetFocus(), w2.control("Control_04").hwnd());
              // With the setting off, Enter on the date box leaves the focus there.
              kit::settings().enter_moves_focus = false;
              post_key(GetFocus(), VK_RETURN);
            },
            [](kit::Window& w2) {
              EXPECT_EQ(GetFocus(), w2.control("Control_04").hwnd());
              kit::settings().enter_moves_focus = true;
              post_key(GetFocus(), VK_RETURN);
            },
            [](kit::Window& w2) {
              // With the setting back on, Enter moves from the date box to its picker, and then to
              // the first button.
              EXPECT_EQ(GetFocus(), w2.control("Control_04D").hwnd());  // the date row's picker
              post_key(GetFocus(), VK_RETURN);
            },
            [](kit::Window& w2) {
              EXPECT_EQ(GetFocus(), w2.control("BUTTON_1").hwnd());
              post_key(GetFocus(), VK_RETURN);  // a focused button is pressed by Enter
            },
        });
      },
      "Клавиши", std::vector<std::string>{"Первая", "С кнопкой", "Правка", "Дата"},
      std::vector<Value>{std::string(), std::string(), std::string(), Date::from_ymd(2024, 2, 29)},
      std::vector<ui::Format>{30, ui::RowHandler([]() -> std::optional<std::string> {
                                // The small button must never be pressed by Enter on its row.
                                ADD_FAILURE() << "the small button was pressed";
                                return std::nullopt;
                              }),
                              300, 0});
  ASSERT_EQ(answers.size(), 4u);
  // Typing, Enter and more typing in the long edit give two lines joined by "\r\n".
  EXPECT_EQ(text_of(answers[2]), "один\r\n2");
  EXPECT_EQ(std::get<Date>(answers[3]), Date::from_ymd(2024, 2, 29));
}

// ---------------------------------------------------------------------------------------------
// The kit's input boxes, typed character by character.

namespace {
// A window with one control, kept open for the step.
template <class C, class Spec>
void with_control(const Spec& def, std::function<void(C&)> step) {
  // Builds a 400 × 150 window in Arial 10 with one control of type C. When the window becomes
  // active, the control gets the focus, the step runs, and the window is closed, all within one
  // run of the kit so the control's handlers work as in the program.
  kit::run([&] {
    kit::WindowSpec ws{.name = "Boxes", .caption = "Поля", .width = 400, .height = 150};
    ws.font = kit::Font{"Arial", 10};
    kit::Window& w = kit::define_window(ws);
    C& c = w.add<C>(def);
    when_active("Boxes", [&](kit::Window& win) {
      c.set_focus();
      step(c);
      kit::script::close(win);
    });
    w.activate();
  });
}
}  // namespace

TEST_F(DialogTest, EveryControlAnswersAndTakesItsOwnKindOfValue) {
  kit::run([&] {
    kit::WindowSpec ws{.name = "Boxes", .caption = "Поля", .width = 500, .height = 300};
    kit::Window& w = kit::define_window(ws);
    w.add<kit::TextBox>(kit::TextBoxSpec{.name = "txt", .text = "было"});
    w.add<kit::MaskEdit>(kit::MaskEditSpec{.name = "mask", .y = 30, .mask = "!!.99"});
    w.add<kit::DateBox>(kit::DateBoxSpec{.name = "date", .y = 60});
    w.add<kit::DatePicker>(kit::DatePickerSpec{.name = "picker", .y = 90});
    w.add<kit::NumericBox>(kit::NumericBoxSpec{.name = "sum", .y = 120, .mask = "99999.99"});
    w.add<kit::CheckBox>(kit::CheckBoxSpec{.name = "check", .y = 150});
    w.add<kit::Combo>(kit::ComboSpec{.name = "list", .y = 180, .items = {"", "ТП", "ИН,"}});
    w.add<kit::TimePicker>(kit::TimePickerSpec{.name = "time", .y = 210, .time = "10:00:00"});
    w.add<kit::Label>(kit::LabelSpec{.name = "lbl", .x = 200, .width = 100, .height = 20, .text = "подпись"});
    when_active("Boxes", [](kit::Window& win) {
      struct Case {
        const char* control;
        Value given, answer;
      };
      // Worked from the cases: a text keeps its blanks, and Absent gives each kind's empty value.
      // The mask capitalises, a date box takes a date or its text, and a list takes a number or
      // the exact text of an item. 4294967298 is 2^32 + 2, so a control that kept only the low 32
      // bits would pick item 2; the list answers 0.
      const Case cases[] = {
          {"txt", std::string("ООО \"Ромашка\"  "), std::string("ООО \"Ромашка\"  ")},
          {"txt", Absent{}, std::string()},
          {"mask", std::string("ав.12"), std::string("АВ.12")},
          {"date", Date::from_ymd(2024, 2, 29), Date::from_ymd(2024, 2, 29)},
          {"date", std::string("31.12.2025"), Date::from_ymd(2025, 12, 31)},
          {"date", Absent{}, Date{}},
          {"picker", Date::from_ymd(1999, 1, 2), Date::from_ymd(1999, 1, 2)},
          {"sum", Decimal::kopecks(1234567), Decimal::kopecks(1234567)},
          {"sum", Absent{}, Decimal::kopecks(0)},
          {"check", true, true},
          {"check", Absent{}, false},
          {"list", Decimal::integer(2), Decimal::integer(2)},
          {"list", std::string("ИН,"), Decimal::integer(3)},
          {"list", std::string("ИН"), Decimal::integer(0)},  // no item of exactly that text
          {"list", Decimal::integer(3), Decimal::integer(3)},
          {"list", Decimal::integer(4294967298LL), Decimal::integer(0)},  // beyond the list, not item 2
          {"time", std::string("23:59:58"), std::string("23:59:58")},
          {"lbl", std::string("другая"), std::string("другая")},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        kit::Control& control = win.control(c.control);
        // Each value goes in through set_value and is read back through value().
        control.set_value(c.given);
        EXPECT_EQ(control.value(), c.answer);
      }
      // A kind the control cannot show is the program's fault, named in the failure.
      struct Refusal {
        const char* control;
        Value given;
      };
      // Each of these gives the control a kind it cannot show. rt::Failure must be thrown, and its
      // text must name the control as "Boxes.<name>".
      const Refusal refusals[] = {{"txt", Date::from_ymd(2024, 1, 1)}, {"sum", std::string("12")},
                                  {"check", Decimal::integer(1)},      {"picker", std::string("01.01.2024")},
                                  {"lbl", Decimal::integer(5)}};
      for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.control);
        try {
          win.control(r.control).set_value(r.given);
          // Reached only if set_value returned without throwing.
          ADD_FAILURE() << "no failure";
        } catch (const rt::Failure& f) {
          EXPECT_NE(std::string(f.what()).find(std::string("Boxes.") + r.control), std::string::npos) << f.what();
        }
      }
      // Focus and select: a text box selects all, a mask box from its first input position on,
      // a check box only takes the focus.
      auto selection = [](kit::Control& c) {
        // 99 is a sentinel value distinct from any real position.
        DWORD a = 99, b = 99;
        SendMessageW(c.hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return std::pair<DWORD, DWORD>{a, b};
      };
      kit::Control& txt = win.control("txt");
      txt.set_value(std::string("12345"));
      txt.focus_and_select();
      EXPECT_EQ(GetFocus(), txt.hwnd());
      EXPECT_EQ(selection(txt), (std::pair<DWORD, DWORD>{0, 5}));
      kit::Control& date = win.control("date");
      date.focus_and_select();
      EXPECT_EQ(GetFocus(), date.hwnd());
      // A date box's first input place is 0, so all ten characters of day.month.year are selected.
      EXPECT_EQ(selection(date), (std::pair<DWORD, DWORD>{0, 10}));
      win.control("check").focus_and_select();
      EXPECT_EQ(GetFocus(), win.control("check").hwnd());
      kit::script::close(win);
    });
    w.activate();
  });
}

TEST_F(DialogTest, CharacterMaskBoxesTakeOnlyWhatTheirMaskAllowsAndKeepItsLength) {
  struct Case {
    std::string mask, typed, shown;
  };
  // Worked from the cases: "9" takes digits only, and "!" takes any character and capitalises
  // letters. "A" takes letters only, and "N" letters or digits. Typed fixed characters step over
  // the mask's own, and input past the last place is dropped. Unfilled places stay blank, so the
  // text is always as long as the mask.
  const Case cases[] = {
      {"99.99.9999", "01022024", "01.02.2024"},
      {"99.99.9999", "01.02.2024", "01.02.2024"},  // the fixed characters typed step over
      {"99.99.9999", "1x2", "12.  .    "},
      {"99.99.9999", "1234567890123", "12.34.5678"},
      {"!!.99.9999", "мс012024", "МС.01.2024"},
      {"!!.99.9999", "q1", "Q1.  .    "},
      {"AAA", "a1бВ", "aбВ"},
      {"NN-N", "ё9z", "ё9-z"},
      {"9 9", "12", "1 2"},
      {"99999999999", "4570100000", "4570100000 "},
      {"99", "7", "7 "},
      {"(999)", "-5", "(5  )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask + " <- " + harness::utf8(c.typed));
    with_control<kit::MaskEdit>(kit::MaskEditSpec{.name = "txt", .mask = c.mask}, [&](kit::MaskEdit& box) {
      // Even before typing, the text is as long as the mask: blank places and its fixed
      // characters.
      EXPECT_EQ(box.text().size(), c.mask.size());
      SendMessageW(box.hwnd(), EM_SETSEL, 0, 0);
      type(box, c.typed);
      EXPECT_EQ(box.text(), c.shown);
    });
  }
  // Backspace and Delete blank positions; the length and the fixed characters stay.
  with_control<kit::MaskEdit>(kit::MaskEditSpec{.name = "txt", .mask = "99.99.9999", .text = "01.02.2024"},
                              [](kit::MaskEdit& box) {
                                // Backspace at 3, just past the dot, blanks place 1. Delete at 6
                                // blanks the first year digit.
                                SendMessageW(box.hwnd(), EM_SETSEL, 3, 3);
                                SendMessageW(box.hwnd(), WM_CHAR, L'\b', 1);  // the "." is passed over
                                EXPECT_EQ(box.text(), "0 .02.2024");
                                SendMessageW(box.hwnd(), EM_SETSEL, 6, 6);
                                SendMessageW(box.hwnd(), WM_KEYDOWN, VK_DELETE, 1);
                                EXPECT_EQ(box.text(), "0 .02. 024");
                                SendMessageW(box.hwnd(), EM_SETSEL, 0, -1);
                                SendMessageW(box.hwnd(), WM_CHAR, L'\b', 1);
                                EXPECT_EQ(box.text(), "  .  .    ");
                                // Each character goes to the place of the same index, and the one
                                // falling on a fixed dot is lost. "3112" therefore loses its third
                                // character, "1", and its "2" lands in the first month place.
                                box.set_text("3112");  // set from outside: fitted by position
                                EXPECT_EQ(box.text(), "31.2 .    ");
                                box.focus_and_select();
                              });
}

TEST_F(DialogTest, PastedTextGoesThroughTheMaskAsIfTyped) {
  with_control<kit::MaskEdit>(kit::MaskEditSpec{.name = "txt", .mask = "!!.99.9999"}, [](kit::MaskEdit& box) {
    // Counts the beeps made while it lives.
    harness::Beeps beeps;
    harness::set_clipboard(box.hwnd(), rt::to_wide("кв03x2026"));  // the mask takes no "x": refused whole
    SendMessageW(box.hwnd(), EM_SETSEL, 0, 0);
    SendMessageW(box.hwnd(), WM_PASTE, 0, 0);
    // The refused paste changes nothing and beeps once.
    EXPECT_EQ(box.text(), "  .  .    ");
    EXPECT_EQ(beeps.count(), 1);
    harness::set_clipboard(box.hwnd(), rt::to_wide("кв032026"));  // the points stepped over, as typed
    SendMessageW(box.hwnd(), WM_PASTE, 0, 0);
    EXPECT_EQ(box.text(), "КВ.03.2026");
    // Still one beep: the good paste made none.
    EXPECT_EQ(beeps.count(), 1);
    // Shift+Insert and Shift+Delete go through the mask as well (the edit control alone would
    // paste and cut past it).
    BYTE state[256];
    // Shift is held through the keyboard state, which the control reads when handling Insert and
    // Delete.
    GetKeyboardState(state);
    state[VK_SHIFT] = 0x80;
    SetKeyboardState(state);
    harness::set_clipboard(box.hwnd(), rt::to_wide("07"));
    SendMessageW(box.hwnd(), EM_SETSEL, 3, 3);
    SendMessageW(box.hwnd(), WM_KEYDOWN, VK_INSERT, 1);
    EXPECT_EQ(box.text(), "КВ.07.2026");
    // Shift+Delete on places 0 to 5 blanks the input places but keeps the dot. The clipboard gets
    // the cut text with its dot, "КВ.07".
    SendMessageW(box.hwnd(), EM_SETSEL, 0, 5);
    SendMessageW(box.hwnd(), WM_KEYDOWN, VK_DELETE, 1);
    state[VK_SHIFT] = 0;
    SetKeyboardState(state);
    EXPECT_EQ(box.text(), "  .  .2026");
    EXPECT_EQ(kit::clipboard_text(box.hwnd()), "КВ.07");
  });
  with_control<kit::NumericBox>(kit::NumericBoxSpec{.name = "txtSum", .mask = "99999999.99"},
                                [](kit::NumericBox& box) {
                                  // The comma is taken as the decimal point: "1234,5" gives
                                  // 1234.50, which is 123450 kopecks.
                                  harness::set_clipboard(box.hwnd(), rt::to_wide("1234,5"));
                                  box.focus_and_select();
                                  SendMessageW(box.hwnd(), WM_PASTE, 0, 0);
                                  EXPECT_EQ(box.number(), Decimal::kopecks(123450));
                                });
}

TEST_F(DialogTest, DateBoxesYieldTheEmptyDateForBlankOrImpossibleDates) {
  struct Case {
    std::string typed;
    Date value;
  };
  // 29 February exists in 2024 but not in 2023, and there is no 31 April. A partly typed or blank
  // date gives the empty Date, not an error.
  const Case cases[] = {
      {"29022024", Date::from_ymd(2024, 2, 29)},
      {"29022023", Date{}},
      {"31042024", Date{}},
      {"0101", Date{}},
      {"", Date{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    with_control<kit::DateBox>(kit::DateBoxSpec{.name = "txtDate", .value = Date::from_ymd(2020, 5, 5)},
                               [&](kit::DateBox& box) {
                                 EXPECT_EQ(box.text(), "05.05.2020");
                                 // The start date is cleared whole before the case's digits are
                                 // typed.
                                 SendMessageW(box.hwnd(), EM_SETSEL, 0, -1);
                                 SendMessageW(box.hwnd(), WM_CHAR, L'\b', 1);
                                 type(box, c.typed);
                                 EXPECT_EQ(box.date(), c.value);
                               });
  }
}

TEST_F(DialogTest, NumericBoxesShowTheMaskDecimalsAndRefuseWhatTheMaskCannotHold) {
  struct Case {
    std::string mask;
    Decimal initial;
    std::string shown;
    std::string typed;
    Decimal value;
    std::string after;  // shown once the box has lost the focus
  };
  // Worked from the cases: with 99.9, "123" loses its third integer digit (12.0), and "1,75" takes
  // the comma as the point but refuses the second decimal (1.7). An emptied box is 0.0. With two
  // decimals, "12345678.905" drops the third, and "-7a.1" refuses the minus and the letter, giving
  // 7.10.
  const Case cases[] = {
      {"99.9", Decimal(), "0.0", "12.5", Decimal(125, 1), "12.5"},
      {"99.9", Decimal(), "0.0", "123", Decimal(120, 1), "12.0"},
      {"99.9", Decimal(), "0.0", "1,75", Decimal(17, 1), "1.7"},
      {"99.9", Decimal(200, 1), "20.0", "", Decimal(0, 1), "0.0"},
      {"99999999.99", Decimal::kopecks(150), "1.50", "12345678.905", Decimal::kopecks(1234567890), "12345678.90"},
      {"99999999.99", Decimal(), "0.00", "-7a.1", Decimal::kopecks(710), "7.10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask + " <- " + c.typed);
    with_control<kit::NumericBox>(kit::NumericBoxSpec{.name = "txtSum", .mask = c.mask, .value = c.initial},
                                  [&](kit::NumericBox& box) {
                                    EXPECT_EQ(box.text(), c.shown);
                                    // Everything is selected and Backspace clears it, so the
                                    // case's text is typed into an empty box.
                                    box.focus_and_select();
                                    SendMessageW(box.hwnd(), WM_CHAR, L'\b', 1);
                                    type(box, c.typed);
                                    EXPECT_EQ(box.number(), c.value);
                                    // Losing the focus reformats the number with all of the mask's
                                    // decimals.
                                    SetFocus(nullptr);
                                    EXPECT_EQ(box.text(), c.after);
                                  });
  }
}

TEST_F(DialogTest, TheDatePickerWritesItsDateIntoTheRowsDateBox) {
  auto answers = ask_steps(
      {[](kit::Window& w) {
         auto& box = w.get<kit::DateBox>("Control_01");
         auto& picker = w.get<kit::DatePicker>("Control_01D");
         // A date typed into the box: the picker does not follow it.
         SendMessageW(box.hwnd(), EM_SETSEL, 0, 0);
         type(box, "15062024");
         // A date typed into the box does not reach the picker, which keeps the start date.
         EXPECT_EQ(picker.date(), Date::from_ymd(2024, 3, 10));
         // The picker's date changed from the keyboard, its calendar closed: the box takes it.
         picker.set_focus();
         SendMessageW(picker.hwnd(), WM_KEYDOWN, VK_RIGHT, 1);  // a field of the date chosen
         SendMessageW(picker.hwnd(), WM_KEYDOWN, VK_UP, 1);
         Date changed = picker.date();
         EXPECT_NE(changed, Date::from_ymd(2024, 3, 10));
         EXPECT_EQ(box.date(), changed);
         EXPECT_EQ(GetFocus(), box.hwnd());
         // 9 is a sentinel; both ends must be 0 afterwards.
         DWORD a = 9, b = 9;
         SendMessageW(box.hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
         EXPECT_EQ(a, 0u);
         EXPECT_EQ(b, 0u);
         // The box emptied: the picker keeps its date; the answer is the box's empty date.
         SendMessageW(box.hwnd(), EM_SETSEL, 0, -1);
         SendMessageW(box.hwnd(), WM_CHAR, L'\b', 1);
         EXPECT_TRUE(box.date().empty());
         EXPECT_EQ(picker.date(), changed);
         press(w.control("BUTTON_1"));
       }},
      "Дата", std::vector<std::string>{"Дата"}, std::vector<Value>{Date::from_ymd(2024, 3, 10)},
      std::vector<ui::Format>{30});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(std::get<Date>(answers[0]).empty());
}

namespace {
// What the picker tells its window when its calendar opens, changes or closes.
void picker_notifies(kit::DatePicker& picker, UINT code) {
  NMHDR hdr{picker.hwnd(), static_cast<UINT_PTR>(GetDlgCtrlID(picker.hwnd())), code};
  SendMessageW(GetParent(picker.hwnd()), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}
}  // namespace

TEST_F(DialogTest, TheCalendarClosingWritesThePickersDateIntoTheBox) {
  auto answers = ask_steps(
      {[](kit::Window& w) {
         auto& box = w.get<kit::DateBox>("Control_01");
         auto& picker = w.get<kit::DatePicker>("Control_01D");
         SendMessageW(box.hwnd(), EM_SETSEL, 0, 0);
         type(box, "15062024");
         // Opened and closed without a pick: the box shows the picker's own date.
         picker_notifies(picker, DTN_DROPDOWN);
         picker_notifies(picker, DTN_CLOSEUP);
         EXPECT_EQ(box.date(), Date::from_ymd(2024, 3, 10));
         EXPECT_EQ(GetFocus(), box.hwnd());
         // A day picked in the open calendar reaches the box when the calendar closes, not before.
         type(box, "01012025");
         picker_notifies(picker, DTN_DROPDOWN);
         picker.set_date(Date::from_ymd(2024, 12, 31));
         // The change is not written while the calendar is open; only the close writes it into the
         // box.
         picker_notifies(picker, DTN_DATETIMECHANGE);
         EXPECT_EQ(box.date(), Date::from_ymd(2025, 1, 1));
         picker_notifies(picker, DTN_CLOSEUP);
         EXPECT_EQ(box.date(), Date::from_ymd(2024, 12, 31));
         press(w.control("BUTTON_1"));
       }},
      "Дата", std::vector<std::string>{"Дата"}, std::vector<Value>{Date::from_ymd(2024, 3, 10)},
      std::vector<ui::Format>{30});
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(std::get<Date>(answers[0]), Date::from_ymd(2024, 12, 31));
}

// ---------------------------------------------------------------------------------------------
// The callers' dialogs, as they call them.

TEST_F(DialogTest, TheCallersDialogsHaveTheirSizes) {
  // A handler that returns nothing, so the organisation row gets its button.
  const ui::RowHandler bank = [] { return std::nullopt; };
  struct Call {
    const char* shot;
    std::string title;
    std::vector<std::string> labels;
    std::vector<Value> init;
    std::vector<ui::Format> formats;
    std::optional<std::vector<std::string>> buttons;
    double scale;
    int width, height;
  };
  const std::vector<std::string> archives{"2023", "Архив за первое полугодие 2024"};
  const Date today = Date::today();
  // Width is 330 times the scale: 495 at 1.5, 396 at 1.2 and 660 at 2. setarxdata-long's first
  // list item has 30 characters, which puts the list below its caption and makes the dialog 20
  // taller, 150 against 130. delarxdata has the same long item second, so it stays at 130.
  const Call calls[] = {
      {"setarxdata", "Установка архивных данных", {"Наименование архива"}, {Decimal::integer(1)},
       {std::vector<std::string>{"2023", "2024"}}, std::vector<std::string>{"Устновить", "Отмена"}, 1.5, 495, 130},
      {"setarxdata-long", "Установка архивных данных", {"Наименование архива"}, {Decimal::integer(1)},
       {std::vector<std::string>{"Архив за первое полугодие 2024", "2023"}},
       std::vector<std::string>{"Устновить", "Отмена"}, 1.5, 495, 150},
      {"delarxdata", "Удаление архивных данных", {"Наименование архива"}, {Decimal::integer(1)}, {archives},
       std::vector<std::string>{"Удалить", "Отмена"}, 1.5, 495, 130},
      {"createarxdata", "Перенос данных в архив", {"Наименование архива", "Удалить текущие данные"},
       {std::string(), Decimal::integer(2)}, {100, std::vector<std::string>{"Да", "Нет"}},
       std::vector<std::string>{"Сохранить", "Отмена"}, 1.5, 495, 180},
      {"setperioddate", "Установка периода", {"Начало периода", "Конец периода"},
       {Date::from_ymd(today.year(), 1, 1), today}, {30, 30}, std::vector<std::string>{"Применить", "Отмена"}, 1.0,
       330, 160},
      {"kbkedit", "Код бюджетной классификации", {"Наименование", "К Б К"},
       {std::string("Налог на доходы"), std::string("18210102010011000110")}, {30, 30}, std::nullopt, 1.2, 396, 160},
      {"shnedit", "Назначение платежа", {"Наименование", "Текст назначения", "НДС % (для расчета)"},
       {std::string("Оплата"), std::string("Оплата по счету № 15 от 01.02.2024, в т.ч. НДС"), Decimal(200, 1)},
       {30, 300, std::string("99.9")}, std::nullopt, 1.5, 495, 274},
      {"orgedit", "Данные организации",
       {"Наименование краткое", "Наименование полное", "И Н Н", "К П П", "ОКТМО", "Номер счета", "Наименование банка",
        "Б И К", "Номер счета банка"},
       {std::string("Ромашка"), std::string("ООО \"Ромашка\""), std::string("7701234567"), std::string("770101001"),
        std::string("45382000"), std::string("40702810900000000001"), std::string("ПАО Сбербанк г. Москва"),
        std::string("044525225"), std::string("30101810400000000225")},
       {30, 100, 30, 30, 30, 30, bank, 30, 30}, std::nullopt, 2.0, 660, 410},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.shot);
    auto answers = ask(
        [&](kit::Window& w) {
          EXPECT_EQ(w.width(), c.width);
          EXPECT_EQ(w.height(), c.height);
          harness::screenshot(w.hwnd(), std::string("caller-") + c.shot);
          press(w.control("BUTTON_1"));
        },
        c.title, c.labels, c.init, c.formats, std::nullopt, std::nullopt, std::nullopt, 0, c.buttons, c.scale);
    ASSERT_EQ(answers.size(), c.labels.size());
    // Confirmed with the first button, so at least the first row has a value.
    EXPECT_FALSE(rt::is_absent(answers[0]));
  }
}

// ---------------------------------------------------------------------------------------------
// Window and menu functions.

TEST_F(DialogTest, LblBoxDrawsItsFourLinesWhereTheTableSays) {
  const kit::Color a{200, 0, 0}, b{0, 0, 200};
  kit::run([&] {
    kit::WindowSpec s{.name = "Frame", .caption = "x", .width = 300, .height = 200, .caption_bar = false};
    s.background = kit::Color{255, 255, 255};
    kit::Window& w = kit::define_window(s);
    // Top 10, left 20, bottom 110, right 220, thickness 3. The first colour goes to the top and
    // left lines, the second to the bottom and right.
    LBLBOX(w, "x", 10, 20, 110, 220, 3, {a, b});
    when_active("Frame", [&](kit::Window& f) {
      EXPECT_EQ(place(f, "x1"), (Place{20, 10, 200, 3}));
      EXPECT_EQ(place(f, "x2"), (Place{20, 10, 3, 100}));
      EXPECT_EQ(place(f, "x3"), (Place{20, 110, 200, 3}));
      EXPECT_EQ(place(f, "x4"), (Place{220, 10, 3, 103}));
      EXPECT_EQ(client_pixel(f.hwnd(), 100, 11), rgb(a));
      EXPECT_EQ(client_pixel(f.hwnd(), 21, 60), rgb(a));
      EXPECT_EQ(client_pixel(f.hwnd(), 100, 112), rgb(b));
      EXPECT_EQ(client_pixel(f.hwnd(), 222, 112), rgb(b));  // the right line closes the corner
      // Just past the right line, the window's white background shows.
      EXPECT_EQ(client_pixel(f.hwnd(), 223, 60), 0xFFFFFFu);
      kit::script::close(f);
    });
    w.activate();
  });
}

TEST_F(DialogTest, AllChildReleaseClosesEveryWindowButTheMainOne) {
  std::vector<std::string> left;
  kit::run([&] {
    // The main window stays through ALLCHILDRELEASE; the about window is a child and is closed by
    // it.
    kit::WindowSpec m{.name = "MainWin", .caption = "Korvell-DV", .width = 400, .height = 300,
                      .kind = kit::WindowKind::Main};
    kit::Window& main = kit::define_window(m);
    kit::WindowSpec a{.name = "WinAbout", .caption = "О программе", .width = 300, .height = 200,
                      .kind = kit::WindowKind::Child};
    kit::define_window(a);
    when_active("MainWin", [&](kit::Window& w) {
      ALLCHILDRELEASE();  // the about window goes
      left = kit::window_names();
      ALLCHILDRELEASE();  // only the main window: nothing happens
      EXPECT_EQ(kit::window_names(), left);
      EXPECT_TRUE(w.alive());
      kit::script::close(w);
    });
    main.activate();
  });
  // Only the main window was left after the first call.
  EXPECT_EQ(left, std::vector<std::string>{"MainWin"});
  // The fixture's ends list holds a single 0 after the main window was closed.
  EXPECT_EQ(ends, std::vector<int>{0});
}

TEST_F(DialogTest, SetCrossCursorChangesTheClassCursorOfThatWindowOnly) {
  kit::run([&] {
    kit::WindowSpec s1{.name = "First", .caption = "1", .width = 200, .height = 100};
    kit::WindowSpec s2{.name = "Second", .caption = "2", .width = 200, .height = 100};
    kit::Window& w1 = kit::define_window(s1);
    kit::Window& w2 = kit::define_window(s2);
    // The class cursor changes for w1 and not for w2. The two windows must therefore have classes
    // of their own, or the change would reach both.
    SETCROSSCURSOR(w1.hwnd());
    HCURSOR cross = LoadCursorW(nullptr, MAKEINTRESOURCEW(32515));
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(w1.hwnd(), GCLP_HCURSOR)), cross);
    EXPECT_NE(reinterpret_cast<HCURSOR>(GetClassLongPtrW(w2.hwnd(), GCLP_HCURSOR)), cross);
    w1.release();
    w2.release();
  });
}

TEST_F(DialogTest, CreateLinkWritesTheShortcutOnlyThroughWScriptShell) {
  std::string folder = harness::scratch_folder("createlink");
  // The shortcut's working folder is expected to be PATHAPP.
  PATHAPP = folder;
  std::string link = folder + "\\Korvell.lnk";
  std::string target = kit::program_file();
  // The arguments in third and fourth place are left Absent. The icon is taken from the program
  // file.
  bool made = CREATELINK(link, target, Absent{}, Absent{}, target, "Платежные поручения");
  CLSID clsid{};
  // Whether this Wine prefix can create WScript.Shell decides the expected result: CREATELINK must
  // succeed exactly when the object can be made.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool available = SUCCEEDED(CLSIDFromProgID(L"WScript.Shell", &clsid));
  IDispatch* probe = nullptr;
  if (available)
    available = SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                           reinterpret_cast<void**>(&probe)));
  // The probe only checks that the object can be created, and is released at once.
  if (probe) probe->Release();
  CoUninitialize();
  std::printf("WScript.Shell %s here\n", available ? "is available" : "is not available");
  EXPECT_EQ(made, available);
  EXPECT_EQ(harness::exists(link), available);  // nothing is written without the object
  if (made) {
    // The shortcut as the shell reads it back.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* sl = nullptr;
    IPersistFile* pf = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&sl))));
    ASSERT_TRUE(SUCCEEDED(sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf))));
    ASSERT_TRUE(SUCCEEDED(pf->Load(rt::to_wide(link).c_str(), STGM_READ)));
    wchar_t path[MAX_PATH] = {}, dir[MAX_PATH] = {}, desc[MAX_PATH] = {}, icon[MAX_PATH] = {};
    int icon_index = -1, show = 0;
    // SLGP_RAWPATH reads the stored target without expanding it, so it compares with target as
    // written.
    sl->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH);
    sl->GetWorkingDirectory(dir, MAX_PATH);
    sl->GetDescription(desc, MAX_PATH);
    sl->GetIconLocation(icon, MAX_PATH, &icon_index);
    sl->GetShowCmd(&show);
    pf->Release();
    sl->Release();
    CoUninitialize();
    // Paths are compared in ASCII upper case, since the shell may return them in a different case.
    EXPECT_EQ(rt::upper_ascii(rt::from_wide(path)), rt::upper_ascii(target));
    EXPECT_EQ(rt::upper_ascii(rt::from_wide(dir)), rt::upper_ascii(folder));
    EXPECT_EQ(rt::from_wide(desc), "Платежные поручения");
    EXPECT_EQ(rt::upper_ascii(rt::from_wide(icon)), rt::upper_ascii(target));
    EXPECT_EQ(icon_index, 0);
    EXPECT_EQ(show, SW_SHOWNORMAL);
  }
  // A folder that does not exist: the shortcut cannot be saved, and the call says so.
  EXPECT_FALSE(CREATELINK(folder + "\\no\\such\\folder\\x.lnk", target, Absent{}, Absent{}, target, "x"));
}

namespace {
// Screen rectangle of the pop-up menu, taken inside its own loop by in_menu.
RECT g_popup{};
// Each menu command seen, with the window it went to and its wParam.
std::vector<std::pair<HWND, WPARAM>> g_commands;
// A WH_GETMESSAGE hook sees each message as it is taken from the queue. Only PM_REMOVE counts, so
// a message peeked without removal is not recorded twice. A WM_COMMAND with lParam 0 comes from a
// menu, not from a control.
LRESULT CALLBACK command_hook(int code, WPARAM wp, LPARAM lp) {
  auto* m = reinterpret_cast<MSG*>(lp);
  if (code == HC_ACTION && wp == PM_REMOVE && m->message == WM_COMMAND && m->lParam == 0)
    g_commands.emplace_back(m->hwnd, m->wParam);
  return CallNextHookEx(nullptr, code, wp, lp);
}
// Runs inside the menu's own loop: notes where the pop-up stands and chooses its second item.
void CALLBACK in_menu(HWND, UINT, UINT_PTR id, DWORD) {
  // A thread timer repeats unless killed; killing it first makes this run once.
  KillTimer(nullptr, id);
  // "#32768" is the system class of pop-up menu windows. If no menu is open, the menu is ended so
  // the test cannot hang in it.
  HWND m = FindWindowW(L"#32768", nullptr);
  if (!m) {
    EndMenu();
    return;
  }
  GetWindowRect(m, &g_popup);
  // Two Downs move from no highlight to the second item, and Enter chooses it, id 502.
  PostMessageW(m, WM_KEYDOWN, VK_DOWN, 1);
  PostMessageW(m, WM_KEYDOWN, VK_DOWN, 1);
  PostMessageW(m, WM_KEYDOWN, VK_RETURN, 1);
}
}  // namespace

TEST_F(DialogTest, ShowBtnDropMenuOpensThePopUpUnderTheControl) {
  RECT control{};
  HWND form = nullptr;
  g_popup = RECT{};
  g_commands.clear();
  // Hooks only this thread, where the kit's loop and the menu's loop both run.
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, command_hook, nullptr, GetCurrentThreadId());
  kit::run([&] {
    kit::WindowSpec s{.name = "WinMenu", .caption = "Меню", .width = 300, .height = 200};
    kit::Window& w = kit::define_window(s);
    auto& b = w.add<kit::FlatButton>(kit::FlatButtonSpec{.name = "cmdMenu", .x = 20, .y = 30, .width = 100,
                                                          .height = 25, .caption = "Меню"});
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 501, L"Первый");
    AppendMenuW(menu, MF_STRING, 502, L"Второй");
    when_active("WinMenu", [&](kit::Window& win) {
      form = win.hwnd();
      GetWindowRect(b.hwnd(), &control);
      // A 0 ms thread timer with a callback fires from whichever loop dispatches next, here the
      // menu's own.
      SetTimer(nullptr, 0, 0, in_menu);
      SHOWBTNDROPMENU("winmenu", "CMDMENU", menu);  // returns when the menu has closed
      // Posted, so the window closes after SHOWBTNDROPMENU has returned.
      kit::script::post(win, [](kit::Window& w2) { kit::script::close(w2); });
    });
    w.activate();
    // The menu is destroyed only after the run has ended.
    DestroyMenu(menu);
  });
  UnhookWindowsHookEx(hook);
  // The pop-up opens at the control's left edge, just below it: its top is the control's top plus
  // its height of 25.
  EXPECT_EQ(g_popup.left, control.left);
  EXPECT_EQ(g_popup.top, control.top + 25);
  // Exactly one command reached the form, carrying the second item's id.
  ASSERT_EQ(g_commands.size(), 1u);
  EXPECT_EQ(g_commands[0].first, form);
  EXPECT_EQ(LOWORD(g_commands[0].second), 502);
}
