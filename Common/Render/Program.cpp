/*
 * Reads and writes a program record as a row of 4-byte words, and deletes its GL program.
 */
#include "Program.h"

#include <GLES2/gl2.h>

#include <cstring>

int ProgramWord(const tagPROGRAM& prog, int iIndex)
{
    if (iIndex < 0 || iIndex >= PROGRAM_WORDS)
        return -1;
    int word;
    std::memcpy(&word, reinterpret_cast<const BYTE*>(&prog) + iIndex * 4, sizeof(word));
    return word;
}

void SetProgramWord(tagPROGRAM& prog, int iIndex, int iValue)
{
    if (iIndex < 0 || iIndex >= PROGRAM_WORDS)
        return;
    std::memcpy(reinterpret_cast<BYTE*>(&prog) + iIndex * 4, &iValue, sizeof(iValue));
}

void DeleteProgram(tagPROGRAM& prog)
{
    if (prog.dwProgram && glIsProgram(prog.dwProgram))
        glDeleteProgram(prog.dwProgram);
    // Cleared even when GL no longer knows the name, so a second call deletes nothing.
    prog.dwProgram = 0;
}
