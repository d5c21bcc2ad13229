// The files of the documents: reading a template whole, writing a document whole and knowing
// whether it was written, and the name a document gets from a typed text.
// Paths are the program's Windows-1251 text; on Windows they go to the W functions.
#pragma once
#include <string>
#include <string_view>

namespace documents {

// The whole file; the empty text when it is missing or cannot be read. The file is read with
// sharing, so a template that an editor holds open is still read.
std::string read_file_text(const std::string& path);

// Writes `text` to `path` byte for byte, replacing any earlier contents. False when the file could
// not be created or not be written whole (held open by another program, the folder missing, the
// disk full); a file that was begun and not finished is removed.
bool write_file_text(const std::string& path, std::string_view text);

// A document's file name made from typed text: `base` with every character that a Windows file
// name cannot hold (\ / : * ? " < > | and the control characters below 32) replaced by "_", then
// `extension`. When the part before the first "." is a name Windows keeps for a device (CON,
// PRN, AUX, NUL, CONIN$, CONOUT$, COM1-COM9, LPT1-LPT9, in any case and with any blanks after
// it), a "_" follows that part, so that a real file is written.
std::string document_file_name(std::string_view base, std::string_view extension);

}  // namespace documents
