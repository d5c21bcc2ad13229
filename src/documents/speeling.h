// The amount in words printed on a payment order: rubles in Russian words with the right form of
// "рубль", the kopecks as two digits with the right form of "копейка", the first letter a capital.
#pragma once
#include <string>

#include "rt/decimal.h"

// nSum in rubles, any scale: rounded half away from zero to kopecks (exactly, on the decimal
// value). From 999 999 999 999.99 down to -99 999 999 999.99 the sum is written in words; a sum
// outside that range gives asterisks in place of the digits. Never fails, shows nothing.
std::string SPEELING(const rt::Decimal& nSum);
