// Text helpers shared by the client shell and the table game (no system calls).
#pragma once

#include <cstdint>
#include <string>

// Removes leading and trailing spaces in place; returns text.
char* TrimSpaces(char* text);

// Splits text in place at '|' into at most maximum parts. *rest points just
// behind the '|' that ended the last part when the maximum was reached first,
// else it is null. A null text gives 0, an empty text one empty part.
int SplitByBar(char* text, char** parts, int maximum, char** rest);

// Title of a player's wealth (thresholds 100 * 2^k).
void GetWealthTitle(int64_t amount, std::string& text);

// "r g b" with blanks between the numbers; fewer numbers repeat the last one;
// an empty text gives the default. Each part keeps its low 8 bits.
uint32_t ParseColorText(const char* text, uint32_t defaultColor);

std::string IntToString(int value);

// Puts "http://" in front unless the text already starts with it (any case).
void EnsureHttpPrefix(std::string& text);
