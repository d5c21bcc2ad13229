#include "orders/orders.h"
#include "ui/msgmy.h"

void EDITPLT(int) { NOTREADY(); }
