/*
 * Drives a dialog frame by frame with scripted pointers and checks the events its callback
 * receives and the state left on its elements. Frame sets the pointers, updates the input, moves
 * the clock and runs the dialog's pass; Record notes what the dialog reports and returns the
 * answer the test has chosen. That answer matters, because a 0 ends the pass. The last two tests
 * leave the pointers aside and show, cover and delete several dialogs, following the stack that
 * starts at OSEnv.pDialog.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Env.h"
#include "FrameFactor.h"
#include "GuiDialog.h"
#include "Input.h"
#include "TableView.h"
#include "Timer.h"
#include "Window.h"

namespace {
// Input through the real input state on a 1000 x 500 screen, a game clock
// moved by the test, and a dialog whose callback records every event.
struct Event {
    DWORD dwId; // element id, 0 for none
    // dwParam depends on the event: pointer flags for a button, the tapped half for a list row,
    // the character for typed text.
    DWORD dwEvent, dwParam;
};

// Needs no GL context: the elements have no textures, and nothing is drawn.
class GuiInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = OSEnv;
        OSEnv.dwWidth = 1000;
        OSEnv.dwHeight = 500;
        OSEnv.pDialog = nullptr;
        fFI = 1.0f;
        timer = std::make_unique<CTimer>();
        pTimer = timer.get();
        input = std::make_unique<CInput>();
        pInput = input.get();
        // Record is static and reaches the running test through this pointer, so it is set before
        // a dialog can call back.
        current = this;
        dialog = std::make_unique<CGuiDialog>(nullptr, Record);
    }
    void TearDown() override
    {
        // The dialog goes first, while current, the input and the timer still stand: deleting a
        // dialog can send an event and change OSEnv.pDialog. OSEnv is restored last for the same
        // reason.
        dialog.reset();
        current = nullptr;
        pInput = nullptr;
        pTimer = nullptr;
        OSEnv = saved;
    }

    // A button over (0.1, 0.1)-(0.3, 0.2): pixels (100, 50)-(300, 100).
    CImage* AddButton(DWORD id, DWORD type = GUITYPE_BUTTON, float x = 0.1f)
    {
        CImage* b = new CImageButton();
        b->dwId = id;
        b->dwType = type;
        b->fX = x;
        b->fY = 0.1f;
        b->fRight = x + 0.2f;
        b->fBottom = 0.2f;
        // The dialog owns the button from here on, and the order of adding is the order of the
        // input pass.
        dialog->Elements.AddTail(b);
        return b;
    }

    // One frame: the window layer's pointers, the input update, the dialog's input pass.
    int Frame(bool bDownA, int xA, int yA, bool bDownB = false, int xB = 0, int yB = 0)
    {
        // The second pointer stands for the right button.
        SetPointer(bDownA ? 2 : 0, xA, yA, bDownB ? 2 : 0, xB, yB);
        input->Update();
        // 2 ticks at 60 frames a second make 120 ticks a second, so a quarter second is 30.
        timer->dwTick += 2; // one frame at 60 Hz
        return dialog->HandleInput();
    }

    static int Record(CGuiDialog*, CImage* e, DWORD ev, DWORD param, DWORD)
    {
        current->events.push_back({e ? e->dwId : 0, ev, param});
        return current->answer;
    }

    static GuiInputTest* current;
    tagOSENV saved;
    std::unique_ptr<CTimer> timer;
    std::unique_ptr<CInput> input;
    std::unique_ptr<CGuiDialog> dialog;
    std::vector<Event> events;
    // 1 lets the pass go on to the next element, 0 ends it.
    int answer = 1;
};
GuiInputTest* GuiInputTest::current = nullptr;

// One frame of a script: the pointers going in, then what the button must report and hold
// afterwards.
struct Step {
    bool bDownA;
    int x, y;
    bool bDownB;
    DWORD dwFlags; // the frame's reported flags, 0 for no event
    DWORD bTicked;
    DWORD dwState;
};

TEST_F(GuiInputTest, ButtonReportsPointerScripts)
{
    struct Script {
        const char* szName;
        std::vector<Step> steps;
    };
    // Flag 1 repeats while the pointer is held inside, and 2 comes once, on a release inside,
    // which also ticks the button. Sliding out to x = 300 drops the pressed state, so the later
    // release reports nothing. The box includes its near edges, 100 and 50, but not 300 and 100.
    // The right button uses 4 and 8.
    const Script scripts[] = {
        {"held inside, then released inside",
         {{true, 150, 60, false, 1, 0, 1}, {true, 160, 70, false, 1, 0, 1}, {true, 299, 99, false, 1, 0, 1},
          {false, 299, 99, false, 2, 1, 0}, {false, 299, 99, false, 0, 1, 0}}},
        {"pressed inside, released outside",
         {{true, 150, 60, false, 1, 0, 1}, {true, 300, 60, false, 0, 0, 0}, {false, 300, 60, false, 0, 0, 0}}},
        {"the far edges are outside",
         {{true, 300, 60, false, 0, 0, 0}, {true, 150, 100, false, 0, 0, 0}, {true, 100, 50, false, 1, 0, 1}}},
        {"right button", {{false, 0, 0, true, 4, 0, 1}, {false, 0, 0, false, 8, 1, 0}}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.szName);
        // A new button and a reset input keep a tick or a held pointer from leaking into the next
        // script.
        dialog->Clear();
        input->Reset();
        events.clear();
        CImage* b = AddButton(7);
        int n = 0;
        for (const Step& st : s.steps) {
            SCOPED_TRACE(n++);
            events.clear();
            // The second pointer stays over the button even while it is up, so its release counts
            // as inside. The pass returns 1 with or without an event.
            EXPECT_EQ(Frame(st.bDownA, st.x, st.y, st.bDownB, 150, 60), 1);
            if (st.dwFlags) {
                ASSERT_EQ(events.size(), 1u);
                EXPECT_EQ(events[0].dwId, 7u);
                EXPECT_EQ(events[0].dwEvent, GUIEVENT_INPUT);
                EXPECT_EQ(events[0].dwParam, st.dwFlags);
            } else {
                EXPECT_TRUE(events.empty());
            }
            EXPECT_EQ(b->bTicked, st.bTicked);
            EXPECT_EQ(b->dwState, st.dwState);
            EXPECT_EQ(b->bPressed, 0u) << "cleared once reported";
        }
    }
}

TEST_F(GuiInputTest, SecondPressWithinAQuarterSecondAddsTheDoubleTap)
{
    struct Case {
        DWORD dwGap; // ticks between the presses
        DWORD dwFlags;
    };
    // 20 ticks are about 0.17 s and count as a double tap; 40 are about 0.33 s and give a plain
    // press.
    for (Case c : {Case{20, GUIIN_DOWN | GUIIN_DOUBLE_TAP}, Case{40, GUIIN_DOWN}}) {
        SCOPED_TRACE(c.dwGap);
        dialog->Clear();
        input->Reset();
        AddButton(1);
        Frame(true, 150, 60);
        Frame(false, 150, 60);
        timer->dwTick += c.dwGap - 4; // the two frames above took 4
        // Drops the events of the first tap, so the second press is looked at alone.
        events.clear();
        Frame(true, 150, 60);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].dwParam, c.dwFlags);
    }
}

TEST_F(GuiInputTest, PassStopsAtAZeroAndSkipsHiddenAndDisabled)
{
    // Four buttons on the same spot; the callback's answer decides.
    AddButton(1);
    AddButton(2)->dwFlags = GUIF_HIDDEN;
    AddButton(3)->dwState = GUISTATE_DISABLED;
    AddButton(4);
    Frame(true, 150, 60);
    // Hidden button 2 and disabled button 3 are passed over without ending the pass, so 4 still
    // reports.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].dwId, 1u);
    EXPECT_EQ(events[1].dwId, 4u);
    EXPECT_EQ(dialog->FindElement(3)->dwState, GUISTATE_DISABLED) << "no pass, so the state stays";

    events.clear();
    answer = 0;
    // The pointer is still held, so button 1 reports again; its 0 keeps the pass from reaching 4
    // and becomes the pass's own result.
    EXPECT_EQ(Frame(true, 150, 60), 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].dwId, 1u);
}

TEST_F(GuiInputTest, CheckBoxImageFollowsTickAndPress)
{
    CImage* c = AddButton(1, GUITYPE_CHECK);
    struct Case {
        DWORD bTicked, bPressed, dwState;
        int iImage;
    };
    // A press shows the tick it would lead to: unticked and held looks active, ticked and held
    // looks normal. With the state back at 0 the press has no effect on the image, and state 2
    // shows the disabled image even when ticked.
    const Case cases[] = {
        {0, 0, 0, GUIIMG_NORMAL}, {1, 0, 0, GUIIMG_ACTIVE}, {1, 0, 1, GUIIMG_ACTIVE},  {0, 1, 1, GUIIMG_ACTIVE},
        {1, 1, 1, GUIIMG_NORMAL}, {1, 1, 0, GUIIMG_ACTIVE}, {1, 0, 2, GUIIMG_DISABLED},
    };
    for (const Case& k : cases) {
        c->bTicked = k.bTicked;
        c->bPressed = k.bPressed;
        c->dwState = k.dwState;
        EXPECT_EQ(c->GetStateImage(), &c->Images[k.iImage]) << k.bTicked << k.bPressed << k.dwState;
    }
    c->dwType = GUITYPE_BUTTON;
    c->bTicked = 1;
    // A plain button goes by its state alone; the tick set above must make no difference.
    for (DWORD s : {0u, 1u, 2u})
        EXPECT_EQ((c->dwState = s, c->GetStateImage()), &c->Images[s == 0 ? 0 : s == 1 ? 1 : 2]);
}

TEST_F(GuiInputTest, ListElementReportsTheRowHalf)
{
    CImageTable* t = new CImageTable();
    t->Create(9, 0, GUITYPE_PICTURE, 0, 0, 1, "", "", "", "");
    ASSERT_NE(t->pTable, nullptr);
    // The list covers (0, 200)-(400, 400) with rows 50 high, so the tap at (300, 210) hits the
    // first row, right of its middle at 200.
    t->pTable->SetRect(0, 200, 400, 200);
    t->pTable->SetRowRect(0, 0, 400, 50);
    t->pTable->AddItem(nullptr, nullptr, "a", nullptr, 0, 0, nullptr);
    dialog->Elements.AddTail(t);
    Frame(true, 300, 210);
    Frame(false, 300, 210);
    // Press and release together give a single event, and it carries the row half instead of
    // pointer flags.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].dwId, 9u);
    EXPECT_EQ(events[0].dwParam, (DWORD)CTV_RIGHT);
}

TEST_F(GuiInputTest, StackSendsShowCoverAndBackEvents)
{
    std::vector<Event> log;
    // A lambda passed as a plain function pointer cannot capture a local, but it can use a static.
    static std::vector<Event>* sink;
    sink = &log;
    PFNGUICALLBACK cb = [](CGuiDialog* d, CImage*, DWORD ev, DWORD p, DWORD) {
        // Events are logged under the id of the dialog's first element, so each dialog here needs
        // one before it is shown.
        sink->push_back({d->Elements.pFirst->dwId, ev, p});
        return 1;
    };
    auto first = std::make_unique<CGuiDialog>(nullptr, cb);
    auto second = std::make_unique<CGuiDialog>(nullptr, cb);
    first->Elements.AddTail(new CImage())->dwId = 1;
    second->Elements.AddTail(new CImage())->dwId = 2;

    EXPECT_EQ(first->Show(), 1);
    second->Show();
    EXPECT_EQ(OSEnv.pDialog, second.get());
    EXPECT_EQ(second->pNext, first.get());
    OSEnv.dwBackKey = 1;
    // The first pass reports the back key and clears it, so the second has nothing to send.
    OSEnv.pDialog->HandleInput();
    OSEnv.pDialog->HandleInput();
    EXPECT_EQ(OSEnv.dwBackKey, 0u);
    OSEnv.dwTypedChar = 'x';
    OSEnv.pDialog->HandleInput();
    EXPECT_EQ(OSEnv.dwTypedChar, 0u);
    // Deleting the top dialog sends its covered event while its elements still exist, since the
    // callback reads the first one, and makes the dialog below current.
    second.reset();
    EXPECT_EQ(OSEnv.pDialog, first.get());
    first.reset();
    EXPECT_EQ(OSEnv.pDialog, nullptr);

    // Showing the second dialog covers the first before its own shown event. The first gets no new
    // shown event when it comes back to the top.
    const std::vector<std::vector<DWORD>> want = {
        {1, GUIEVENT_SHOWN, 0}, {1, GUIEVENT_COVERED, 0}, {2, GUIEVENT_SHOWN, 0}, {2, GUIEVENT_BACK, 0},
        {2, GUIEVENT_CHAR, 'x'}, {2, GUIEVENT_COVERED, 0}, {1, GUIEVENT_COVERED, 0},
    };
    ASSERT_EQ(log.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(log[i].dwId, want[i][0]) << i;
        EXPECT_EQ(log[i].dwEvent, want[i][1]) << i;
        EXPECT_EQ(log[i].dwParam, want[i][2]) << i;
    }
    EXPECT_EQ(CGuiDialog(nullptr, nullptr).Show(), 0) << "no callback";
    OSEnv.pDialog = nullptr;
}

TEST_F(GuiInputTest, ADialogDeletedOutOfStackOrderLeavesTheStackLinked)
{
    // The dialogs by index, 0 at the bottom; the stack is walked after every
    // deletion, so a link left to a deleted dialog reads freed memory.
    const std::vector<std::vector<int>> orders = {{1, 2, 0}, {1, 0, 2}, {0, 2, 1}, {0, 1, 2}, {2, 1, 0}};
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        std::unique_ptr<CGuiDialog> d[3];
        for (auto& p : d) {
            p = std::make_unique<CGuiDialog>(nullptr, nullptr);
            // Without a callback Show returns 0, yet the dialog still joins the stack.
            p->Show();
        }
        // The expected stack from the top down, which is the reverse of the order of showing.
        std::vector<const CGuiDialog*> left = {d[2].get(), d[1].get(), d[0].get()};
        for (int i : order) {
            // The entry has to go before the reset, which turns d[i] into null and would leave
            // nothing to search for.
            left.erase(std::find(left.begin(), left.end(), d[i].get()));
            d[i].reset();
            std::vector<const CGuiDialog*> stack;
            // Three dialogs at most can be linked, so stopping at four ends the walk even if the
            // links form a ring, and the comparison then fails.
            for (const CGuiDialog* p = OSEnv.pDialog; p && stack.size() < 4; p = p->pNext)
                stack.push_back(p);
            EXPECT_EQ(stack, left);
        }
        EXPECT_EQ(OSEnv.pDialog, nullptr);
    }
}

} // namespace
