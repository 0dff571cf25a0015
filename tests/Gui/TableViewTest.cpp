/*
 * Drives a CTableView through its own calls and through simulated pointer frames, and compares
 * scroll, selection, row states and returned rows with numbers worked out from a fixed geometry. A
 * gesture is a series of frames: the pointer is set, the input object updated, the tick advanced,
 * and then the list takes its input step. The fixture fills the globals OSEnv, fFI, pTimer and
 * pInput before it builds the list and resets them afterwards. Ten rows of 50 in a list 200 high
 * give a scroll range of 0 to 300, which many of the expected numbers rest on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Env.h"
#include "FrameFactor.h"
#include "Input.h"
#include "TableView.h"
#include "Timer.h"
#include "Window.h"

namespace {
// A 1280 x 720 screen, the real input state fed frame by frame, and a list at
// (100, 100) of 400 x 200 with rows 400 x 50.
class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // OSEnv is shared by the whole test program, so the old value is kept here and restored in
        // TearDown; otherwise the 1280 x 720 screen would leak into later tests.
        saved = OSEnv;
        OSEnv.dwWidth = 1280;
        OSEnv.dwHeight = 720;
        fFI = 1.0f;
        // pTimer and pInput are plain pointers to objects the fixture owns. Both are set before
        // the list is created.
        timer = std::make_unique<CTimer>();
        pTimer = timer.get();
        input = std::make_unique<CInput>();
        pInput = input.get();
        list = std::make_unique<CTableView>();
        list->SetRect(100, 100, 400, 200);
        list->SetRowRect(0, 0, 400, 50);
    }
    void TearDown() override
    {
        // The list goes first, while pInput and pTimer still point at live objects. The input and
        // timer objects themselves are destroyed later, together with the fixture.
        list.reset();
        pInput = nullptr;
        pTimer = nullptr;
        fFI = 1.0f;
        OSEnv = saved;
    }

    // In an empty list the ids 0 to n - 1 equal the row indices. A failing ASSERT leaves this
    // helper, not the test that called it.
    void AddRows(int n, PFNCTVCALLBACK pfn = nullptr)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_NE(list->AddItem(nullptr, nullptr, "Title", "Text", 0xFFFFFFFF, (DWORD)i, pfn), nullptr);
    }

    // One frame: the pointer state, the input update, the list's input step.
    tagCTVITEM* Frame(bool bDown, int x, int y)
    {
        SetPointer(bDown ? 2 : 0, x, y, 0, 0, 0);
        input->Update();
        // The tick moves on before the list's step, so two steps in a row don't see the same tick.
        ++timer->dwTick;
        return list->HandleInput();
    }

    tagOSENV saved;
    std::unique_ptr<CTimer> timer;
    std::unique_ptr<CInput> input;
    std::unique_ptr<CTableView> list;
};

TEST_F(TableViewTest, DefaultsFollowTheScreen)
{
    // A second view without SetRect shows the constructor's values: an eighth of the screen as
    // margin (1280 / 8 = 160, 720 / 8 = 90), three quarters as size (960 x 540), and a row height
    // of 540 / 8 = 67.5, cut to 67.
    CTableView v;
    EXPECT_EQ(v.iX, 160);
    EXPECT_EQ(v.iY, 90);
    EXPECT_EQ(v.iWidth, 960);
    EXPECT_EQ(v.iHeight, 540);
    EXPECT_EQ(v.iRowWidth, 960);
    EXPECT_EQ(v.iRowHeight, 67);
    EXPECT_FLOAT_EQ(v.fIconScale, 0.1f);
    EXPECT_EQ(v.GetSelected(), -1);
    EXPECT_EQ(v.GetCount(), 0);
}

TEST_F(TableViewTest, ScrollStaysWithinTheRowsAfterEveryChange)
{
    struct Case {
        int nRows;
        float fAsked, fKept;
    };
    // The largest scroll is rows * 50 - 200, or 0 when the rows don't overfill the list: 4 rows
    // give 0, 5 give 50, 10 give 300. A fraction inside the range, such as 120.5, is kept.
    const Case cases[] = {
        {3, 100, 0}, {3, -5, 0}, {4, 100, 0}, {5, 100, 50}, {10, 1000, 300}, {10, -1, 0}, {10, 120.5f, 120.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nRows);
        list->Clear();
        AddRows(c.nRows);
        list->SetScroll(c.fAsked);
        EXPECT_FLOAT_EQ(list->GetScroll(), c.fKept);
    }
    // Fewer rows clamp a scroll that was valid before.
    list->SetScroll(300);
    // Ten rows are left from the last case. Nine are 450 high, so the limit falls to 450 - 200 =
    // 250, and the scroll must follow without another SetScroll.
    list->RemoveItem(list->GetItem(0));
    EXPECT_FLOAT_EQ(list->GetScroll(), 250);
    list->Clear();
    EXPECT_FLOAT_EQ(list->GetScroll(), 0);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(TableViewTest, DragScrollsAndCoastsAfterTheRelease)
{
    AddRows(10);
    // The press frame moves nothing; it gives the point to measure from. Moving up from 250 to 230
    // then scrolls by 20.
    Frame(true, 200, 250);
    Frame(true, 200, 230);
    EXPECT_FLOAT_EQ(list->GetScroll(), 20);
    Frame(true, 200, 210);
    EXPECT_FLOAT_EQ(list->GetScroll(), 40);
    // The pointer doesn't move in this frame, so a scroll beyond 40 must come from the inertia.
    Frame(false, 200, 210);
    float released = list->GetScroll();
    EXPECT_GT(released, 40) << "the release frame coasts";
    int coasting = 0;
    float last = released;
    for (int i = 0; i < 100; ++i) {
        Frame(false, 200, 210);
        // Counts the frames in which the scroll still grew. More than 5 means a gradual run-out,
        // fewer than 100 that it ended within the loop.
        if (list->GetScroll() > last)
            ++coasting;
        last = list->GetScroll();
    }
    EXPECT_GT(coasting, 5);
    EXPECT_LT(coasting, 100) << "the inertia stops";
    // Staying below 300 shows that the inertia ran out by itself and wasn't cut off by the limit.
    EXPECT_LT(last, 300);

    // A long fling ends at the last row.
    for (int y = 290; y > 100; y -= 30)
        Frame(true, 200, y);
    // The held frames run from 290 to 110 and add 180; whatever is still lacking is left to the
    // coasting, which must be clamped at 300.
    for (int i = 0; i < 60; ++i)
        Frame(false, 200, 110);
    EXPECT_FLOAT_EQ(list->GetScroll(), 300);
    // Dragging down scrolls back, not below 0.
    for (int y = 110; y < 300; y += 40)
        Frame(true, 200, y);
    for (int i = 0; i < 60; ++i)
        Frame(false, 200, 290);
    EXPECT_FLOAT_EQ(list->GetScroll(), 0);
}

TEST_F(TableViewTest, DragOrTapBegunOutsideDoesNothing)
{
    AddRows(10);
    // Points just beyond the edges: x 99 and y 99 lie one before the list, while x 500 (100 + 400)
    // and y 300 (100 + 200) are the first ones past it, so the right and bottom edges are
    // exclusive.
    const int starts[][2] = {{99, 200}, {500, 200}, {200, 99}, {200, 300}, {20, 20}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s[0] * 1000 + s[1]);
        Frame(true, s[0], s[1]);
        Frame(true, s[0], s[1] - 40);
        // The pointer enters the list while still held. What counts is where the press began, so
        // neither this move nor the release over a row has an effect.
        Frame(true, 200, 150);
        EXPECT_EQ(Frame(false, 200, 150), nullptr);
        EXPECT_FLOAT_EQ(list->GetScroll(), 0);
        EXPECT_EQ(list->GetSelected(), -1);
        for (int i = 0; i < 40; ++i)
            Frame(false, 200, 150);
    }
    // Left and top edges are inside.
    Frame(true, 100, 100);
    EXPECT_EQ(Frame(false, 100, 100), list->GetItem(0));
}

TEST_F(TableViewTest, TapPicksTheRowAndItsHalf)
{
    AddRows(10);
    list->SetScroll(30);
    struct Case {
        int dx, dy;     // release minus press
        int x, y;       // press
        int iRow;       // -1: no click
        DWORD dwState;
    };
    // Rows start at y 100 - 30; the middle of a row is x 100 + 200.
    const Case cases[] = {
        {0, 0, 150, 100, 0, CTV_LEFT},   {16, 16, 150, 100, 0, CTV_LEFT}, {-16, 0, 150, 100, 0, CTV_LEFT},
        {17, 0, 150, 100, -1, 0},        {0, -17, 150, 100, -1, 0},       {0, 0, 299, 140, 1, CTV_LEFT},
        {0, 0, 300, 140, 1, CTV_RIGHT},  {0, 0, 499, 299, 4, CTV_RIGHT},  {0, 0, 300, 119, 0, CTV_RIGHT},
        {0, 0, 300, 120, 1, CTV_RIGHT},
    };
    // The row is (y - 70) / 50 rounded down: y 119 gives 49 / 50, row 0, and y 120 gives 50 / 50,
    // row 1; y 299 gives 229 / 50, row 4. A release up to 16 away from the press on an axis is
    // still a tap, 17 is not.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " +" << c.dx << "," << c.dy);
        // The pointer is held at the release point for a frame: the window
        // layer keeps the last position once the button is up.
        input->Reset();
        // An earlier case may have dragged or selected something. The row numbers in the table
        // hold just for scroll 30, so it is set again for each case.
        list->SetScroll(30);
        list->SetSelected(-1);
        Frame(true, c.x, c.y);
        if (c.dx || c.dy)
            Frame(true, c.x + c.dx, c.y + c.dy);
        tagCTVITEM* clicked = Frame(false, c.x + c.dx, c.y + c.dy);
        EXPECT_EQ(clicked, list->GetItem(c.iRow));
        int i = 0;
        for (tagCTVITEM* row = list->Items.pFirst; row; row = row->pNext, ++i)
            EXPECT_EQ(row->dwState, i == c.iRow ? c.dwState : 0u) << "row " << i;
        EXPECT_EQ(list->GetSelected(), c.iRow);
        // The next step clears every state.
        Frame(false, c.x + c.dx, c.y + c.dy);
        for (tagCTVITEM* row = list->Items.pFirst; row; row = row->pNext)
            EXPECT_EQ(row->dwState, 0u);
    }
}

// The row callback is a plain function pointer, so the row it got and the answer it should give
// pass through globals.
tagCTVITEM* g_Called = nullptr;
tagCTVITEM* g_Answer = nullptr;
tagCTVITEM* Callback(tagCTVITEM* row)
{
    g_Called = row;
    return g_Answer;
}

TEST_F(TableViewTest, RowCallbackAnswersTheTap)
{
    AddRows(3, Callback);
    tagCTVITEM* other = list->GetItem(2);
    for (tagCTVITEM* answer : {(tagCTVITEM*)nullptr, other}) {
        g_Called = nullptr;
        g_Answer = answer;
        // With no scroll, y 160 is (160 - 100) / 50 = 1.2, so row 1 is tapped. HandleInput hands
        // on the callback's answer, even null or another row, while the selection stays with the
        // tapped row.
        Frame(true, 200, 160);
        EXPECT_EQ(Frame(false, 200, 160), answer);
        EXPECT_EQ(g_Called, list->GetItem(1));
        EXPECT_EQ(list->GetSelected(), 1);
    }
}

TEST_F(TableViewTest, RowsOwnCopiesOfTheirTexts)
{
    char title[] = "Level 1";
    tagCTVITEM* row = list->AddItem(nullptr, nullptr, title, "", 0xFF00FF00, 7, nullptr);
    ASSERT_NE(row, nullptr);
    // Changing the caller's buffer after AddItem must not show in the row.
    title[0] = 'X';
    EXPECT_STREQ(row->szTitle, "Level 1");
    EXPECT_EQ(row->szText, nullptr) << "an empty text gives none";
    EXPECT_EQ(list->AddItem(nullptr, nullptr, nullptr, nullptr, 0, 8, nullptr)->szTitle, nullptr);

    EXPECT_TRUE(list->SetItemTitle(row, "Renamed"));
    EXPECT_STREQ(row->szTitle, "Renamed");
    EXPECT_TRUE(list->SetItemTitle(row, ""));
    EXPECT_EQ(row->szTitle, nullptr);
    EXPECT_TRUE(list->SetItemText(row, "Second"));
    EXPECT_STREQ(row->szText, "Second");

    EXPECT_EQ(list->FindItem(8), list->GetItem(1));
    EXPECT_EQ(list->FindItem(9), nullptr);
    // The new row goes in front of the given one, so ids 7, 8 become 6, 7, 8. Removing id 7 below
    // then moves id 8 to index 1.
    tagCTVITEM* first = list->InsertItem(row, nullptr, nullptr, "First", nullptr, 0, 6, nullptr);
    EXPECT_EQ(list->GetItem(0), first);
    EXPECT_EQ(list->GetItem(1), row);
    EXPECT_EQ(list->GetCount(), 3);
    list->RemoveItem(row);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetItem(1)->dwId, 8u);
}

} // namespace
