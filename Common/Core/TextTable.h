#pragma once
// The text table of the current language (pTexts).
#include <cstddef>

// Makes pTexts a new table of the current language: the PC table first on PC
// platforms, then the plain one; when neither exists, language 0 is made
// current and its tables are tried. Without any, the table stays empty.
void LoadTextTable();

// The text of the key in the current language, the key itself when the table
// lacks it ('|' reads as a line break): UTF-8 with bUtf8, else the language's
// code page. At most cap - 1 bytes (a conversion that does not fit ends at a
// whole character). The key may be the output buffer. Returns szOut.
const char* LookupText(const char* szKey, int bUtf8, char* szOut, size_t cap);
