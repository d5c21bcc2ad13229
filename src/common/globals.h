// The program-wide values: created once at start-up by MAIN (the shell) and read by name in every
// layer above this one; only LPROSHL changes afterwards (when an archive is opened or left).
// Header-only and free of Windows, so that the portable layers (store, documents) may read them
// as well as the windows.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "rt/color.h"

// The maker's web address, shown and opened by the about window: a setting of the program.
inline constexpr const char kMakerWebAddress[] = "http://www.korvell-dv.ru";

inline std::string CNAMEAPP;  // the program's name: captions and message-box titles
inline std::string CVER;      // the version text
inline std::string CWWW;      // the maker's web address
inline std::string PATHAPP;   // the program file's folder, without a trailing "\"
inline std::string PATHDATA;  // PATHAPP + "\DATA\": the current data
inline std::string PATHDOC;   // PATHAPP + "\DOCUM\": where documents are written
inline bool LPROSHL = false;  // an archive is open in place of the current data

// The three interface colours (the first, second and third colour are ACLR[0], [1], [2]):
// the first paints the payment-order window and its blank, the buttons of the dialogs, the
// menu bar and menu items; the second the main window and every other window; the third the
// drawn title bars and frames of caption-less windows and the highlighted menu item.
inline std::array<rt::Color, 3> ACLR{};
// The three menu colours: ACLR[0], ACLR[0] again, ACLR[2]. Given to the menus as packed numbers
// (rt::Color::packed: 16777210, 16777210, 14145476 with the colours above).
inline std::array<rt::Color, 3> ACLRRGB{};

inline std::vector<std::string> AKODOP;  // basis-of-payment codes of the order window
inline std::vector<std::string> AVIDPL;  // payment kinds of the order window
