/*
 * Plays short clips through the video player into a small off-screen window and checks the pixels,
 * the pace and the end. OpenVideo opens the file, and the loop then calls Poll, which shows frames
 * as they fall due and returns 0 once the clip is over. Each loop has a six-second limit, so a
 * clip that never ends fails the test instead of hanging it. Sound and graphics are both set up,
 * since a clip may need both.
 */
#include <GLES2/gl2.h>

#include <utility>

extern "C" {
#include <libavutil/error.h>
}

#include "RenderFixture.h"
#include "RenderState.h"
#include "Renderer.h"
#include "ShaderPrograms.h"
#include "SoundFixture.h"
#include "VirtualScreen.h"

namespace {

// The sound fixture on the headless GL context, drawing as the frame tests do.
class VideoTest : public SoundTest {
protected:
    // Makes the render fixture usable as a plain member: TestBody is pure virtual in GoogleTest
    // and needs a body, and the using lines open up the protected members.
    struct Gl : RenderTest {
        void TestBody() override {}
        using RenderTest::gl;
        using RenderTest::prog;
        using RenderTest::SetUp;
        using RenderTest::TearDown;
    };

    void SetUp() override
    {
        SoundTest::SetUp();
        render.SetUp();
        ASSERT_TRUE(render.gl && render.gl->Ok());
        // These are globals that earlier tests may have changed, so they are put back to known
        // values before a frame is drawn.
        VirtualScreen = tagVIRTUALSCREEN();
        RendererHooks = tagRENDERERHOOKS();
        OSEnv.fAspect = 1.0f;
        SetFog(0);
        SetCurrentProgram(&render.prog);
        Host.dwClientWidth = 64;
        Host.dwClientHeight = 64;
        CopyFixture("red.mp4", "Red.mp4");
        CopyFixture("Short.mp3", "Short.mp3");
        CopyFixture("resize.ts", "Resize.ts");
        CopyFixture("wide.mp4", "Wide.mp4");
        pSoundManager = new CSoundManager;
        // Music players have the indices 0 to 2. This one is not in their table, so TearDown has
        // to delete it itself.
        player = new CWMFile(3);
    }
    void TearDown() override
    {
        // The player goes first, while the GL context and the sound manager still exist.
        delete player;
        VirtualScreen = tagVIRTUALSCREEN();
        render.TearDown();
        SoundTest::TearDown();
    }

    Gl render;
    CWMFile* player = nullptr;
};

TEST_F(VideoTest, PlaysOverTheWholeWindowUntilItsEnd)
{
    // An empty rectangle stands for the whole window, which is why a corner pixel is compared
    // below.
    ASSERT_EQ(player->OpenVideo("Red.mp4", 0, 0, 0, 0), 1) << LogText();
    EXPECT_EQ(pVideoPlayer, player);
    EXPECT_NE(player->GetAudioSource(), 0u) << "the tone plays through OpenAL";
    int presents = Host.nPresents;
    bool red = false;
    auto start = std::chrono::steady_clock::now();
    while (player->Poll(1)) {
        if (Host.nPresents != presents && !red) {
            // Red is in the lowest byte of a pixel, then green, then blue.
            uint32_t c = render.gl->ReadPixel(32, 32);
            uint32_t corner = render.gl->ReadPixel(1, 62);
            red = (c & 0xff) > 200 && ((c >> 8) & 0xff) < 60 && ((c >> 16) & 0xff) < 60 && corner == c;
        }
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6)) << "never ended";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(red) << "a red frame filled the window";
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800)) << "at its own pace";
    EXPECT_GE(Host.nPresents - presents, 10);
    EXPECT_EQ(player->Poll(1), 0);
    player->CloseVideo();
    EXPECT_EQ(pVideoPlayer, nullptr);
    EXPECT_EQ(player->Poll(1), 0);
}

TEST_F(VideoTest, ARewoundVideoPlaysAgain)
{
    ASSERT_EQ(player->OpenVideo("Red.mp4", 8, 8, 16, 16), 1);
    // Plays for roughly 200 ms at most, so the rewind comes in the middle of the clip.
    for (int i = 0; i < 20 && player->Poll(1); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    player->Pause();
    player->Resume();
    player->Rewind();
    int polls = 0;
    auto start = std::chrono::steady_clock::now();
    while (player->Poll(1) && std::chrono::steady_clock::now() - start < std::chrono::seconds(6)) {
        ++polls;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The time is taken from the rewind on, so a clip that merely went on from the middle would
    // finish too early.
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
    EXPECT_EQ(player->Poll(1), 0);
    // Read after the clip has ended, so the last frame must still be there.
    uint32_t inside = render.gl->ReadPixelTop(16, 16);
    EXPECT_GT(inside & 0xff, 200u) << "drawn into its rectangle";
}

TEST_F(VideoTest, FramesThatShrinkMidwayStillFillTheRectangle)
{
    ASSERT_EQ(player->OpenVideo("Resize.ts", 0, 0, 0, 0), 1) << LogText();
    auto start = std::chrono::steady_clock::now();
    while (player->Poll(1)) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6)) << "never ended";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The last frame, 32x32 blue, stretched over the 64x64 window.
    for (auto [x, y] : {std::pair{32, 32}, std::pair{1, 1}, std::pair{62, 62}}) {
        // The centre and two opposite corners are read; a frame drawn at its own 32x32 size could
        // not cover all three.
        uint32_t c = render.gl->ReadPixel(x, y);
        EXPECT_GT((c >> 16) & 0xff, 200u) << x << "," << y;
        EXPECT_LT(c & 0xff, 60u) << x << "," << y;
    }
}

TEST_F(VideoTest, MissingSoundOnlyAndOversizedFilesFailWithTheReason)
{
    EXPECT_EQ(player->OpenVideo("Missing.mp4", 0, 0, 0, 0), 0);
    EXPECT_NE(LogText().find("CWMFile::OpenVideo(Missing.mp4) failed with 0x"), std::string::npos) << LogText();
    EXPECT_EQ(player->OpenVideo("Short.mp3", 0, 0, 0, 0), 0);
    char line[128];
    // FFmpeg's error codes are negative, so the cast gives the eight hex digits that the log
    // shows.
    snprintf(line, sizeof line, "CWMFile::OpenVideo(Short.mp3) failed with 0x%08x!",
             (unsigned)AVERROR_STREAM_NOT_FOUND);
    EXPECT_NE(LogText().find(line), std::string::npos) << LogText();
    EXPECT_EQ(player->OpenVideo("Wide.mp4", 0, 0, 0, 0), 0) << "wider than any texture";
    snprintf(line, sizeof line, "CWMFile::OpenVideo(Wide.mp4) failed with 0x%08x!", (unsigned)AVERROR_INVALIDDATA);
    EXPECT_NE(LogText().find(line), std::string::npos) << LogText();
    // After failed opens no clip is left active, neither in the player nor in the global pointer.
    EXPECT_EQ(player->Poll(1), 0);
    EXPECT_EQ(pVideoPlayer, nullptr);
}

} // namespace
