#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rt/sysbox.h"
#include "rt/text.h"

namespace rt {

namespace {
// The text with every line too wide for the screen broken into lines that fit: the system's box
// breaks lines only between words, and a longer word would make it wider than the screen.
std::string fitted_to_screen(const std::string& text) {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) return text;
  HFONT font = CreateFontIndirectW(&ncm.lfMessageFont);
  if (!font) return text;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  auto width = [dc](std::string_view line) {
    std::wstring w = to_wide(std::string(line));
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    return static_cast<int>(r.right);
  };
  // Half the screen leaves room for the icon, the margins and letters drawn wider than measured.
  const int room = std::max(200, GetSystemMetrics(SM_CXSCREEN) / 2);
  // Line by line, every line break kept as it was; only a line too wide is broken.
  std::string out;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (width(line) <= room) {
      out += line;
    } else {
      std::vector<std::string> pieces = wrap_to_width(line, room, width);
      for (std::size_t i = 0; i < pieces.size(); ++i) out += (i ? "\r\n" : "") + pieces[i];
    }
    if (end == text.size()) break;
    out += text[end];
    at = end + 1;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return out;
}

}  // namespace

bool platform_sysbox(SysBox kind, const std::string& title, const std::string& text) {
  const std::wstring wtitle = to_wide(title), wtext = to_wide(fitted_to_screen(text));
  if (kind == SysBox::Stop) {
    MessageBoxW(nullptr, wtext.c_str(), wtitle.c_str(), MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL | MB_TOPMOST);
    return true;
  }
  return MessageBoxW(nullptr, wtext.c_str(), wtitle.c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_SYSTEMMODAL | MB_TOPMOST) == IDYES;
}

}  // namespace rt
#endif
