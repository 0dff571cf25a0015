#pragma once
// The window layer and the local folder as the game tests see them: the
// game's hooks call these host functions, which test_game provides itself.
#include <string>

struct HostFakes {
    std::string localDir;  // what BuildLocalDir puts into OSEnv.szLocalDir
    std::string calls;     // "choose apply title=X " in call order
    int fullscreenSeen = -1; // OSEnv.bFullscreen when ChooseWindowMode ran
};
extern HostFakes Host;
