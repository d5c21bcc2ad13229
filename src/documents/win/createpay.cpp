#include "documents/win/documents_win.h"
#include "ui/msgmy.h"

void CREATEPAY() { NOTREADY(); }
