// OpenAL Soft reads its configuration once, at the first device open: these
// tests play on its null back-end, set before main runs.
#include <cstdlib>

static const int kNullDriver = setenv("ALSOFT_DRIVERS", "null", 1);
