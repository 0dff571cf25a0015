#pragma once
// Reading text files the way the Windows runtime's text mode reads them.
#include <cstddef>
#include <cstdio>

// fgets over a text-mode stream: a CR directly before an LF is dropped, any
// other CR is kept. Reads at most cap - 1 characters, keeps the line end and
// always terminates. False when the stream had nothing more to read.
bool ReadTextLine(FILE* fp, char* szLine, size_t cap);
