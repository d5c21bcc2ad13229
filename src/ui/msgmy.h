// The program's own message box "WinMsg".
#pragma once
#include <optional>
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
  int lines = 0;      // n: non-empty lines
  int width = 0;      // W
  int height = 0;     // H (outer)
  int text_top = 0;   // y0
  int button_row = 0; // yb
};
MsgLayout msg_layout(const std::string& text, int style);

}  // namespace ui
