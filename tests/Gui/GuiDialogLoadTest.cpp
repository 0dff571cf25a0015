/*
 * Writes small dialog files, lets the CGuiDialog constructor load them and compares the resulting
 * elements with positions worked out by hand. The fixture supplies what a load draws on: the
 * screen size in OSEnv, the text table, and cached textures whose sizes give the elements theirs.
 * Positions come out as fractions of the design canvas, so 100 on a canvas 1000 wide becomes 0.1.
 * The canvas size and the scales are globals that outlive a dialog, which is why some tests depend
 * on the order of their loads. The last test works on loaded elements by id and checks that their
 * textures are given back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GuiDialog.h"
#include "GuiFixture.h"
#include "IniFile.h"
#include "TableView.h"

namespace {
// Dialog files in a temporary tree on a 1000 x 500 screen; their textures are
// made in the cache under the paths the loader builds.
class GuiDialogLoadTest : public GuiFixture {
protected:
    // The 1000 x 500 screen exists in OSEnv alone; the GL context keeps the base fixture's size,
    // and these tests compare numbers, not pixels.
    void SetUp() override
    {
        GuiFixture::SetUp();
        OSEnv.dwWidth = 1000;
        OSEnv.dwHeight = 500;
        OSEnv.fAspect = 2;
        StrCopy(OSEnv.szLangCode, "en");
        // Forgets the canvas of an earlier dialog, so a first file without a usable one has to
        // fall back to the screen size.
        iDlgCanvasW = iDlgCanvasH = 0;
        pTexts = new CIniFile();
        const char table[] = "[en]\nTXT_TITLE=Main|Menu\nTXT_OK=OK\n";
        // The length leaves out the array's terminating zero.
        pTexts->Parse(table, sizeof table - 1);
        const char* names[][3] = {{"Panel", "1000", "500"}, {"Btn", "100", "50"}, {"BtnA", "100", "50"},
                                  {"Box", "40", "40"},      {"BoxA", "40", "40"}, {"List", "400", "200"}};
        // The image sizes decide the expected boxes: on the 1000 x 500 canvas Btn is 0.1 x 0.1 and
        // Box 0.04 x 0.08.
        for (auto& n : names)
            MakeTexture(tmp.File("Dlg/") + n[0], std::stoi(n[1]), std::stoi(n[2]), 0xFFFFFFFF);
    }
    void TearDown() override
    {
        delete pTexts;
        pTexts = nullptr;
        GuiFixture::TearDown();
    }

    // Each call overwrites the same file, so a dialog has to be loaded before the next one is
    // written.
    std::string Write(const std::string& lines)
    {
        EXPECT_TRUE(tmp.Write("Dlg/Test.ini", lines));
        return tmp.File("Dlg/Test.ini");
    }
};

TEST_F(GuiDialogLoadTest, BuildsEveryKindFromItsLine)
{
    // 300 characters overflow the name buffer by themselves; 250 become too long once the folder
    // stands in front.
    const std::string longWord(300, 'x'), longPath(250, 'y');
    // A line holds id, flags in hex, x, y, two further numbers, text x, text y and text scale,
    // then the text id and the image names. Keys match in any case. Eleven lines give nine
    // elements: Label is no known kind, and Button 7 has five numbers instead of nine.
    std::string path = Write("[Canvas]\nCanvas=1000 500\n[Dialog]\n"
                             "Bkgd=0 0 0 0 1000 500 0 0 1 TXT_TITLE Panel\n"
                             "bUtToN=1 100000 100 100 0 0 0.1 0.2 1.5 TXT_OK Btn BtnA\n"
                             "check=2 0 100 200 0 0 0.5 0.5 1 TXT_ABSENT Box BoxA\n"
                             "RADIO=3 30000000 200 200 0 0 0 0 1 - Box BoxA\n"
                             "Progress=4 0 300 300 0 0 0 0 1 - Btn\n"
                             "Table=5 0 100 50 0 0 0 0 1 - List\n"
                             "Label=6 0 0 0 0 0 0 0 1 - Btn\n"
                             "Button=7 0 1 2 3\n"
                             "Button=8 20 0 0 300 200 0 0 1 - Btn\n"
                             "Button=9 0 0 0 0 0 0 0 1 TXT_OK " +
                             longWord + " Btn\n" + "Button=10 0 0 0 0 0 0 0 1 TXT_OK " + longPath + "\n");
    CGuiDialog dialog(path.c_str(), nullptr);
    std::string log = LogText();

    const DWORD ids[] = {0, 1, 2, 3, 4, 5, 8, 9, 10};
    // Must stop the test on a wrong count, since the loop below indexes ids once per element.
    ASSERT_EQ(dialog.Elements.nCount, 9);
    int n = 0;
    for (CImage* e = dialog.Elements.pFirst; e; e = e->pNext)
        EXPECT_EQ(e->dwId, ids[n++]);
    // Design and screen have the same size, so neither scale changes the numbers below.
    EXPECT_FLOAT_EQ(fDlgAspect, 1);
    EXPECT_FLOAT_EQ(fDlgTextScale, 1);

    CImage* bkgd = dialog.FindElement(0);
    EXPECT_EQ(bkgd->dwType, GUITYPE_PICTURE);
    // The text table's '|' becomes a line break.
    EXPECT_STREQ(bkgd->szText, "Main\nMenu");
    EXPECT_FLOAT_EQ(bkgd->fRight, 1);
    EXPECT_FLOAT_EQ(bkgd->fBottom, 1);

    CImage* button = dialog.FindElement(1);
    EXPECT_NE(dynamic_cast<CImageButton*>(button), nullptr);
    EXPECT_EQ(button->dwType, GUITYPE_BUTTON);
    EXPECT_EQ(button->dwFlags, GUIF_SHADOW);
    EXPECT_STREQ(button->szText, "OK");
    // x is 100 / 1000 and y is 100 / 500. Adding the image's 0.1 x 0.1 gives the right and bottom
    // edges, 0.2 and 0.3.
    EXPECT_FLOAT_EQ(button->fX, 0.1f);
    EXPECT_FLOAT_EQ(button->fY, 0.2f);
    EXPECT_FLOAT_EQ(button->fRight, 0.2f);
    EXPECT_FLOAT_EQ(button->fBottom, 0.3f);
    EXPECT_FLOAT_EQ(button->fTextX, 0.1f);
    EXPECT_FLOAT_EQ(button->fTextScale, 1.5f);
    EXPECT_NE(button->Images[GUIIMG_ACTIVE].pTexture, nullptr);
    EXPECT_EQ(button->Images[GUIIMG_DISABLED].pTexture, nullptr) << "a missing name gives no image";

    // Check box: the hit box twice the image's width, the label right of it.
    CImage* check = dialog.FindElement(2);
    EXPECT_EQ(check->dwType, GUITYPE_CHECK);
    EXPECT_STREQ(check->szText, "") << "an absent text id gives no text";
    EXPECT_FLOAT_EQ(check->fRight, 0.1f + 2 * 0.04f);
    // The file asks for a text x of 0.5; this kind replaces it with its own, as the progress bar
    // below does with its 0.
    EXPECT_FLOAT_EQ(check->fTextX, 1.15f);
    EXPECT_FLOAT_EQ(check->fTextY, 0.5f);
    EXPECT_EQ(dialog.FindElement(3)->dwType, GUITYPE_RADIO);
    EXPECT_EQ(dialog.FindElement(3)->dwFlags & GUIF_RADIO_GROUP, 0x30000000u);

    auto* bar = dynamic_cast<CImageProgress*>(dialog.FindElement(4));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->dwType, GUITYPE_PROGRESS);
    EXPECT_EQ(bar->dwMax, 100u);
    // Btn is 0.1 wide, so this box too is twice its image's width.
    EXPECT_FLOAT_EQ(bar->fRight, 0.3f + 0.2f);
    EXPECT_FLOAT_EQ(bar->fTextX, 1.15f);

    // The list: the image (100, 50)-(500, 250) less 5 % of its width on each
    // side and 10 % of its height at top and bottom; four rows.
    auto* table = dynamic_cast<CImageTable*>(dialog.FindElement(5));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->pTable, nullptr);
    // 5 % of 400 and 10 % of 200 are both 20: x is 100 + 20, y is 50 + 20, the width 400 - 40 and
    // the height 200 - 40. The tolerance of 1 leaves room for rounding to whole pixels.
    EXPECT_NEAR(table->pTable->iX, 120, 1);
    EXPECT_NEAR(table->pTable->iY, 70, 1);
    EXPECT_NEAR(table->pTable->iWidth, 360, 1);
    EXPECT_NEAR(table->pTable->iHeight, 160, 1);
    EXPECT_EQ(table->pTable->iRowWidth, table->pTable->iWidth);
    EXPECT_EQ(table->pTable->iRowHeight, table->pTable->iHeight / 4);
    EXPECT_FLOAT_EQ(table->pTable->fTextScale, 0.75f);
    EXPECT_FLOAT_EQ(table->pTable->fTitleScale, 1.25f);

    // Far corner: images of 100 x 50 end at (300, 200).
    CImage* corner = dialog.FindElement(8);
    // Flag 20 makes x and y the far corner: 300 / 1000 and 200 / 500. The near edges follow by
    // taking off the image's size, 0.3 - 0.1 and 0.4 - 0.1.
    EXPECT_FLOAT_EQ(corner->fRight, 0.3f);
    EXPECT_FLOAT_EQ(corner->fBottom, 0.4f);
    EXPECT_FLOAT_EQ(corner->fX, 0.2f);
    EXPECT_FLOAT_EQ(corner->Images[GUIIMG_NORMAL].fX, 0.2f);
    EXPECT_FLOAT_EQ(corner->Images[GUIIMG_NORMAL].fY, 0.3f);

    // Names too long for their buffer or their path: no image, and the
    // name after the long one is not taken for the next image.
    EXPECT_EQ(dialog.FindElement(9)->Images[GUIIMG_NORMAL].pTexture, nullptr);
    EXPECT_NE(dialog.FindElement(9)->Images[GUIIMG_ACTIVE].pTexture, nullptr) << "the next word is still its own";
    // The element itself is still made; it just has no image in any state.
    for (const tagGUIIMAGE& img : dialog.FindElement(10)->Images)
        EXPECT_EQ(img.pTexture, nullptr);
    EXPECT_NE(log.find("fewer than nine numbers"), std::string::npos) << log;
    EXPECT_NE(log.find("texture name too long"), std::string::npos) << log;
}

TEST_F(GuiDialogLoadTest, UnusableCanvasKeepsTheLastDesignSize)
{
    // A file that cannot be read gives an empty dialog and a log entry.
    CGuiDialog none(tmp.File("Dlg/Missing.ini").c_str(), nullptr);
    EXPECT_EQ(none.Elements.nCount, 0);
    EXPECT_NE(LogText().find("Could NOT load dialog " + tmp.File("Dlg/Missing.ini")), std::string::npos);

    struct Case {
        const char* szCanvas;
        int w, h;
    };
    // The order matters: an unusable line has to leave the size set by the last good one. After
    // 800 x 400 come zeros, a single number, words and a negative width, and 800 x 400 must
    // survive them all.
    const Case cases[] = {
        {"", 1000, 500},        // before any dialog: the screen size
        {"Canvas=800 400", 800, 400}, {"Canvas=0 0", 800, 400}, {"Canvas=640", 800, 400},
        {"Canvas=abc def", 800, 400}, {"Canvas=-5 10", 800, 400}, {"Canvas=1136 640", 1136, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szCanvas);
        std::string path = Write(std::string("[Canvas]\n") + c.szCanvas + "\n[Dialog]\nBkgd=0 0 400 200 0 0 0 0 1 - Btn\n");
        CGuiDialog dialog(path.c_str(), nullptr);
        EXPECT_EQ(iDlgCanvasW, c.w);
        EXPECT_EQ(iDlgCanvasH, c.h);
        EXPECT_FLOAT_EQ(fDlgCanvasW, (float)c.w);
        ASSERT_EQ(dialog.Elements.nCount, 1);
        // The design width in force shows in the position: 400 / 800 is 0.5, 400 / 1136 about
        // 0.352.
        EXPECT_FLOAT_EQ(dialog.Elements.pFirst->fX, 400.0f / c.w);
        // The aspect divides by the design's own ratio, so a zero accepted there would give
        // infinity or NaN.
        EXPECT_TRUE(std::isfinite(fDlgAspect));
    }
    EXPECT_NE(LogText().find("Canvas \"0 0\" is not a positive"), std::string::npos) << LogText();
}

TEST_F(GuiDialogLoadTest, TextScaleIsTheSmallerRatioButAtLeastOne)
{
    struct Case {
        DWORD w, h;
        float fScale;
    };
    // 1280 / 1136 is about 1.127 and 720 / 640 is 1.125, so the smaller wins. At 800 x 450 both
    // ratios are near 0.7 and the floor of 1 applies. 2272 x 1280 doubles both.
    for (Case c : {Case{1280, 720, 1.125f}, Case{800, 450, 1.0f}, Case{2272, 1280, 2.0f}}) {
        SCOPED_TRACE(c.w);
        OSEnv.dwWidth = c.w;
        OSEnv.dwHeight = c.h;
        OSEnv.fAspect = (float)c.w / c.h;
        CGuiDialog dialog(Write("[Canvas]\nCanvas=1136 640\n[Dialog]\n").c_str(), nullptr);
        EXPECT_FLOAT_EQ(fDlgTextScale, c.fScale);
        // Screen ratio over design ratio: for 1280 x 720 that is 1.7778 / 1.775, about 1.0016.
        EXPECT_NEAR(fDlgAspect, OSEnv.fAspect / (1136.0f / 640), 1e-5);
    }
}

TEST_F(GuiDialogLoadTest, AspectScaledButtonKeepsItsHitBoxOnItsImage)
{
    // A square design on a 2:1 screen: sizes and, with 0x10, positions across halve.
    CGuiDialog dialog(Write("[Canvas]\nCanvas=500 500\n[Dialog]\n"
                            "Button=1 10 200 100 0 0 0 0 1 - Btn\n"
                            "Button=2 0 200 100 0 0 0 0 1 - Btn\n"
                            "Button=3 1 200 100 0 0 0 0 1 - Btn\n"
                            "Button=4 3 200 100 0 0 0 0 1 - Btn\n")
                          .c_str(),
                      nullptr);
    EXPECT_FLOAT_EQ(fDlgAspect, 2);
    struct Case {
        DWORD dwId;
        float fX, fRight, fImageX, fImageW;
    };
    // On the 500-wide canvas the image is 0.2 wide and x is 0.4. Without flags the width halves to
    // 0.1; 0x10 halves x as well, to 0.2. Flag 1 keeps the full 0.2, while 3 halves the width
    // again.
    const Case cases[] = {{1, 0.2f, 0.3f, 0.2f, 0.1f}, {2, 0.4f, 0.5f, 0.4f, 0.1f}, {3, 0.4f, 0.6f, 0.4f, 0.2f},
                          {4, 0.4f, 0.5f, 0.4f, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dwId);
        CImage* e = dialog.FindElement(c.dwId);
        EXPECT_FLOAT_EQ(e->fX, c.fX);
        EXPECT_FLOAT_EQ(e->fRight, c.fRight);
        EXPECT_FLOAT_EQ(e->Images[0].fX, c.fImageX);
        EXPECT_FLOAT_EQ(e->Images[0].fWidth, c.fImageW);
        EXPECT_FLOAT_EQ(e->fBottom - e->fY, 0.1f) << "heights stay";
    }
}

TEST_F(GuiDialogLoadTest, ByIdOperationsAndRadioGroups)
{
    CGuiDialog dialog(Write("[Canvas]\nCanvas=1000 500\n[Dialog]\n"
                            "Radio=1 10000000 0 0 0 0 0 0 1 - Box\n"
                            "Radio=2 10000000 0 0 0 0 0 0 1 - Box\n"
                            "Radio=3 20000000 0 0 0 0 0 0 1 - Box\n"
                            "Progress=4 0 0 0 0 0 0 0 1 - Btn\n"
                            "Button=5 0 0 0 0 0 0 0 1 - Btn\n"
                            "Button=6 0 0 0 0 0 0 0 1 - Btn\n")
                          .c_str(),
                      nullptr);
    // Ticks the other group's button first, so that a tick clearing too much would show on it.
    dialog.SetElementChecked(3, 1);
    dialog.SetElementChecked(1, 1);
    dialog.SetElementChecked(2, 1);
    EXPECT_EQ(dialog.GetElementChecked(1), 0u) << "unticked by its group";
    EXPECT_EQ(dialog.GetElementChecked(2), 1u);
    EXPECT_EQ(dialog.GetElementChecked(3), 1u) << "another group";
    EXPECT_EQ(dialog.GetElementChecked(99), 0u);

    dialog.SetProgressColour(4, 30, 60, 0xFF00FF00);
    auto* bar = static_cast<CImageProgress*>(dialog.FindElement(4));
    EXPECT_EQ(bar->dwValue, 30u);
    EXPECT_EQ(bar->dwMax, 60u);
    EXPECT_EQ(bar->dwBarColour, 0xFF00FF00u);
    dialog.SetProgress(5, 1, 2); // not a progress bar: nothing
    dialog.SetElementColour(5, 1, 2, 3, 4);
    // The four parts are packed with the first in the lowest byte.
    EXPECT_EQ(dialog.FindElement(5)->dwTextColour, 0x04030201u);
    dialog.SetElementFlags(5, GUIF_HIDDEN);
    // An empty mask clears nothing, so the hidden flag stays.
    dialog.ClearElementFlags(5, 0x0);
    EXPECT_EQ(dialog.FindElement(5)->dwFlags, GUIF_HIDDEN);
    dialog.SetElementState(6, GUISTATE_DISABLED);
    EXPECT_EQ(dialog.FindElement(6)->dwState, GUISTATE_DISABLED);
    // An id without an element is ignored.
    dialog.SetElementText(99, "nobody");

    // Text copies stop at 255 bytes, before a character that would not fit.
    std::string text(254, 'a');
    text += "\xC3\xA9\xC3\xA9"; // two 2-byte characters from byte 254
    // The first two-byte character would end at byte 256, one past the limit, so the copy ends
    // after the 254 letters rather than in mid-character.
    dialog.SetElementText(5, text.c_str());
    EXPECT_EQ(std::string(dialog.FindElement(5)->szText), std::string(254, 'a'));
    dialog.SetElementTextLayout(6, 0.25f, 0.5f, 2, 0xFF0000FF, "\xC3\xA9t\xC3\xA9");
    CImage* e6 = dialog.FindElement(6);
    EXPECT_STREQ(e6->szText, "\xC3\xA9t\xC3\xA9");
    EXPECT_FLOAT_EQ(e6->fTextX, 0.25f);
    EXPECT_FLOAT_EQ(e6->fTextScale, 2);
    EXPECT_EQ(e6->dwTextColour, 0xFF0000FFu);

    // Buttons get the start time plus one step for each button before them: -1 for element 5, -1 +
    // 0.25 for element 6.
    dialog.StaggerButtons(-1, 0.25f);
    EXPECT_FLOAT_EQ(dialog.FindElement(5)->GetTime(), -1);
    EXPECT_FLOAT_EQ(dialog.FindElement(6)->GetTime(), -0.75f);
    EXPECT_FLOAT_EQ(dialog.FindElement(1)->GetTime(), 0) << "only buttons";

    // Deleting the elements gives their textures back.
    tagITEXINFO* box = dialog.FindElement(1)->Images[0].pTexture;
    ASSERT_NE(box, nullptr);
    // One reference belongs to the fixture, which made the texture, and one to each of the three
    // radio buttons. The fixture's own keeps the pointer valid after Clear.
    EXPECT_EQ(box->nRefCount, 4);
    dialog.Clear();
    EXPECT_EQ(box->nRefCount, 1);
}

} // namespace
