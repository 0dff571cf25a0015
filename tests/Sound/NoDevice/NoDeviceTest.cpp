// OpenAL Soft with a back-end list that names nothing: no device opens, as on
// a machine without a sound server. The setting must be in place before the
// first device open, hence before main.
#include <cstdlib>

#include "../SoundFixture.h"

static const int kNoDriver = setenv("ALSOFT_DRIVERS", "nosuch", 1);

namespace {

TEST_F(SoundTest, WithoutADeviceEverythingIsSilentAndTheLogSaysWhy)
{
    CopyFixture("tone1k.wav", "Data/Res/Sfx/Click.wav");
    AddTrack("Short.mp3", "Menu.mp3");
    pSoundManager = new CSoundManager;
    CSoundManager* sm = pSoundManager;
    EXPECT_EQ(sm->bEnabled, 0u);
    std::string log = LogText();
    EXPECT_NE(log.find("OpenAL devices:"), std::string::npos) << log;
    size_t line = log.find("No sound device: sound effects and music are off");
    EXPECT_NE(line, std::string::npos) << log;
    EXPECT_EQ(log.find("No sound device", line + 1), std::string::npos) << "once";
    EXPECT_EQ(sm->pClick, nullptr);
    EXPECT_EQ(sm->LoadSample("Data/Res/Sfx/Click.wav"), nullptr);
    tagSAMPLE fake = {};
    EXPECT_EQ(sm->Play(&fake, 0), -1);
    EXPECT_EQ(sm->LockChannel(0), 0);
    sm->SetMasterVolume(0.5f);
    EXPECT_EQ(sm->fMasterGain, 1.0f);
    sm->Mute(1);
    sm->Update();
    sm->StopAll();

    pMusicPlayer[0] = new CWMFile(0);
    EXPECT_EQ(pMusicPlayer[0]->PlayMusic("Menu", 1), 1);
    EXPECT_STREQ(pMusicPlayer[0]->szName, "Menu");
    EXPECT_EQ(pMusicPlayer[0]->bLoading.load(), 0);
    EXPECT_EQ(pMusicPlayer[0]->bOpen.load(), 0);
    pMusicPlayer[0]->SetVolume(0.5f);
    pMusicPlayer[0]->Mute(1);
    EXPECT_EQ(pMusicPlayer[0]->GetAudioSource(), 0u);
}

} // namespace
