// Stub until the media player is built.
#include "WMFile.h"

void HandleGraphNotify(QWORD, int64_t)
{
}
