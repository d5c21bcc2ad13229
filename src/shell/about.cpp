#include "shell/shell.h"
#include "ui/msgmy.h"

void PAYABOUT() { NOTREADY(); }
