// The payment-order window "WinPlt", saving and deleting orders.
#pragma once

// Opens the modal order window and returns when it has closed. nMode: 0 a new order, 1 the
// highlighted order of the register, 2 a copy of it saved as a new order.
void EDITPLT(int nMode);

// The action of "Сохранить" in the order window: checks the order, stores it (nMode as EDITPLT's),
// closes the window and shows the saved order highlighted in the register.
void PLTSAVE(int nMode);

// Deletes the order highlighted in the register after the user's confirmation.
void DELPLT();
