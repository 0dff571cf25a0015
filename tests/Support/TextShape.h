#pragma once
// Matches text against a shape, one shape character per text character:
// 'A' an upper-case letter, 'a' a lower-case letter, '9' a digit, 'x' a
// lower-case hexadecimal digit, '#' a space or a digit; any other character
// stands for itself.
#include <string>

bool MatchesShape(const std::string& text, const std::string& shape);
