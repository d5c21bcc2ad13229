// A label: text in a font and colours, left, centred or right, optionally vertically centred,
// wrapped, transparent (what lies beneath shows through), sized to its text; handlers for a
// press of the left mouse button and for mouse movement. A label without text and with a
// background colour is a coloured bar (the frames of caption-less windows).
#pragma once
#include <functional>
#include <optional>

#include "kit/control.h"

namespace kit {

enum class Align { Left, Centre, Right };

struct LabelSpec {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;  // 0 with auto_size: taken from the text
  std::string text;
  Font font;
  std::optional<Color> fore;  // none: the system's window text colour
  std::optional<Color> back;  // none: the window's background colour
  bool transparent = false;
  Align align = Align::Left;
  bool vcentre = false;
  bool wrap = false;
  bool auto_size = false;
  std::function<void()> on_press;  // left mouse button pressed over the label
  std::function<void()> on_move;   // mouse moved over the label
};

class Label : public Control {
 public:
  Label(Window& window, const LabelSpec& def);
  void create() override;
  void set_text(std::string_view text) override;
  std::string text() const override { return text_; }
  void set_font(const Font& font) override;
  void set_fore(Color c);
  void set_back(Color c);
  bool transparent() const { return spec_.transparent; }
  void paint_into(HDC dc, POINT origin) override;

 private:
  static LRESULT CALLBACK proc(HWND, UINT, WPARAM, LPARAM);
  void paint(HDC dc, const RECT& r);
  void fit_to_text();
  void redraw_area();

  LabelSpec spec_;
  std::string text_;
};

// A single line of text in a font as DrawText lays it out (`measured`, its own measure) and as it
// draws it (`ink`, one past the last column of ink, which under Wine may reach past the measure).
struct TextSpan {
  int measured = 0;
  int ink = 0;
};
TextSpan text_span(const std::wstring& text, HFONT font);

}  // namespace kit
