// The program's own message box "WinMsg".
#pragma once
#include <functional>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

// Shows the modal box and returns when it has been destroyed: 1 when the first of two buttons
// was pressed, 2 in every other case (the second button, the single "Ok", Alt+F4).
//   aButtons: absent, one "Ok"; two captions, two buttons; any other number, no button.
//   nStyle: 0 a caption bar with "   " + the title; 1 (also absent, and any other value) no
//   caption bar, a drawn title strip and a frame; 2 no caption bar, a frame, no title.
int MSGMY(const std::string& cDlgTitle, const std::string& cText,
          const std::optional<std::vector<std::string>>& aButtons = std::nullopt,
          std::optional<int> nStyle = std::nullopt);

namespace ui {

// The box's layout, worked out from its text and style.
struct MsgLayout {
  int lines = 0;      // n: the lines shown
  int width = 0;      // W
  int height = 0;     // H (outer)
  int text_top = 0;   // y0
  int button_row = 0; // yb
  std::vector<std::string> shown;  // the lines as shown, one under the other
};
// The width of a text as drawn in the box's font, in pixels.
using TextWidth = std::function<int(std::string_view)>;
// Without `text_width`: 8 pixels per character of the longest non-empty line, at least 350, and
// one shown line per non-empty line. With it, the box is also made as wide as its widest line as
// drawn plus a margin on each side; and with `max_width` (the screen's width) it is never wider:
// a line that does not fit is broken between words (inside a word only when the word alone is too
// wide), and each piece is a shown line.
MsgLayout msg_layout(const std::string& text, int style, const TextWidth& text_width = {}, int max_width = 0);
// The blank kept between the box's edges and its widest line when the text sets the width.
inline constexpr int kMsgMargin = 16;

}  // namespace ui
