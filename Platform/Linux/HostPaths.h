#pragma once
// Folders of this host: the program's own folder and the per-user folders.
#include <cstddef>

// Folder of the running program, ending in '/' (empty when unknown).
const char* GetProgramDir();
// The per-user folders, each ending in '/'; false when there is none.
// Application data: $XDG_DATA_HOME, else ~/.local/share (must exist).
bool GetAppDataDir(char* szOut, size_t cap);
// Documents: $HOME (must exist).
bool GetDocumentsDir(char* szOut, size_t cap);
// Temporary files: $TMPDIR, else /tmp.
bool GetTempDir(char* szOut, size_t cap);
bool FolderExists(const char* szPath);
// Makes every folder of the path and checks that a file can be made in the
// last one; false when a file stands where a folder should, or permission,
// space or a read-only file system refuse it.
bool MakeWritableFolder(const char* szPath);
// Makes the folder holding the data tree "<name>/" the current folder, as a
// program started from its shortcut runs in its install folder: an installed
// share/<name> beside the program's folder, that folder or one above it, the
// current folder, and last the checkout the program was built from.
// False (and the current folder kept) when none holds it.
bool EnterDataFolder(const char* szName);
// The same search from the given folders (either may be empty).
bool EnterDataFolderFrom(const char* szProgramDir, const char* szBuiltFrom, const char* szName);
// The folders the last search tried, in order, comma-separated, when it
// found nothing; empty after a search that found the tree.
const char* GetDataSearch();
