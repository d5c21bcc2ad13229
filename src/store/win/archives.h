// The archives of the data: make, open, leave and delete.
#pragma once

void CREATEARXDATA();  // copies the data into a new archive, optionally emptying the orders
void SETARXDATA();     // opens an archive in place of the current data
void DELARXDATA();     // deletes an archive
void SETDEFDATA();     // returns to the current data

// Tells the user once when the last opening of a base found no room on the disk to pack some of
// its tables (they stay as they were); says nothing otherwise.
void report_postponed_packs();
