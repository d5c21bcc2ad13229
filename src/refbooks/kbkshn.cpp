#include "refbooks/refbooks.h"
#include "ui/msgmy.h"

void KBKBROWSE() { NOTREADY(); }
void SHNBROWSE(std::optional<int>) { NOTREADY(); }
void SHNTOPLT() {}
