#include "Program.h"

#include <cstring>

int ProgramWord(const tagPROGRAM& prog, int iIndex)
{
    if (iIndex < 0 || iIndex >= PROGRAM_WORDS)
        return -1;
    int word;
    std::memcpy(&word, reinterpret_cast<const BYTE*>(&prog) + iIndex * 4, sizeof(word));
    return word;
}
