// The application shell: start-up, the main window and its register of payment orders.
#pragma once
#include <array>
#include <string>

#include "kit/win.h"
#include "common/globals.h"

// The start procedure: settings, program-wide values, the data, the main window and its message
// loop, which runs until the end of the run.
void MAIN();

// The size of the main window for a screen: 1200 wide on a screen wider than 1200 pixels, else
// the screen's width; the screen's height less 50.
struct MainWinSize {
  int width = 0, height = 0;
};
MainWinSize MAINWINSIZE(int nScreenWidth, int nScreenHeight);

// Builds the main window "MainWin" (W x H), paints its menu bar, centres it on the work area,
// shows it and runs its message loop.
void MAINWINDOW(int nW, int nH);

// Sorts the register by the field named by cExpr ("PLT->N_POR"...): a temporary ascending order
// on the order table, then a refresh of the register.
void HCLICK(const std::string& cExpr);

// The colours of the owner-drawn menus from three colours (ACLRRGB; rt::Color::packed gives the
// packed number red + green * 256 + blue * 65536 of each).
void SETMENUTHEMES(const std::array<rt::Color, 3>& aRGB);

// The about window; it leaves the main window usable.
void PAYABOUT();

// Paints the menu bar of hFormWnd (and with lSubMenus all its pop-ups) in the colour aRGB.
void _COLORMENU(HWND hFormWnd, const rt::Color& aRGB, bool lSubMenus);

