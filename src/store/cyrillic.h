// Case conversion of the Russian letters of a Windows-1251 text: only the 32 pairs А-Я / а-я.
// Latin letters, digits, punctuation, Ё and ё and every other byte pass through unchanged.
#pragma once
#include <string>
#include <string_view>

// Every lower-case letter а-я replaced by its capital; same length as cText.
std::string UPPERR(std::string_view cText);
// Every capital А-Я replaced by its lower-case letter; same length as cText.
std::string LOWERR(std::string_view cText);
