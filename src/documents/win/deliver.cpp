// Handing a finished document to the user.
#include "documents/docfile.h"
#include "documents/win/documents_win.h"
#include "kit/app.h"
#include "common/globals.h"
#include "ui/msgmy.h"

namespace documents {

namespace {
bool opened(const std::string& path, bool written) {
  if (!written) {
    // An older document of that name may still be there: opening it would show it as this one.
    MSGMY(CNAMEAPP, "Не удалось записать документ\r\n" + path, std::nullopt, 0);
    return false;
  }
  kit::shell_open(GetActiveWindow(), path, SW_SHOW);
  return true;
}
}  // namespace

bool deliver(const std::string& path, const std::string& text) {
  return opened(path, write_file_text(path, text));
}

bool deliver(const std::string& path, const std::function<void(TextSink&)>& make) {
  bool written = false;
  {
    DocumentFile file(path);
    make(file);  // a failure of the tables goes on to the error box; the file then leaves nothing
    written = file.commit();
  }
  return opened(path, written);
}

}  // namespace documents
