/*
 * Builds one line character by character, looking one character past each CR.
 */
#include "TextLine.h"

bool ReadTextLine(FILE* fp, char* szLine, size_t cap)
{
    if (!fp || !szLine || cap == 0)
        return false;
    size_t n = 0;
    bool bAny = false;
    while (n + 1 < cap) {
        int c = getc(fp);
        if (c == EOF)
            break;
        bAny = true;
        if (c == '\r') {
            // CR LF takes one place in szLine; any other character is pushed back for the next
            // read.
            int next = getc(fp);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                ungetc(next, fp);
        }
        szLine[n++] = (char)c;
        if (c == '\n')
            break;
    }
    szLine[n] = 0;
    return bAny;
}
