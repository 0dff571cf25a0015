#pragma once
// The text table of the current language (pTexts).

// Makes pTexts a new table of the current language: the PC table first on PC
// platforms, then the plain one; when neither exists, language 0 is made
// current and its tables are tried. Without any, the table stays empty.
void LoadTextTable();
