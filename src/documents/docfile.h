// The files of the documents: reading a template whole, writing a document whole and knowing
// whether it was written, and the name a document gets from a typed text.
// Paths are the program's Windows-1251 text; on Windows they go to the W functions.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "rt/os.h"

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

// Where the text of a document goes as it is made, piece by piece.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void write(std::string_view text) = 0;
};

// A document's text kept in memory (the tests and the payment order, which is one template's size).
class StringSink : public TextSink {
 public:
  void write(std::string_view text) override { text_ += text; }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// A document written as it is made, whole or not at all: the text goes through a buffer into a
// temporary file beside `path` (its name followed by ".tmp"), and commit() puts that file in place
// of `path` in one step, replacing an earlier document of that name. So a document of any length
// takes only the buffer's memory. When anything fails (the folder missing, the disk full, `path`
// held open by another program), commit() is false, no temporary file and no half document is
// left, and an earlier document at `path` stays as it was. Destroyed without commit(), it leaves
// nothing either.
class DocumentFile : public TextSink {
 public:
  explicit DocumentFile(std::string path);
  ~DocumentFile() override;
  DocumentFile(const DocumentFile&) = delete;
  DocumentFile& operator=(const DocumentFile&) = delete;

  void write(std::string_view text) override;
  bool commit();

 private:
  void flush();
  void discard();
  std::string path_, temp_;
  rt::os::File file_;
  std::string buffer_;
  std::uint64_t written_ = 0;
  bool failed_ = false, committed_ = false;
};

}  // namespace documents
