#include "store/win/archives.h"
#include "ui/msgmy.h"

void CREATEARXDATA() { NOTREADY(); }
void SETARXDATA() { NOTREADY(); }
void DELARXDATA() { NOTREADY(); }
void SETDEFDATA() { NOTREADY(); }
