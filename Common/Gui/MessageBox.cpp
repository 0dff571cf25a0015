// Stand-in until the message boxes land.
#include "MessageBox.h"

void SetMessageBoxStyle(tagFONTINFO*, DWORD, DWORD, DWORD, float) {}
