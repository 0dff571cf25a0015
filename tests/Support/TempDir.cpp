/*
 * Manages a scratch folder and the current directory by scope, with constructors acquiring and
 * destructors undoing. An empty m_Path or m_Old marks that there is nothing to undo. File system
 * calls take an error_code, so failures show up as empty or false results instead of filesystem
 * exceptions.
 */
#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << "keva-test-" << std::hex << rd() << rd();
        fs::path dir = base / name.str();
        // An existing folder makes create_directory return false without an error, so a name clash
        // just draws another name. After 100 failed attempts m_Path stays empty.
        if (fs::create_directory(dir, ec) && !ec) {
            m_Path = dir.string() + "/";
            return;
        }
    }
}

TempDir::~TempDir()
{
    if (m_Path.empty())
        return;
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable first.
    for (auto it = fs::recursive_directory_iterator(m_Path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_directory(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(m_Path, ec);
}

bool TempDir::Write(const std::string& rel, const std::string& bytes) const
{
    // Without a folder, File(rel) would be a bare relative name and the bytes would land in the
    // current directory.
    if (m_Path.empty())
        return false;
    fs::path target = File(rel);
    std::error_code ec;
    if (target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    // A failed open also ends up here as false, since writing to a failed stream does nothing.
    return (bool)out;
}

bool TempDir::MakeDir(const std::string& rel) const
{
    std::error_code ec;
    fs::create_directories(File(rel), ec);
    // create_directories returns false for a folder that already exists, so the result is asked
    // for separately.
    return fs::is_directory(File(rel), ec);
}

std::string TempDir::Read(const std::string& rel) const { return ReadWholeFile(File(rel)); }

bool TempDir::Exists(const std::string& rel) const
{
    std::error_code ec;
    return fs::exists(File(rel), ec);
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::string();
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

ScopedCurrentDir::ScopedCurrentDir(const std::string& path)
{
    std::error_code ec;
    // If the current directory can't be read, this stays empty and the destructor restores
    // nothing.
    m_Old = fs::current_path(ec).string();
    fs::current_path(path, ec);
}

ScopedCurrentDir::~ScopedCurrentDir()
{
    std::error_code ec;
    if (!m_Old.empty())
        fs::current_path(m_Old, ec);
}
