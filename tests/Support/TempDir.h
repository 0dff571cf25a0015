#pragma once
// A unique temporary folder for one test, removed with everything in it when
// the fixture goes away.
#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();

    // The folder with a trailing '/', empty when it could not be made.
    const std::string& Path() const { return m_Path; }
    // Path() + relative name.
    std::string File(const std::string& rel) const { return m_Path + rel; }

    // Writes the bytes to a file under the folder, making its parent folders.
    bool Write(const std::string& rel, const std::string& bytes) const;
    // Makes a folder (and its parents) under the folder.
    bool MakeDir(const std::string& rel) const;
    // The whole file as bytes; empty when it cannot be read.
    std::string Read(const std::string& rel) const;
    bool Exists(const std::string& rel) const;

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

private:
    std::string m_Path;
};

// Makes a folder the current one for a scope and restores the old one after.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::string& path);
    ~ScopedCurrentDir();

    ScopedCurrentDir(const ScopedCurrentDir&) = delete;
    ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
    std::string m_Old;
};

// Reads a whole file given by its full path; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
