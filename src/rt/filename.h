// What Windows takes as the name of a file or folder, for names the program makes from what the
// user typed (archive folders, document files).
#pragma once
#include <string_view>

namespace rt {

// A character no Windows file name may hold: the control characters and \ / : * ? " < > |.
bool forbidden_in_file_name(unsigned char c);

// A name Windows keeps for a device whatever the folder (CON, PRN, AUX, NUL, CONIN$, CONOUT$,
// COM1-COM9, LPT1-LPT9), in any case and with trailing blanks. `stem` is the name before its first
// ".": "CON.rtf" names the device too.
bool windows_device_name(std::string_view stem);

}  // namespace rt
