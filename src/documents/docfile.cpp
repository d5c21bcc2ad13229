#include "documents/docfile.h"


#include "rt/failure.h"
#include "rt/filename.h"
#include "rt/os.h"
#include "rt/text.h"

namespace documents {

std::string read_file_text(const std::string& path) {
  try {
    rt::os::File f = rt::os::File::open_shared(path);
    const std::uint64_t size = f.size();
    if (size >= 0x40000000) return std::string();
    std::string text(static_cast<std::size_t>(size), '\0');
    if (f.read_at(0, text.data(), text.size()) != text.size()) return std::string();
    return text;
  } catch (const rt::Failure&) {
    return std::string();
  }
}

bool write_file_text(const std::string& path, std::string_view text) {
  rt::os::File f;
  try {
    f = rt::os::File::create_always(path);
  } catch (const rt::Failure&) {
    return false;  // not made (or held by another program): nothing of it to remove
  }
  try {
    f.write_at(0, text.data(), text.size());
    f.close();
    return true;
  } catch (const rt::Failure&) {
    f.close();
    try {
      rt::os::remove_file(path);
    } catch (const rt::Failure&) {
      // What cannot be removed stays; the caller says the document was not written.
    }
    return false;
  }
}

namespace {
constexpr std::size_t kDocumentBuffer = 1 << 18;
}  // namespace

DocumentFile::DocumentFile(std::string path) : path_(std::move(path)), temp_(path_ + ".tmp") {
  buffer_.reserve(kDocumentBuffer);
  try {
    file_ = rt::os::File::create_always(temp_);
  } catch (const rt::Failure&) {
    failed_ = true;
  }
}

DocumentFile::~DocumentFile() {
  if (!committed_) discard();
}

void DocumentFile::write(std::string_view text) {
  if (failed_) return;
  if (buffer_.size() + text.size() > kDocumentBuffer) {
    flush();
    if (text.size() >= kDocumentBuffer) {  // a long piece goes to the file as it is
      try {
        if (!failed_) file_.write_at(written_, text.data(), text.size());
        written_ += text.size();
      } catch (const rt::Failure&) {
        failed_ = true;
      }
      return;
    }
  }
  buffer_ += text;
}

void DocumentFile::flush() {
  if (failed_ || buffer_.empty()) return;
  try {
    file_.write_at(written_, buffer_.data(), buffer_.size());
    written_ += buffer_.size();
    buffer_.clear();
  } catch (const rt::Failure&) {
    failed_ = true;
  }
}

bool DocumentFile::commit() {
  flush();
  if (!failed_) {
    try {
      file_.close();
      rt::os::replace_file(temp_, path_);
      committed_ = true;
      return true;
    } catch (const rt::Failure&) {
      failed_ = true;
    }
  }
  discard();
  return false;
}

void DocumentFile::discard() {
  try {
    file_.close();
    rt::os::remove_file(temp_);  // a missing one (never created) is no failure
  } catch (const rt::Failure&) {
    // Nothing more can be done about a temporary file that cannot be removed.
  }
}

std::string document_file_name(std::string_view base, std::string_view extension) {
  std::string name;
  name.reserve(base.size() + extension.size() + 1);
  for (char c : base) name += rt::forbidden_in_file_name(static_cast<unsigned char>(c)) ? '_' : c;
  name += extension;
  const std::size_t dot = name.find('.');
  const std::size_t stem_end = dot == std::string::npos ? name.size() : dot;
  if (!rt::windows_device_name(std::string_view(name).substr(0, stem_end))) return name;
  return name.substr(0, stem_end) + "_" + name.substr(stem_end);
}

}  // namespace documents
