// Any bytes as a cut-scene sequence file: loaded (or refused) from the image,
// then played to its end and unloaded. No file layer, so object tracks get
// actors without models, and no sound manager.
#include <cstddef>
#include <cstdint>

#include "CameraSet.h"
#include "Env.h"
#include "FrameFactor.h"
#include "Sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CCameraSet* cameras = new CCameraSet;
    pCameraSet = cameras;
    pCamera = &cameras->Cameras[0];
    fFI = 1;
    CSequence seq;
    if (!seq.LoadFromImage(data, size))
        return 0;
    seq.Play(0);
    // Long or stalled sequences are cut short: the fuzzer wants the paths, not the time.
    for (int i = 0; i < 64 && seq.bPlaying; ++i)
        seq.Update();
    seq.Unload();
    return 0;
}
