// Stub until the render state is built.
#include "RenderState.h"

tagRENDERSTATE RenderState;

void InitRendererDefaults()
{
}
