#include "documents/win/documents_win.h"
#include "ui/msgmy.h"

void CREATEREESTR(const std::string&) { NOTREADY(); }
void SELECTPAYORG(const std::string&) { NOTREADY(); }
