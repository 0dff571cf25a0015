/*
 * Declares the shell callbacks the engine overrides, plus PumpMessages, through which RenderScene
 * and CallPumpMessages drain waiting input.
 */
#pragma once
// The application object the shell drives.
#include "PVRShell.h"

class OSWrap : public PVRShell {
public:
    OSWrap();
    ~OSWrap() override;

    bool InitApplication() override;
    bool QuitApplication() override;
    bool InitView() override;
    bool ReleaseView() override;
    bool RenderScene() override;
    virtual void PumpMessages();
};
