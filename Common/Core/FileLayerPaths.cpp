// Path helpers of the file layer: separators, folder creation and the letter
// case resolution of loose files with its cache of folder listings.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "FileLayer.h"
#include "StringUtil.h"

namespace fs = std::filesystem;

namespace {
size_t ReplaceSeparators(char* szPath, char from, char to)
{
    if (!szPath)
        return 0;
    size_t n = 0;
    for (; szPath[n]; ++n)
        if (szPath[n] == from)
            szPath[n] = to;
    return n;
}
} // namespace

size_t CXFile::ToForwardSlashes(char* szPath) { return ReplaceSeparators(szPath, '\\', '/'); }
size_t CXFile::ToBackSlashes(char* szPath) { return ReplaceSeparators(szPath, '/', '\\'); }

namespace {
struct Listing {
    fs::file_time_type mtime;
    bool bRecent; // listed so soon after a change that a later one may not move mtime
    std::vector<std::string> names; // sorted, so a case-only ambiguity always resolves alike
};

// Keyed by the folder as the resolver spells it, relative ones behind the
// current folder they were listed in.
std::unordered_map<std::string, Listing>& Cache()
{
    static std::unordered_map<std::string, Listing> cache;
    return cache;
}

// Guarded so that a worker thread may resolve paths too.
std::mutex& CacheLock()
{
    static std::mutex lock;
    return lock;
}

// Folder timestamps advance in coarse steps; a listing taken within this
// span of the folder's last change is read again on its next use.
constexpr auto kRecentChange = std::chrono::seconds(2);

// The listing of the folder (relative to the current one unless it starts at
// the root); key is the folder's cache key.
const std::vector<std::string>* GetListing(const std::string& folder, const std::string& key)
{
    std::error_code ec;
    fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
    fs::file_time_type mtime = fs::last_write_time(dir, ec);
    if (ec || !fs::is_directory(dir, ec))
        return nullptr;
    auto& cache = Cache();
    auto it = cache.find(key);
    if (it != cache.end() && !it->second.bRecent && it->second.mtime == mtime)
        return &it->second.names;

    Listing listing;
    listing.mtime = mtime;
    listing.bRecent = fs::file_time_type::clock::now() - mtime < kRecentChange;
    for (fs::directory_iterator entry(dir, ec), end; !ec && entry != end; entry.increment(ec))
        listing.names.push_back(entry->path().filename().string());
    if (ec) {
        cache.erase(key);
        return nullptr;
    }
    std::sort(listing.names.begin(), listing.names.end());
    Listing& stored = cache[key];
    stored = std::move(listing);
    return &stored.names;
}

// The entry of the folder named like the component: itself when it exists as
// written, else the first whose name differs only in ASCII letter case.
const std::string* FindComponent(const std::vector<std::string>& names, const std::string& comp)
{
    if (std::binary_search(names.begin(), names.end(), comp))
        return &comp;
    for (const std::string& name : names)
        if (StrICmp(name.c_str(), comp.c_str()) == 0)
            return &name;
    return nullptr;
}

PathCase Finish(const std::string& result, char* szOut, size_t cap, PathCase found)
{
    if (result.size() >= cap) {
        if (cap)
            szOut[0] = 0;
        return PATH_TOO_LONG;
    }
    memcpy(szOut, result.c_str(), result.size() + 1);
    return found;
}
} // namespace

void FlushPathCache()
{
    std::lock_guard<std::mutex> guard(CacheLock());
    Cache().clear();
}

PathCase ResolvePathCase(const char* szPath, char* szOut, size_t cap)
{
    if (!szOut || !cap)
        return PATH_TOO_LONG;
    std::string path = szPath ? szPath : "";
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty())
        return Finish(path, szOut, cap, PATH_MISSING);

    std::error_code ec;
    if (fs::exists(path, ec))
        return Finish(path, szOut, cap, PATH_FOUND);

    std::lock_guard<std::mutex> guard(CacheLock());
    std::string result;
    std::string keyBase;
    size_t pos = 0;
    if (path[0] == '/') {
        result = "/";
        pos = 1;
    } else {
        keyBase = fs::current_path(ec).string() + "//";
    }
    while (pos < path.size()) {
        size_t slash = path.find('/', pos);
        size_t end = slash == std::string::npos ? path.size() : slash;
        std::string comp = path.substr(pos, end - pos);
        pos = end + 1;
        if (comp.empty())
            continue;
        const std::string* name = nullptr;
        if (comp == "." || comp == "..") {
            name = &comp;
        } else if (const std::vector<std::string>* names = GetListing(result, keyBase + result)) {
            name = FindComponent(*names, comp);
        }
        if (!name) {
            // The rest does not exist: keep it as written.
            result += path.substr(end - comp.size());
            return Finish(result, szOut, cap, PATH_MISSING);
        }
        result += *name;
        if (slash != std::string::npos)
            result += '/';
    }
    return Finish(result, szOut, cap, fs::exists(result, ec) ? PATH_FOUND : PATH_MISSING);
}

bool CreateDirectoryPath(const char* szPath)
{
    if (!szPath)
        return false;
    char path[XF_MAX_PATH];
    if (!StrFormat(path, sizeof(path), "%s", szPath))
        return false;
    CXFile::ToForwardSlashes(path);
    char* last = strrchr(path, '/');
    if (!last)
        return true;
    last[1] = 0;

    char folder[XF_MAX_PATH];
    if (ResolvePathCase(path, folder, sizeof(folder)) == PATH_TOO_LONG)
        return false;
    bool bMade = false;
    bool bOk = true;
    std::error_code ec;
    for (char* p = folder + 1; *p && bOk; ++p) {
        if (*p != '/')
            continue;
        *p = 0;
        if (!fs::is_directory(folder, ec)) {
            fs::create_directory(folder, ec);
            bMade = true;
            bOk = fs::is_directory(folder, ec);
        }
        *p = '/';
    }
    if (bMade)
        FlushPathCache();
    return bOk;
}
