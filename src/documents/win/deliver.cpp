// Handing a finished document to the user.
#include "documents/docfile.h"
#include "documents/win/documents_win.h"
#include "kit/app.h"
#include "common/globals.h"
#include "ui/msgmy.h"

namespace documents {

bool deliver(const std::string& path, const std::string& text) {
  if (!write_file_text(path, text)) {
    // An older document of that name may still be there: opening it would show it as this one.
    MSGMY(CNAMEAPP, "Не удалось записать документ\r\n" + path, std::nullopt, 0);
    return false;
  }
  kit::shell_open(GetActiveWindow(), path, SW_SHOW);
  return true;
}

}  // namespace documents
