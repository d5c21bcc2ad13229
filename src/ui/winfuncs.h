// Small window and menu functions that the program's windows share: the frame of four labels of
// a caption-less window, dragging such a window by its drawn title, a pop-up menu under a
// control, closing every window but the main one, a shortcut file, the cross pointer.
#pragma once
#include <array>
#include <optional>
#include <string>

#include "kit/kit.h"
#include "rt/value.h"
#include "common/globals.h"

// Adds to `form` (while it is being defined, after its other controls) the labels cBoxName + "1"
// (top), "2" (left), "3" (bottom) and "4" (right): a frame nThick pixels thick from (nBoxLeft,
// nBoxTop) to (nBoxRight, nBoxBottom); aColors[0] paints the top and left lines, aColors[1] the
// bottom and right ones. The right line is nThick longer and closes the bottom-right corner.
void LBLBOX(kit::Window& form, const std::string& cBoxName, int nBoxTop, int nBoxLeft, int nBoxBottom,
            int nBoxRight, int nThick, const std::array<kit::Color, 2>& aColors);

// Posts to the window (absent: the active window) the press of the left mouse button on a
// caption bar, so that it follows the mouse until the button is released. The press handler of
// the drawn title labels.
void MOVEACTIVEWINDOW(std::optional<HWND> hFormWnd = std::nullopt);

// Opens the pop-up menu hMenu just below the named control of the named form; a chosen item
// reaches the form as a menu command.
void SHOWBTNDROPMENU(const std::string& cFormName, const std::string& cControlName, HMENU hMenu);

// Closes every open window except the main window.
void ALLCHILDRELEASE();

// Writes the shortcut file cLinkFile to cTarget through the shell's automation object
// "WScript.Shell": a normal window, the first icon of cIconFile, the description and the program
// folder as working folder. False when the object cannot be created, or the shortcut not saved.
// The third and fourth arguments take no part.
bool CREATELINK(const std::string& cLinkFile, const std::string& cTarget, const rt::Value& xUnused1,
                const rt::Value& xUnused2, const std::string& cIconFile, const std::string& cDescription);

// The cross as the pointer of the window's own surface (its class cursor).
void SETCROSSCURSOR(HWND hFormWnd);

namespace ui {
// A scaled position or width in whole pixels, halves away from zero.
int scaled(double v);
}  // namespace ui
