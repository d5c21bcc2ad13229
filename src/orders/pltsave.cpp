#include "orders/orders.h"
#include "ui/msgmy.h"

void PLTSAVE(int) { NOTREADY(); }
void DELPLT() { NOTREADY(); }
