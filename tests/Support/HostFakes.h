#pragma once
// The window layer, the local folder, the frame statistics and the modal loop
// as tests without the host library see them: the engine code they test calls
// these host functions, which are defined here (a program that links the host
// gets the real ones instead).
#include <mutex>
#include <string>
#include <vector>

#include "Types.h"

struct HostFakes {
    std::string localDir;    // what BuildLocalDir puts into OSEnv.szLocalDir
    std::string calls;       // "choose apply title=X " in call order
    int fullscreenSeen = -1; // OSEnv.bFullscreen when ChooseWindowMode ran
    int nPresents = 0;       // PresentAppFrame calls
    DWORD dwClientWidth = 64, dwClientHeight = 64; // what GetClientSize reports
    int nSystemBoxes = 0;    // ShowSystemMessageBox calls
    std::string systemBoxText; // the last one's text
    DWORD dwProcess = 4242;      // GetProcessNumber; IsProcessRunning is true for it
    DWORD dwOtherRunning = 0;    // and for this one
    std::string syncs;           // "file folder=X " in call order
};
extern HostFakes Host;

// Messages posted to the window from any thread (PostAppMessage), apart from
// Host so that a test can reset Host by assignment.
struct PostedMessages {
    struct tagPOSTED {
        DWORD dwMessage;
        QWORD wParam;
        int64_t lParam;
    };
    // Takes what was posted so far, oldest first.
    std::vector<tagPOSTED> Take()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        std::vector<tagPOSTED> out;
        out.swap(m_List);
        return out;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_List.size();
    }
    void Push(const tagPOSTED& m)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_List.push_back(m);
    }

private:
    std::mutex m_Lock;
    std::vector<tagPOSTED> m_List;
};
extern PostedMessages Posted;
