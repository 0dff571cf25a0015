// The drawn message box in frames of the real renderer, run by the test
// support's modal loop; the pointer goes through the real input state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FrameFactor.h"
#include "IniFile.h"
#include "Input.h"
#include "MessageBox.h"
#include "NineSlice.h"
#include "RendererFixture.h"
#include "Draw2D.h"
#include "Text.h"
#include "Window.h"

namespace {

// One step of a pointer script: from this frame on, pointer A down at (x, y)
// or up.
struct Step {
    int frame;
    bool down;
    float fx, fy; // screen fractions
};

std::vector<Step> script;
int nFrame;
int nResults, lastResult;
std::vector<float> alphas;
bool bWhiteScene;

class MessageBoxTest : public RendererFixture {
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        script.clear();
        alphas.clear();
        nFrame = nResults = 0;
        lastResult = -2;
        bWhiteScene = false;
        RenderState.fFadeSpeed = 0.0625f;
        OSEnv.pfnUpdate = nullptr;
        OSEnv.pfnRender = Frame;
    }

    void TearDown() override
    {
        RendererFixture::TearDown();
    }

    // A frame as the engine runs it: input, then the game's drawing between
    // the renderer's brackets, the box answered in the scene end.
    static void Frame()
    {
        for (const Step& s : script)
            if (s.frame == nFrame)
                SetPointer(s.down ? 1 : 0, (int)(s.fx * OSEnv.dwWidth), (int)(s.fy * OSEnv.dwHeight), 0, 0, 0);
        pInput->Update();
        BeginFrame(0);
        BeginScene();
        if (bWhiteScene) {
            Begin2D(0, (float)OSEnv.dwWidth, 0, (float)OSEnv.dwHeight);
            DrawTexturedRect(nullptr, 0, 0, (float)OSEnv.dwWidth, (float)OSEnv.dwHeight, 0, 0, 1, 1, 0xFFFFFFFF);
            End2D();
        }
        EndScene();
        fFI = 1.0f; // the fake frames take no time
        alphas.push_back(MsgBox.fAlpha);
        ++nFrame;
    }

    static void OnResult(int iResult)
    {
        ++nResults;
        lastResult = iResult;
    }

    // A press at frame and a release at frame + 2 on the point.
    static void Tap(int frame, float fx, float fy)
    {
        script.push_back({frame, true, fx, fy});
        script.push_back({frame + 2, false, fx, fy});
    }

    static tagRECTF Button(int n)
    {
        return GetMessageBoxButtonRect(n);
    }
};

TEST_F(MessageBoxTest, AnswersFollowTheButtonReleasedOn)
{
    const float mid = MSGBOX_BUTTON_TOP + MSGBOX_BUTTON_HEIGHT / 2;
    const struct {
        const char* name;
        int kind;
        DWORD platform;
        float fx; // where the tap lands
        int result;
    } cases[] = {
        {"OK", MSGBOX_OK, 0, MSGBOX_ONE_BUTTON_LEFT + 0.06f, 0},
        {"Yes", MSGBOX_YES_NO, 0, MSGBOX_TWO_BUTTON_LEFT[0] + 0.06f, 1},
        {"No", MSGBOX_YES_NO, 0, MSGBOX_TWO_BUTTON_LEFT[1] + 0.06f, 0},
        {"OK of two", MSGBOX_OK_CANCEL, 0, MSGBOX_TWO_BUTTON_LEFT[0] + 0.06f, 1},
        {"Cancel", MSGBOX_OK_CANCEL, 0, MSGBOX_TWO_BUTTON_LEFT[1] + 0.06f, 0},
        // Labels exchanged: "Yes" is on the right and still answers 1.
        {"Yes on the right", MSGBOX_YES_NO, 0x10, MSGBOX_TWO_BUTTON_LEFT[1] + 0.06f, 1},
        {"No on the left", MSGBOX_YES_NO, 0x10, MSGBOX_TWO_BUTTON_LEFT[0] + 0.06f, 0},
        {"unknown kind is one OK", 7, 0, MSGBOX_ONE_BUTTON_LEFT + 0.06f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script.clear();
        alphas.clear();
        nFrame = nResults = 0;
        OSEnv.dwPlatform = c.platform;
        Tap(20, c.fx, mid);
        ShowMessageBox("Really?", MSGBOX_TITLE_QUESTION, c.kind, OnResult);
        EXPECT_EQ(nResults, 1);
        EXPECT_EQ(lastResult, c.result);
        EXPECT_EQ(OSEnv.iBoxResult, c.result);
        EXPECT_EQ(OSEnv.bMessageBox, 0u);
        EXPECT_EQ(MsgBox.pFrame, nullptr) << "frames deleted at fade-out";
        // Released in frame 22: that frame starts the fade-out, the 16th ends it.
        EXPECT_EQ(nFrame, 22 + 16);
    }
    OSEnv.dwPlatform = 0x10;
    OSEnv.pfnRender = [] { OSEnv.bQuit = 1; };
    ShowMessageBox("", MSGBOX_TITLE_INFO, MSGBOX_YES_NO, nullptr);
    OSEnv.bQuit = 0;
    EXPECT_STREQ(MsgBox.szLabels[0], "No");
    EXPECT_STREQ(MsgBox.szLabels[1], "Yes");
    EXPECT_STREQ(MsgBox.szTitle, "Info");
}

TEST_F(MessageBoxTest, FadesInSixteenFramesAndIgnoresEarlyOrStrayReleases)
{
    const float mid = MSGBOX_BUTTON_TOP + MSGBOX_BUTTON_HEIGHT / 2;
    const float ok = MSGBOX_ONE_BUTTON_LEFT + 0.06f;
    Tap(3, ok, mid);                        // during the fade-in: ignored
    script.push_back({30, true, ok, mid});  // pressed on the button...
    script.push_back({32, true, 0.9f, 0.9f});
    script.push_back({34, false, 0.9f, 0.9f}); // ...released outside: nothing
    Tap(40, ok, mid);
    ShowMessageBox("Hello", MSGBOX_TITLE_INFO, MSGBOX_OK, nullptr); // no callback
    EXPECT_EQ(OSEnv.iBoxResult, 0);
    ASSERT_GE(alphas.size(), 17u);
    EXPECT_LT(alphas[14], 1.0f);
    EXPECT_EQ(alphas[15], 1.0f) << "full after 16 frames";
    EXPECT_EQ(nFrame, 42 + 16);
}

TEST_F(MessageBoxTest, SecondBoxWhileOneIsOpenReturnsAtOnce)
{
    static int nInner;
    nInner = 0;
    OSEnv.pfnUpdate = [] {
        if (nFrame == 5) {
            ShowMessageBox("Inner", MSGBOX_TITLE_ERROR, MSGBOX_YES_NO, [](int) { ++nInner; });
            EXPECT_STREQ(MsgBox.szText, "Outer");
            EXPECT_EQ(MsgBox.iButtons, MSGBOX_OK);
        }
    };
    Tap(20, MSGBOX_ONE_BUTTON_LEFT + 0.06f, MSGBOX_BUTTON_TOP + 0.03f);
    ShowMessageBox("Outer", MSGBOX_TITLE_APP, MSGBOX_OK, OnResult);
    EXPECT_EQ(nInner, 0);
    EXPECT_EQ(nResults, 1);
    EXPECT_STREQ(MsgBox.szTitle, AppInfo.szAppCode);
}

TEST_F(MessageBoxTest, QuitDuringTheBoxClosesItUnanswered)
{
    OSEnv.pfnUpdate = [] {
        if (nFrame == 20)
            OSEnv.bQuit = 1;
    };
    ShowMessageBox("Bye", MSGBOX_TITLE_INFO, MSGBOX_OK, OnResult);
    EXPECT_EQ(OSEnv.bMessageBox, 0u);
    EXPECT_EQ(OSEnv.iBoxResult, -1);
    EXPECT_EQ(nResults, 0);
    EXPECT_EQ(MsgBox.pFrame, nullptr);
    EXPECT_EQ(MsgBox.pButtonFrame, nullptr);
    OSEnv.bQuit = 0;
}

TEST_F(MessageBoxTest, DimsTheScreenAndDrawsTheFrameAtFullAlpha)
{
    static uint32_t outside, inside;
    static GlContext* context;
    context = gl.get();
    bWhiteScene = true;
    OSEnv.pfnRender = [] {
        Frame();
        if (nFrame == 20) {
            EXPECT_EQ(MsgBox.fAlpha, 1.0f);
            outside = context->ReadPixelTop(20, 20);
            inside = context->ReadPixelTop(230, 240);
            OSEnv.bQuit = 1; // stop with the box shown
        }
    };
    ShowMessageBox("Bye", MSGBOX_TITLE_INFO, MSGBOX_OK, nullptr);
    // White behind the box: black at alpha 192 leaves 255 x 63 / 255.
    EXPECT_TRUE(NearColour(outside, Rgba(63, 63, 63, 255)));
    EXPECT_TRUE(NearColour(inside, Rgba(250, 246, 235, 255))) << "the demo frame's centre in the box colour";
    OSEnv.bQuit = 0;
}

TEST_F(MessageBoxTest, MessageWrapsAtTheStyleWidth)
{
    // 0.32 of 1280 pixels: 409.6.
    OSEnv.dwWidth = 1280;
    OSEnv.pfnRender = [] { OSEnv.bQuit = 1; };
    const char* text = "A long message that the box has to break into several lines so that every one of them fits "
                       "inside the frame of the box, and an unbreakable Pneumonoultramicroscopicsilicovolcanoconiosis";
    ShowMessageBox(text, MSGBOX_TITLE_INFO, MSGBOX_OK, nullptr);
    OSEnv.bQuit = 0;
    // The text system's wrapping counts glyphs only (spaces do not move its
    // pen): each line's words stay under the width, and the next line's first
    // word would have reached it.
    auto wordsWidth = [](std::string line) {
        line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
        float size[2];
        MeasureText(line.c_str(), size, false);
        return size[0];
    };
    std::vector<std::string> lines;
    std::string wrapped = MsgBox.szText;
    for (size_t start = 0;;) {
        size_t end = wrapped.find('\n', start);
        lines.push_back(wrapped.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    int nLines = (int)lines.size();
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        if (lines[i].find(' ') != std::string::npos) {
            EXPECT_LT(wordsWidth(lines[i]), 409.6f + 1);
        }
        std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
        EXPECT_GE(wordsWidth(lines[i] + next), 409.6f - 1);
    }
    EXPECT_GE(nLines, 3);
}

TEST_F(MessageBoxTest, TextsAreCutOnWholeCharacters)
{
    // The message as given, the title and labels from the text table; each
    // buffer keeps the longest run of whole characters that fits.
    enum Field { MESSAGE, TITLE, LABEL0, LABEL1 };
    struct Cut {
        const char* szWhat;
        int iTitleType, iButtons;
        const char* szKey; // the table entry made long; null: the message
        const char* szChar;
        Field field;
        size_t nKept;
    };
    const char* const two = "\xc3\xa9", *const three = "\xe2\x82\xac", *const four = "\xf0\x9f\x8e\xb2";
    const Cut cuts[] = {
        {"message, 2-byte: 1023 would split one", MSGBOX_TITLE_INFO, MSGBOX_OK, nullptr, two, MESSAGE, 1022},
        {"message, 3-byte: fills 1023", MSGBOX_TITLE_INFO, MSGBOX_OK, nullptr, three, MESSAGE, 1023},
        {"Info title, 2-byte", MSGBOX_TITLE_INFO, MSGBOX_OK, "Info", two, TITLE, 254},
        {"Error title, 3-byte: fills 255", MSGBOX_TITLE_ERROR, MSGBOX_OK, "Error!", three, TITLE, 255},
        {"Question title, 4-byte", MSGBOX_TITLE_QUESTION, MSGBOX_OK, "Question", four, TITLE, 252},
        {"OK label, 2-byte", MSGBOX_TITLE_INFO, MSGBOX_OK, "OK", two, LABEL0, 30},
        {"Yes label, 3-byte", MSGBOX_TITLE_INFO, MSGBOX_YES_NO, "Yes", three, LABEL0, 30},
        {"No label, 4-byte", MSGBOX_TITLE_INFO, MSGBOX_YES_NO, "No", four, LABEL1, 28},
        {"Cancel label, 3-byte", MSGBOX_TITLE_INFO, MSGBOX_OK_CANCEL, "Cancel", three, LABEL1, 30},
    };
    auto longText = [](const char* ch, size_t bytes) {
        std::string t;
        while (t.size() < bytes)
            t += ch;
        return t;
    };
    std::string table = "\xEF\xBB\xBF[en]\n"; // a UTF-8 table
    for (const Cut& c : cuts)
        if (c.szKey)
            table += std::string(c.szKey) + "=" + longText(c.szChar, 400) + "\n";
    pTexts = new CIniFile();
    ASSERT_TRUE(pTexts->Parse(table.data(), (DWORD)table.size()));
    OSEnv.dwPlatform = 0; // labels in their own places

    OSEnv.pfnRender = [] { OSEnv.bQuit = 1; };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.szWhat);
        std::string text = c.szKey ? longText(c.szChar, 400) : longText(c.szChar, 1200);
        ShowMessageBox(c.szKey ? "A message" : text.c_str(), c.iTitleType, c.iButtons, nullptr);
        OSEnv.bQuit = 0;
        const char* got = c.field == MESSAGE ? MsgBox.szText
                          : c.field == TITLE ? MsgBox.szTitle
                                             : MsgBox.szLabels[c.field == LABEL0 ? 0 : 1];
        EXPECT_EQ(strlen(got), c.nKept);
        EXPECT_EQ(text.compare(0, strlen(got), got), 0) << "the text's start";
    }
    delete pTexts;
    pTexts = nullptr;
}

TEST_F(MessageBoxTest, TitleTypesPastTheKnownOnesKeepTheTitle)
{
    OSEnv.pfnRender = [] { OSEnv.bQuit = 1; };
    ShowMessageBox("First", MSGBOX_TITLE_QUESTION, MSGBOX_YES_NO, nullptr);
    OSEnv.bQuit = 0;
    ASSERT_STREQ(MsgBox.szTitle, "Question");
    for (int type : {4, -1, 99}) {
        ShowMessageBox("Next", type, MSGBOX_OK, nullptr);
        OSEnv.bQuit = 0;
        EXPECT_STREQ(MsgBox.szTitle, "Question") << "type " << type;
        EXPECT_STREQ(MsgBox.szText, "Next") << "the box itself opened";
    }
}

} // namespace
