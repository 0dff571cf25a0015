// Any bytes as a legacy PVR file through the parser.
#include "ContainerFuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzContainerParser(ParsePvrFile, data, size);
}
