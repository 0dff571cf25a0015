/*
 * Drives the file layer against real files and zip archives in a temporary tree. A test first
 * writes its loose files and archives, then calls Make, which hands the archive paths to the
 * constructor, and from there works through handles: Open or Create gives one, Read, Seek and
 * Write move through it, Close gives it back. The layer under test sits in pFile, which is not a
 * member of the fixture; free functions such as FileExists and OpenFontStream take no layer
 * argument and work while it is set. Many tests end by checking that the handle and buffer counts
 * are back at zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Env.h"
#include "FileLayer.h"
#include "HostFakes.h"
#include "Log.h"
#include "MathLib.h"
#include "Memory.h"
#include "StringUtil.h"
#include "TempDir.h"
#include "TextShape.h"
#include "ZipFixture.h"

namespace {
// A data tree: the current folder "run/", the base folder "base/", the local
// folder "local/", the data archive "Data.zip" and the package "Package.zip".
class FileLayerTest : public ::testing::Test {
protected:
    // The sorted names in a folder of the tree that begin with szPrefix.
    std::vector<std::string> NamesStartingWith(const char* szFolder, const std::string& prefix) const
    {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(tmp.File(szFolder))) {
            std::string name = e.path().filename().string();
            // The compare clips to the name's own length, so a name shorter than the prefix simply
            // compares unequal.
            if (name.compare(0, prefix.size(), prefix) == 0)
                names.push_back(name);
        }
        // Directory iteration has no defined order; sorting lets a test compare the result with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    void SetUp() override
    {
        ASSERT_FALSE(tmp.Path().empty());
        // The local folder is a process-wide setting, so the old value is kept before the next
        // line replaces it, and TearDown puts it back for the tests that follow.
        StrCopy(savedLocal, OSEnv.szLocalDir);
        StrCopy(OSEnv.szLocalDir, tmp.File("local/").c_str());
        ASSERT_TRUE(tmp.MakeDir("run"));
        ASSERT_TRUE(tmp.MakeDir("base"));
        ASSERT_TRUE(tmp.MakeDir("local"));
        // This comes after run/ has been made, because the folder must exist to become the current
        // one. From here on a relative name such as Out/Save.bin means run/Out/Save.bin.
        cwd = new ScopedCurrentDir(tmp.File("run"));
    }

    void TearDown() override
    {
        // The layer goes before the current folder is restored: its destructor flushes write
        // handles left open under relative names, and those must still land in run/. A test that
        // deletes the layer itself is fine too, since the destructor leaves pFile null.
        delete pFile;
        delete cwd;
        StrCopy(OSEnv.szLocalDir, savedLocal);
    }

    // Opens the layer on whichever archives the test wrote.
    CXFile* Make()
    {
        // Existence is checked at this moment, so archives have to be written before the call. One
        // written later is used only if the test passes it to OpenDataArchive.
        std::string pkg = tmp.Exists("Package.zip") ? tmp.File("Package.zip") : "";
        std::string data = tmp.Exists("Data.zip") ? tmp.File("Data.zip") : "";
        CXFile* f = new CXFile(pkg.c_str(), data.c_str());
        if (f)
            f->SetBaseFolder(tmp.File("base/").c_str());
        return f;
    }

    // Sizes the buffer for the whole file, reads from the handle's current position and cuts the
    // result to the count Read returned. A handle already part way through therefore gives only
    // the rest, and one at its end gives an empty string.
    std::string ReadAll(CXFile* f, tagXF* h)
    {
        std::string out(GetHandleSize(h), '\0');
        DWORD n = f->Read(h, out.data(), (DWORD)out.size());
        out.resize(n);
        return out;
    }

    TempDir tmp;
    // A pointer, because the change of folder has to wait until SetUp has made run/ and has to be
    // undone before tmp is destroyed.
    ScopedCurrentDir* cwd = nullptr;
    char savedLocal[260];
};

int g_nShown;
// Installed as the on-screen message callback; it ignores the text and only counts how often an
// error was shown.
void CountOnScreen(const char*, ...)
{
    ++g_nShown;
}

// Builds 200 nearly equal lines, 3490 bytes in all, so that deflating them is certain to save
// space and reading them back takes real unpacking.
std::string DeflatableText()
{
    std::string s;
    for (int i = 0; i < 200; ++i)
        s += "deflated line " + std::to_string(i) + "\n";
    return s;
}
} // namespace

// The order is current folder, base folder, local folder, package, data archive. Each of the first
// five names is missing from one more place at the front of that order, so its content tells which
// source answered: Both.txt is in run/ and wins there, while DataOnly.txt falls through to the
// archive.
TEST_F(FileLayerTest, SearchOrderFindsTheFirstSourceHoldingThePath)
{
    ASSERT_TRUE(tmp.Write("run/Both.txt", "run"));
    ASSERT_TRUE(tmp.Write("base/Both.txt", "base"));
    ASSERT_TRUE(tmp.Write("local/Both.txt", "local"));
    ASSERT_TRUE(tmp.Write("base/BaseZip.txt", "base"));
    ASSERT_TRUE(tmp.Write("local/BaseZip.txt", "local"));
    ASSERT_TRUE(tmp.Write("local/LocalZip.txt", "local"));
    ASSERT_TRUE(tmp.Write("base/Gfx/Tex/Icon.PNG", "icon"));
    ASSERT_TRUE(WriteZip(tmp.File("Data.zip"), {{"Both.txt", "data"},
                                                {"BaseZip.txt", "data"},
                                                {"LocalZip.txt", "data"},
                                                {"PkgData.txt", "data"},
                                                {"DataOnly.txt", "data"},
                                                {"Sub/Deflated.txt", DeflatableText(), true},
                                                {"Mixed/Case.TXT", "mixed", true}}));
    // Package entries are looked up below assets/, so PkgData.txt is found there ahead of the data
    // archive's copy. BaseZip.txt sits at the package root, outside that folder.
    ASSERT_TRUE(WriteZip(tmp.File("Package.zip"), {{"assets/PkgData.txt", "package"}, {"BaseZip.txt", "package"}}));
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    ASSERT_TRUE(pFile->HasDataArchive());

    // The kept name depends on the source. A file on disk gives the spelling the disk has, so
    // gfx/TEX/icon.png becomes Gfx/Tex/Icon.PNG, while an archive entry keeps the caller's case
    // with forward slashes, so mixed\case.txt becomes mixed/case.txt although the entry is
    // Mixed/Case.TXT.
    struct Case {
        const char* szPath;
        std::string content;
        std::string found; // the name the handle keeps
    } cases[] = {
        {"Both.txt", "run", "Both.txt"},
        {"BaseZip.txt", "base", tmp.File("base/BaseZip.txt")},
        {"LocalZip.txt", "local", tmp.File("local/LocalZip.txt")},
        {"PkgData.txt", "package", "assets/PkgData.txt"},
        {"DataOnly.txt", "data", "DataOnly.txt"},
        {"Sub/Deflated.txt", DeflatableText(), "Sub/Deflated.txt"},
        {"Sub\\Deflated.txt", DeflatableText(), "Sub/Deflated.txt"},
        {"mixed\\case.txt", "mixed", "mixed/case.txt"},
        {"gfx/TEX/icon.png", "icon", tmp.File("base/Gfx/Tex/Icon.PNG")},
        {"GFX\\tex\\ICON.png", "icon", tmp.File("base/Gfx/Tex/Icon.PNG")},
    };
    // Both ways of opening, loaded at once or read on demand, must give the same bytes and the
    // same kept name.
    for (DWORD bLoad = 0; bLoad <= 1; ++bLoad) {
        for (const Case& c : cases) {
            tagXF* h = pFile->Open(c.szPath, bLoad);
            ASSERT_NE(h, nullptr) << c.szPath;
            EXPECT_EQ(ReadAll(pFile, h), c.content) << c.szPath << " load " << bLoad;
            EXPECT_EQ(h->szPath, c.found) << c.szPath;
            EXPECT_EQ(h->bWrite, 0u);
            pFile->Close(h);
        }
    }
    EXPECT_EQ(pFile->Open("Missing.txt", 0), nullptr);
    // Naming the package's root entry with assets/ in front finds nothing in any of the sources.
    EXPECT_EQ(pFile->Open("assets/BaseZip.txt", 0), nullptr);
    // Zero here also shows that the two failed opens left no handle behind.
    EXPECT_EQ(pFile->Handles.nCount, 0);
    EXPECT_EQ(pFile->Buffers.nCount, 0);
}

// A null from Load does not prove that a file is missing: an empty file opens, exists and has size
// 0, yet Load returns null for it. Loose files and archive entries have to agree on this.
TEST_F(FileLayerTest, ZeroByteFilesOpenButDoNotLoad)
{
    ASSERT_TRUE(tmp.Write("base/Empty.txt", ""));
    ASSERT_TRUE(WriteZip(tmp.File("Data.zip"), {{"Empty.bin", ""}}));
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    for (const char* path : {"Empty.txt", "Empty.bin"}) {
        tagXF* h = pFile->Open(path, 1);
        ASSERT_NE(h, nullptr) << path;
        EXPECT_EQ(GetHandleSize(h), 0u);
        char c;
        EXPECT_EQ(pFile->Read(h, &c, 1), 0u);
        pFile->Close(h);

        // Starts at a nonzero value so that the check below proves Load writes the length even
        // when it returns null.
        DWORD len = 123;
        EXPECT_EQ(pFile->Load(path, &len), nullptr) << path;
        EXPECT_EQ(len, 0u);
        EXPECT_TRUE(FileExists(path));
        // Unlike Load, LoadInto reports success for an empty file, and a capacity of 0 is enough
        // for it.
        EXPECT_TRUE(pFile->LoadInto(path, &c, 0, &len));
    }
}

TEST_F(FileLayerTest, FoldersDoNotOpenAsFiles)
{
    ASSERT_TRUE(tmp.MakeDir("base/Folder.txt"));
    ASSERT_TRUE(tmp.MakeDir("run/Gfx"));
    // An entry whose name ends in a slash is how a zip records a folder, so the archive has a Dir/
    // that must not open either.
    ASSERT_TRUE(WriteZip(tmp.File("Data.zip"), {{"Dir/", ""}, {"Dir/File.txt", "x"}}));
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    // Covers a folder named like a file, the same folder in another case, a folder with and
    // without its trailing slash, the archive's folder entry, and names with no file part at all.
    for (const char* path : {"Folder.txt", "folder.TXT", "Gfx", "gfx/", "Dir/", "dir", "", "/", "."}) {
        EXPECT_EQ(pFile->Open(path, 0), nullptr) << path;
        EXPECT_EQ(pFile->Load(path, nullptr), nullptr) << path;
    }
    EXPECT_EQ(pFile->Handles.nCount, 0);
}

// Follows the reference count of one shared block through its life: 2 after two loading opens, 3
// if a lazy handle joins, back to 2 when that one closes, 1 after the next close, and gone with
// the last.
TEST_F(FileLayerTest, LoadedHandlesOfOneNameShareOneCountedBuffer)
{
    ASSERT_TRUE(tmp.Write("base/Font.ttf", "font bytes"));
    ASSERT_TRUE(WriteZip(tmp.File("Data.zip"), {{"Packed.ttf", "packed font", true}}));
    pFile = Make();
    ASSERT_NE(pFile, nullptr);

    for (const char* path : {"Font.ttf", "Packed.ttf"}) {
        tagXF* a = pFile->Open(path, 1);
        tagXF* b = pFile->Open(path, 1);
        ASSERT_TRUE(a && b) << path;
        ASSERT_NE(a->pBuffer, nullptr);
        EXPECT_EQ(a->pBuffer, b->pBuffer) << path;
        ASSERT_EQ(pFile->Buffers.nCount, 1);
        EXPECT_EQ(pFile->Buffers.pFirst->dwRefs, 2u);

        // A handle opened without loading takes the same buffer on its first read.
        tagXF* c = pFile->Open(path, 0);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(ReadAll(pFile, c), ReadAll(pFile, a));
        // A handle that reads through a stream of its own takes no share in the buffer, so the
        // count of 3 is expected only when there is no stream.
        if (!c->pStream) {
            EXPECT_EQ(c->pBuffer, a->pBuffer);
            EXPECT_EQ(pFile->Buffers.pFirst->dwRefs, 3u);
        }
        pFile->Close(c);

        pFile->Close(a);
        ASSERT_EQ(pFile->Buffers.nCount, 1);
        // Only b's reference is left. The block must outlive a, since b has yet to read from it.
        EXPECT_EQ(pFile->Buffers.pFirst->dwRefs, 1u);
        // Each handle has its own position: a was read to its end above, but b still starts at 0
        // and gives the whole file.
        EXPECT_EQ(ReadAll(pFile, b).size(), GetHandleSize(b));
        pFile->Close(b);
        EXPECT_EQ(pFile->Buffers.nCount, 0) << path;
    }
}

TEST_F(FileLayerTest, WriteHandlesNeverShareBuffers)
{
    ASSERT_TRUE(tmp.Write("run/Out/Save.bin", "old contents"));
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    // A capacity of 4 is enough for the first three bytes, so the large writes further down must
    // grow the buffer while readers are open.
    tagXF* w = pFile->Create("Out/Save.bin", 4);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(pFile->Write(w, "new", 3), 3u);
    // The reader gets what is on disk. The three bytes written above are still in memory and must
    // not show through, although both handles name the same file.
    tagXF* r = pFile->Open("Out/Save.bin", 1);
    ASSERT_NE(r, nullptr);
    EXPECT_NE(w->pBuffer, r->pBuffer);
    EXPECT_EQ(ReadAll(pFile, r), "old contents");
    // Growing the write buffer many times leaves the reader's block alone.
    std::string big(5000, 'w');
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(pFile->Write(w, big.data(), (DWORD)big.size()), big.size());
    // Spelled in another case, this finds the same file and so shares r's block. It still sees the
    // old contents, because w has not been flushed.
    tagXF* r2 = pFile->Open("out/save.bin", 1);
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(r2->pBuffer, r->pBuffer);
    EXPECT_EQ(ReadAll(pFile, r2), "old contents");
    // Flush returns the size of the whole file, 3 + 10 * 5000 bytes, not just what the last write
    // added.
    EXPECT_EQ(pFile->Flush(w), 50003u);
    pFile->Close(w);
    pFile->Close(r);
    pFile->Close(r2);
    EXPECT_EQ(pFile->Buffers.nCount, 0);
    EXPECT_EQ(tmp.Read("run/Out/Save.bin"), "new" + std::string(50000, 'w'));
}

TEST_F(FileLayerTest, WritesStayInMemoryUntilFlushAndFlushOnce)
{
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    // Neither the folder nor the file exists yet. The backslash is accepted, and the folder
    // run/Out is made by the flush.
    tagXF* w = pFile->Create("Out\\Ten.bin", 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(pFile->Write(w, "0123456789", 10), 10u);
    // Going back to 4 and writing two bytes replaces the digits 4 and 5. The size stays 10 and the
    // position ends at 6, which gives 0123ab6789.
    EXPECT_EQ(pFile->Seek(w, 4, 0), 4u);
    EXPECT_EQ(pFile->Write(w, "ab", 2), 2u);
    EXPECT_EQ(GetHandleSize(w), 10u);
    EXPECT_EQ(TellFile(w), 6u);
    EXPECT_FALSE(tmp.Exists("run/Out/Ten.bin"));

    EXPECT_EQ(pFile->Flush(w), 10u);
    EXPECT_EQ(tmp.Read("run/Out/Ten.bin"), "0123ab6789");
    // A second flush with nothing written since does not touch the disk.
    ASSERT_TRUE(tmp.Write("run/Out/Ten.bin", "changed"));
    EXPECT_EQ(pFile->Flush(w), 10u);
    EXPECT_EQ(tmp.Read("run/Out/Ten.bin"), "changed");
    pFile->Close(w, 1);
    EXPECT_EQ(tmp.Read("run/Out/Ten.bin"), "changed");
    EXPECT_EQ(pFile->Buffers.nCount, 0);
}

// Each round writes the numbers 0 to 2999 with commas, 13890 bytes in small pieces, then leaves a
// gap of 200000 and adds one byte, 213891 in all. The start capacities of 0, 1 and 100 are far
// below that.
TEST_F(FileLayerTest, WriteBuffersGrowPastTheirStart)
{
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    std::string expected;
    for (DWORD capacity : {0u, 1u, 100u}) {
        tagXF* w = pFile->Create("Out/Grow.bin", capacity);
        ASSERT_NE(w, nullptr);
        expected.clear();
        for (int i = 0; i < 3000; ++i) {
            std::string piece = std::to_string(i) + ",";
            ASSERT_EQ(pFile->Write(w, piece.data(), (DWORD)piece.size()), piece.size());
            expected += piece;
        }
        // Seeking past the end of a write handle fills the gap with zeros.
        EXPECT_EQ(pFile->Seek(w, 200000, 2), expected.size() + 200000);
        // This write after the gap makes the zeros part of the file, so the expected text gets
        // them as well.
        EXPECT_EQ(pFile->Write(w, "!", 1), 1u);
        expected += std::string(200000, '\0') + "!";
        // The rule growth must keep: the bytes in use never exceed the bytes allocated.
        ASSERT_LE(w->dwSize, w->dwCapacity);
        // Nothing has called Flush; closing a write handle writes its buffer out. Each round
        // replaces the previous round's file.
        pFile->Close(w);
        EXPECT_EQ(tmp.Read("run/Out/Grow.bin"), expected) << "capacity " << capacity;
    }
}

TEST_F(FileLayerTest, FailedWritesReturnZeroAndLogAnError)
{
    ASSERT_TRUE(tmp.Write("run/Plain.txt", "a file, not a folder"));
    ASSERT_TRUE(tmp.MakeDir("run/Taken"));
    // The log is opened before the layer is made, so that the errors provoked below end up in a
    // file the last check can read.
    CLog log(tmp.File("log.txt").c_str(), 4);
    g_nShown = 0;
    OSEnv.pfnOnScreenMessage = CountOnScreen;
    pFile = Make();
    ASSERT_NE(pFile, nullptr);

    // Inside a regular file; two missing folder levels (a flush makes only the last); a folder.
    for (const char* path : {"Plain.txt/Save.bin", "Deep/Er/Save.bin", "Taken"}) {
        // Reset for each path, because the WriteWholeFile at the end of the previous round may
        // have reported an error of its own.
        g_nShown = 0;
        tagXF* w = pFile->Create(path, 0);
        ASSERT_NE(w, nullptr) << path;
        // The write itself succeeds, as it only fills memory; a bad target shows up no earlier
        // than the flush.
        ASSERT_EQ(pFile->Write(w, "data", 4), 4u);
        EXPECT_EQ(pFile->Flush(w), 0u) << path;
        // The handle must not count as flushed after a failure, or the data would pass for saved.
        EXPECT_EQ(w->bFlushed, 0u) << path;
        EXPECT_EQ(g_nShown, 1) << path;
        pFile->Close(w, 1);
        EXPECT_FALSE(pFile->WriteWholeFile(path, "data", 4)) << path;
    }
    // TearDown restores only the local folder, so the callback has to be taken out here or later
    // tests would go on calling it.
    OSEnv.pfnOnScreenMessage = nullptr;
    EXPECT_TRUE(tmp.Exists("run/Taken"));
    // Temporary files are named after their target plus a dot and a suffix, so an empty list means
    // that the failed save left none beside the folder.
    EXPECT_EQ(NamesStartingWith("run", "Taken."), std::vector<std::string>{});
    EXPECT_FALSE(tmp.Exists("run/Deep"));
    EXPECT_NE(tmp.Read("log.txt").find("Could NOT write Taken!"), std::string::npos);
}

// tools/make-zip-bomb.py writes the fixture: 655 bytes that unpack to 300 MiB.
// The entry is refused before a byte of it is unpacked; one that holds more
// than it declares gives no more than it declares.
TEST_F(FileLayerTest, ArchiveEntriesBeyondTheBoundAreRefusedAndNoneReadsPastItsDeclaredSize)
{
    const char* source = getenv("KEVA_SOURCE_DIR");
    std::string bomb = ReadWholeFile(std::string(source ? source : "../../..") + "/tests/Core/Data/ZipBomb.zip");
    ASSERT_FALSE(bomb.empty()) << "the fixture";
    // Written under the name Make looks for, so the fixture becomes the data archive of this test.
    ASSERT_TRUE(tmp.Write("Data.zip", bomb));
    CLog log(tmp.File("log.txt").c_str(), 4);
    pFile = Make();
    ASSERT_NE(pFile, nullptr);

    DWORD len = 1;
    EXPECT_EQ(pFile->Load("Data/Big.bin", &len), nullptr);
    EXPECT_EQ(len, 0u);
    EXPECT_EQ(pFile->Open("Data/Big.bin", 0), nullptr) << "not even a handle that would unpack it on its first read";
    // The logged size is the 300 MiB the entry declares, 300 * 1048576 bytes.
    EXPECT_NE(tmp.Read("log.txt").find("Data/Big.bin: 314572800 bytes"), std::string::npos) << tmp.Read("log.txt");

    // The test accepts a refusal as well as a short result; what counts is that the length never
    // goes over 16.
    void* lying = pFile->Load("Data/Lying.bin", &len);
    EXPECT_LE(len, 16u);
    FreeMemory(lying);

    void* small = pFile->Load("Data/Small.txt", &len);
    ASSERT_NE(small, nullptr) << "the rest of the archive reads";
    EXPECT_EQ(std::string((const char*)small, len), "hello");
    FreeMemory(small);
    // Load works through a handle of its own, and none may stay open after the refusal or the
    // short read.
    EXPECT_EQ(pFile->Handles.nCount, 0u);
}

// Saving over a file must leave exactly the new bytes, touch the file already there whatever case
// the caller uses, and leave no temporary file beside it.
TEST_F(FileLayerTest, WholeFileWritesReplaceTheTarget)
{
    ASSERT_TRUE(tmp.Write("run/Cfg/Game.cfg.txt", "old"));
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    EXPECT_TRUE(pFile->WriteWholeFile("Cfg/Game.cfg.txt", "new", 3));
    EXPECT_EQ(tmp.Read("run/Cfg/Game.cfg.txt"), "new");
    // A differently cased name writes the file that is there, as on Windows.
    EXPECT_TRUE(pFile->WriteWholeFile("cfg\\game.CFG.txt", "newer", 5));
    EXPECT_EQ(tmp.Read("run/Cfg/Game.cfg.txt"), "newer");
    // A second folder in the caller's spelling would mean the name had been treated as a new one.
    EXPECT_FALSE(tmp.Exists("run/cfg"));
    // Null data is allowed when the length is 0; the result is an empty file, not a failure.
    EXPECT_TRUE(pFile->WriteWholeFile("Cfg/Zero.bin", nullptr, 0));
    EXPECT_TRUE(tmp.Exists("run/Cfg/Zero.bin"));
    EXPECT_EQ(NamesStartingWith("run/Cfg", "Game.cfg.txt."), std::vector<std::string>{});
    EXPECT_EQ(NamesStartingWith("run/Cfg", "Zero.bin."), std::vector<std::string>{});
}

// The file reaches the disk before the rename, the folder after it; a
// successful save removes what killed saves of the same target left behind,
// but not another running process's save in progress.
TEST_F(FileLayerTest, WholeFileWritesSyncAndCleanUpAfterKilledSaves)
{
    // Tells the fake host to report process 4343 as running. A temporary name carries a process
    // number after ~tmp, so the file marked 4343 has a live owner while the one marked 77 does
    // not.
    Host.dwOtherRunning = 4343;
    for (const char* name : {"Save.bin.~tmp", "Save.bin.~tmp.77.3", "Save.bin.~tmp.4343.1", "Save.bin.~tmpx",
                             "Other.bin.~tmp.77.1", "Save.bin.~tmp.4242.9"})
        ASSERT_TRUE(tmp.Write(std::string("run/Slot/") + name, "half"));
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    // Cleared after the layer is made, so that only the syncs of the save below are recorded, in
    // their order.
    Host.syncs.clear();
    EXPECT_TRUE(pFile->WriteWholeFile("Slot/Save.bin", "whole", 5));
    EXPECT_EQ(tmp.Read("run/Slot/Save.bin"), "whole");
    EXPECT_EQ(Host.syncs, "file folder=Slot/ ");
    // Left: a live process's, another target's, a name of another pattern,
    // and one of this very process (a save of another thread).
    EXPECT_EQ(NamesStartingWith("run/Slot", "Save.bin."),
              (std::vector<std::string>{"Save.bin.~tmp.4242.9", "Save.bin.~tmp.4343.1", "Save.bin.~tmpx"}));
    EXPECT_TRUE(tmp.Exists("run/Slot/Other.bin.~tmp.77.1"));
    // The fake host is shared between tests, so the running process is taken away again.
    Host.dwOtherRunning = 0;
}

TEST_F(FileLayerTest, ReadSeekClampsToTheFile)
{
    ASSERT_TRUE(tmp.Write("base/Ten.bin", "0123456789"));
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    // The handle is first put at iStart, then moved by iOffset from the start (0), the current
    // position (1) or the end (2), and the result is clamped to 0 to 10. From 5, -9 would be -4
    // and becomes 0; 4 past the end would be 14 and becomes 10. The INT64 limits starting at 9
    // must clamp as well, not wrap around in the addition. Write handles differ: they may move
    // past the end.
    struct Case {
        int64_t iStart, iOffset;
        int iWhence;
        DWORD dwExpected;
    } cases[] = {
        {0, 3, 0, 3}, {5, 2, 1, 7}, {5, -2, 1, 3}, {5, -9, 1, 0}, {0, -3, 2, 7},
        {0, 4, 2, 10}, {0, 99, 0, 10}, {0, -1, 0, 0}, {9, INT64_MAX, 1, 10}, {9, INT64_MIN, 1, 0},
    };
    for (DWORD bLoad = 0; bLoad <= 1; ++bLoad) {
        tagXF* h = pFile->Open("Ten.bin", bLoad);
        ASSERT_NE(h, nullptr);
        for (const Case& c : cases) {
            pFile->Seek(h, c.iStart, 0);
            EXPECT_EQ(pFile->Seek(h, c.iOffset, c.iWhence), c.dwExpected)
                << c.iStart << " " << c.iOffset << " " << c.iWhence;
            EXPECT_EQ(GetHandlePosition(h), c.dwExpected);
        }
        // Four bytes remain after position 6, so a request for 16 returns 4 and the next returns
        // 0. The zeroed buffer supplies the terminator for the string check.
        pFile->Seek(h, 6, 0);
        char buf[16] = {};
        EXPECT_EQ(pFile->Read(h, buf, sizeof(buf)), 4u);
        EXPECT_STREQ(buf, "6789");
        EXPECT_EQ(pFile->Read(h, buf, sizeof(buf)), 0u);
        pFile->Close(h);
    }
    // A null handle is accepted here and counts as an empty file at position 0.
    EXPECT_EQ(GetHandlePosition(nullptr), 0u);
    EXPECT_EQ(GetHandleSize(nullptr), 0u);
    EXPECT_EQ(pFile->Seek(nullptr, 1, 0), 0u);
}

TEST_F(FileLayerTest, LoadAndLoadIntoCopyTheWholeFile)
{
    ASSERT_TRUE(tmp.Write("local/Texts/en.txt", "hello"));
    ASSERT_TRUE(WriteZip(tmp.File("Data.zip"), {{"Packed.txt", DeflatableText(), true}}));
    pFile = Make();
    ASSERT_NE(pFile, nullptr);

    DWORD len = 0;
    char* text = (char*)pFile->Load("texts/EN.txt", &len);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, len), "hello");
    // The block from Load belongs to the caller and has to be released with FreeMemory; closing
    // the layer's own handle does not concern it.
    FreeMemory(text);
    text = (char*)pFile->Load("Packed.txt", &len);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, len), DeflatableText());
    FreeMemory(text);
    // The size reported is the unpacked one, 3490 bytes, not what the entry takes up in the
    // archive.
    EXPECT_EQ(pFile->GetFileSize("Packed.txt"), DeflatableText().size());
    EXPECT_EQ(pFile->GetFileSize("Nowhere.txt"), 0u);

    // Exactly as long as the file: LoadInto adds no terminator, so 5 bytes suffice for hello.
    char small[5];
    EXPECT_TRUE(pFile->LoadInto("Texts/en.txt", small, sizeof(small), &len));
    EXPECT_EQ(std::string(small, len), "hello");
    // One byte too few fails the whole call and sets the length to 0; a cut-off text is never
    // passed off as the file.
    EXPECT_FALSE(pFile->LoadInto("Texts/en.txt", small, 4, &len));
    EXPECT_EQ(len, 0u);
    EXPECT_FALSE(pFile->LoadInto("Nowhere.txt", small, sizeof(small), &len));
    EXPECT_EQ(pFile->Handles.nCount, 0);
    EXPECT_EQ(pFile->Buffers.nCount, 0);
}

TEST_F(FileLayerTest, StatDescribesArchiveEntriesOnly)
{
    ASSERT_TRUE(tmp.Write("base/Loose.txt", "hello"));
    ASSERT_TRUE(WriteZip(tmp.File("Data.zip"), {{"Stored.txt", "hello"}, {"Deep/Packed.TXT", DeflatableText(), true}}));
    pFile = Make();
    ASSERT_NE(pFile, nullptr);

    tagXFSTAT st;
    // By default the case of the name is ignored, and szName then returns the archive's own
    // spelling.
    ASSERT_TRUE(pFile->Stat("stored.txt", &st));
    EXPECT_EQ(st.qwSize, 5u);
    EXPECT_EQ(st.qwCompSize, 5u);
    EXPECT_EQ(st.dwCrc32, 0x3610a686u); // CRC-32 of "hello"
    // In a zip, method 0 is stored and 8 is deflated. That is why the packed size equals the full
    // size here but is smaller for the second entry.
    EXPECT_EQ(st.wMethod, 0);
    EXPECT_STREQ(st.szName, "Stored.txt");
    EXPECT_GT(st.iTime, 0);

    ASSERT_TRUE(pFile->Stat("Deep\\Packed.TXT", &st, true));
    EXPECT_EQ(st.qwSize, DeflatableText().size());
    EXPECT_LT(st.qwCompSize, st.qwSize);
    EXPECT_EQ(st.wMethod, 8);

    // The last argument asks for an exact match of case. Separators are not part of that, as the
    // backslash in the matching call above shows.
    EXPECT_FALSE(pFile->Stat("deep/packed.txt", &st, true));
    EXPECT_TRUE(pFile->Stat("deep/packed.txt", &st, false));
    EXPECT_FALSE(pFile->Stat("Loose.txt", &st));
    EXPECT_FALSE(pFile->Stat("Missing.txt", &st));
    // A failed look-up clears the record, so the size from the successful call before it does not
    // linger.
    EXPECT_EQ(st.qwSize, 0u);
    EXPECT_EQ(pFile->Handles.nCount, 0);
}

TEST_F(FileLayerTest, CopyWritesTheFoundFileToAPlainPath)
{
    ASSERT_TRUE(WriteZip(tmp.File("Data.zip"), {{"Packed.txt", DeflatableText(), true}, {"Empty.txt", ""}}));
    ASSERT_TRUE(tmp.MakeDir("run/Out"));
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    EXPECT_TRUE(pFile->Copy("packed.txt", "Out/Copy.txt"));
    EXPECT_EQ(tmp.Read("run/Out/Copy.txt"), DeflatableText());
    // An empty source is copied as an empty file, although Load would return null for it.
    EXPECT_TRUE(pFile->Copy("Empty.txt", "Out/Empty.txt"));
    EXPECT_TRUE(tmp.Exists("run/Out/Empty.txt"));
    EXPECT_FALSE(pFile->Copy("Missing.txt", "Out/Missing.txt"));
    // The source is looked up before the target is made, so a miss leaves no empty file behind.
    EXPECT_FALSE(tmp.Exists("run/Out/Missing.txt"));
}

TEST_F(FileLayerTest, FontStreamsOpenOnlyForReadingAndLoadWhole)
{
    ASSERT_TRUE(tmp.Write("base/Fonts/Sans.ttf", "0123456789"));
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(OpenFontStream("Fonts/Sans.ttf", "wb"), nullptr);
    EXPECT_EQ(OpenFontStream("Fonts/Sans.ttf", nullptr), nullptr);
    tagXF* h = OpenFontStream("Fonts/Sans.ttf", "rb");
    ASSERT_NE(h, nullptr);
    // The stream is loaded whole when opened, so font reads are served from memory.
    EXPECT_NE(h->pBuffer, nullptr);
    char buf[12] = {};
    // The result counts bytes, not items as fread would: 2 items of 3 bytes give 6, and the next
    // call gets the 4 that are left of 10, a part of an item included.
    EXPECT_EQ(ReadFontStream(buf, 3, 2, h), 6u);
    EXPECT_STREQ(buf, "012345");
    EXPECT_EQ(ReadFontStream(buf, 3, 2, h), 4u);
    // The product of size and count does not fit in size_t here, and such a request must read
    // nothing.
    EXPECT_EQ(ReadFontStream(buf, SIZE_MAX, 2, h), 0u);
    EXPECT_EQ(TellFile(h), 10u);
    CloseFile(h);
    EXPECT_EQ(pFile->Handles.nCount, 0);
}

TEST_F(FileLayerTest, PathsThatDoNotFitAreNotFound)
{
    std::string longName(300, 'a');
    ASSERT_TRUE(tmp.Write("base/Short.txt", "short"));
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(pFile->Open(longName.c_str(), 0), nullptr);
    EXPECT_EQ(pFile->Create(longName.c_str(), 0), nullptr);
    EXPECT_FALSE(pFile->WriteWholeFile(longName.c_str(), "x", 1));
    EXPECT_FALSE(CreateDirectoryPath((longName + "/x").c_str()));

    // The base folder and the path fit alone but not together.
    std::string deep = "base/" + std::string(200, 'd') + "/";
    ASSERT_TRUE(tmp.Write(deep + "Short.txt", "deep"));
    pFile->SetBaseFolder(tmp.File(deep).c_str());
    // Makes the joined path 260 characters long, one more than the 259 that fit with a terminator
    // in a 260 character buffer.
    std::string rest(259 - tmp.File(deep).size() + 1, 'r');
    // The file really exists under that name, so the failed open below comes from the length and
    // not from a missing file.
    ASSERT_TRUE(tmp.Write(deep + rest, "too long"));
    EXPECT_EQ(pFile->Open(rest.c_str(), 0), nullptr);
    tagXF* h = pFile->Open("Short.txt", 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ReadAll(pFile, h), "deep");
    pFile->Close(h);
}

TEST_F(FileLayerTest, DeletingTheLayerFlushesOpenWriteHandles)
{
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    // Written after the layer was made, so it has to be opened explicitly further down.
    ASSERT_TRUE(WriteZip(tmp.File("Extra.zip"), {{"Entry.txt", "entry"}}));
    tagXF* w = pFile->Create("Out/Left.bin", 0);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(pFile->Write(w, "left open", 9), 9u);
    ASSERT_TRUE(pFile->OpenDataArchive(tmp.File("Extra.zip").c_str()));
    // One loaded and one lazy read handle are left open on purpose; the destructor has to cope
    // with them as well as with the write handle.
    ASSERT_NE(pFile->Open("Entry.txt", 1), nullptr);
    ASSERT_NE(pFile->Open("Entry.txt", 0), nullptr);
    delete pFile;
    EXPECT_EQ(pFile, nullptr);
    EXPECT_EQ(tmp.Read("run/Out/Left.bin"), "left open");
}

// Loaded handles own their bytes and outlive the archive. A handle that has not read yet still
// depends on it and reads 0 bytes once it is gone, but closes normally.
TEST_F(FileLayerTest, ReplacingTheDataArchiveKeepsLoadedEntries)
{
    ASSERT_TRUE(WriteZip(tmp.File("Data.zip"), {{"A.txt", "first"}, {"B.txt", "second"}}));
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    tagXF* loaded = pFile->Open("A.txt", 1);
    tagXF* lazy = pFile->Open("B.txt", 0);
    ASSERT_TRUE(loaded && lazy);
    EXPECT_FALSE(pFile->OpenDataArchive(""));
    EXPECT_FALSE(pFile->HasDataArchive());
    EXPECT_EQ(ReadAll(pFile, loaded), "first");
    char c;
    EXPECT_EQ(pFile->Read(lazy, &c, 1), 0u);
    EXPECT_EQ(pFile->Open("A.txt", 0), nullptr);
    EXPECT_FALSE(pFile->OpenDataArchive(tmp.File("Nothing.zip").c_str()));
    // The path of the archive itself is also matched without regard to case.
    EXPECT_TRUE(pFile->OpenDataArchive(tmp.File("data.ZIP").c_str()));
    EXPECT_TRUE(FileExists("b.txt"));
    pFile->Close(loaded);
    pFile->Close(lazy);
}

TEST_F(FileLayerTest, NewFilesAreFoundRightAfterAMissOfTheirName)
{
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    ASSERT_TRUE(tmp.MakeDir("base/Data"));
    // The miss gives the layer a chance to remember what the folder holds. The file written next
    // must be found all the same, and so must the second one.
    EXPECT_FALSE(FileExists("data/new.txt"));
    ASSERT_TRUE(tmp.Write("base/Data/NEW.txt", "new"));
    EXPECT_TRUE(FileExists("data/new.txt"));
    ASSERT_TRUE(tmp.Write("base/Data/Other.txt", "other"));
    EXPECT_TRUE(FileExists("DATA/OTHER.TXT"));
}

TEST_F(FileLayerTest, MirrorCopiesStayInsideTheMirrorFolder)
{
    ASSERT_TRUE(tmp.Write("run/Tex/Wall.dds", "dds"));
    ASSERT_TRUE(tmp.Write("run/Tex/Wall.pvr", "pvr"));
    ASSERT_TRUE(tmp.Write("run/Tex/Door.pvr", "door"));
    ASSERT_TRUE(tmp.Write("base/Up.txt", "up"));
    ASSERT_TRUE(WriteZip(tmp.File("Data.zip"), {{"Packed.txt", "packed"}}));
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    pFile->bMirror = 1;
    // Opening Wall.dds must also copy the Wall.pvr beside it, while Door.pvr has no partner and is
    // copied alone. The last path climbs out of the current folder; it opens, but it must not be
    // mirrored.
    for (const char* path : {"Tex/Wall.dds", "Tex/Door.pvr", "Packed.txt", "../base/Up.txt"}) {
        tagXF* h = pFile->Open(path, 1);
        ASSERT_NE(h, nullptr) << path;
        pFile->Close(h);
    }
    EXPECT_EQ(tmp.Read("run/Mirror/Tex/Wall.dds"), "dds");
    EXPECT_EQ(tmp.Read("run/Mirror/Tex/Wall.pvr"), "pvr");
    EXPECT_EQ(tmp.Read("run/Mirror/Tex/Door.pvr"), "door");
    EXPECT_FALSE(tmp.Exists("run/Mirror/Tex/Door.dds"));
    EXPECT_EQ(tmp.Read("run/Mirror/Packed.txt"), "packed");
    // This is where the copy of ../base/Up.txt would land if its path were simply appended to
    // Mirror/.
    EXPECT_FALSE(tmp.Exists("run/base"));
    // Making the copies must not leave mirroring switched off for later opens.
    EXPECT_EQ(pFile->bMirror, 1u);
    EXPECT_EQ(pFile->Handles.nCount, 0);
}

TEST_F(FileLayerTest, CreateDirectoryPathMakesEveryFolderBeforeTheLastSeparator)
{
    ASSERT_TRUE(tmp.Write("Plain.txt", "file"));
    ASSERT_TRUE(tmp.MakeDir("Shots"));
    struct Case {
        std::string path;
        bool bOk;
        const char* szMade; // a folder that must exist afterwards
    } cases[] = {
        {tmp.File("a/b/c/Shot.png"), true, "a/b/c"},
        {tmp.File("a/b/c/Shot.png"), true, "a/b/c"},
        {tmp.File("x\\y\\"), true, "x/y"},
        {tmp.File("shots/2024/1.png"), true, "Shots/2024"},
        {tmp.File("Plain.txt/sub/"), false, nullptr},
        {tmp.File("NoFolder"), true, nullptr},
        {"NoSeparator.png", true, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateDirectoryPath(c.path.c_str()), c.bOk) << c.path;
        if (c.szMade) {
            EXPECT_TRUE(tmp.Exists(c.szMade)) << c.path;
        }
    }
    EXPECT_FALSE(tmp.Exists("NoFolder"));
    EXPECT_FALSE(tmp.Exists("shots"));
    EXPECT_FALSE(tmp.Exists("a/b/c/Shot.png"));
}

TEST(FileLayerPaths, SeparatorsAreRewrittenInPlace)
{
    char path[] = "Data\\Res/Cfg\\x.txt";
    EXPECT_EQ(CXFile::ToForwardSlashes(path), strlen(path));
    EXPECT_STREQ(path, "Data/Res/Cfg/x.txt");
    EXPECT_EQ(CXFile::ToBackSlashes(path), strlen(path));
    EXPECT_STREQ(path, "Data\\Res\\Cfg\\x.txt");
    EXPECT_EQ(CXFile::ToForwardSlashes(nullptr), 0u);
}

// A name is 14 digits of local time, two underscores and 16 hex digits. The seed fixes the random
// part, but the time changes from run to run and is checked only by shape and year.
TEST(FileLayerPaths, UniqueNamesAreLocalTimeAndFourRandomGroups)
{
    SeedRandom(1);
    char name[XF_UNIQUE_NAME_LENGTH + 1];
    MakeUniqueName(name);
    ASSERT_TRUE(MatchesShape(name, "99999999999999__xxxxxxxxxxxxxxxx")) << name;
    EXPECT_EQ(std::string(name + 16, 8), "41c6167e"); // the first two draws after seed 1
    EXPECT_GE(std::string(name, 4), "2024");
    for (int i = 0; i < 200; ++i) {
        MakeUniqueName(name);
        // The groups start at 16, 20, 24 and 28. A draw has at most 15 bits, so the first of its
        // four hex digits is never above 7.
        for (int g = 0; g < 4; ++g)
            EXPECT_LE(name[16 + 4 * g], '7') << name;
    }
    // With room for 8 characters the name is cut to 7 plus the terminator.
    char small[8];
    MakeUniqueName(small);
    EXPECT_EQ(strlen(small), 7u);
}

TEST_F(FileLayerTest, CachedListingsFollowTheCurrentFolderAndFolderChanges)
{
    ASSERT_TRUE(tmp.Write("A/Sub/File.TXT", "in A"));
    ASSERT_TRUE(tmp.Write("B/SUB/file.txt", "in B"));
    // Folders changed long ago keep their listings cached between look-ups.
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // Done after the files are written, because adding a file to a folder updates the folder's
    // time.
    for (const char* dir : {"A", "A/Sub", "B", "B/SUB"})
        std::filesystem::last_write_time(tmp.File(dir), old);
    pFile = Make();
    ASSERT_NE(pFile, nullptr);
    // Limits the search to the current folder, so no other source can answer for it.
    pFile->dwSources = XF_SOURCE_PATH;

    // The same relative name means another file in each folder. The second pass returns to folders
    // whose listings may be cached, and a listing remembered for A must not answer for B.
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* dir : {"A", "B"}) {
            ScopedCurrentDir here(tmp.File(dir));
            tagXF* h = pFile->Open("sub/FILE.txt", 0);
            ASSERT_NE(h, nullptr) << dir << " pass " << pass;
            EXPECT_EQ(ReadAll(pFile, h), std::string("in ") + dir);
            pFile->Close(h);
        }
    }
    ScopedCurrentDir here(tmp.File("A"));
    EXPECT_FALSE(FileExists("sub/Added.txt"));
    // Adding the file changes the folder's time, so the listing behind the miss above must not be
    // used again.
    ASSERT_TRUE(tmp.Write("A/Sub/ADDED.TXT", "added"));
    EXPECT_TRUE(FileExists("sub/Added.txt"));
}
