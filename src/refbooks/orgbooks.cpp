#include "refbooks/refbooks.h"
#include "ui/msgmy.h"

void PAYERBROWSE(std::optional<int>) { NOTREADY(); }
void RECIPBROWSE(std::optional<int>) { NOTREADY(); }
void ORGTOPLT(const std::string&) {}
