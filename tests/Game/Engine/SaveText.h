#pragma once
// The save file deciphered by OpenSSL's command-line program (AES-128-CBC, no
// padding; key MD5 of the pass phrase, vector MD5 of the key), so the tests
// read it without the engine's own cipher.
#include <cstdio>
#include <string>

#include "ChildProcess.h"
#include "Md5.h"

inline std::string Hex(const BYTE* p, int n)
{
    std::string s;
    char b[3];
    for (int i = 0; i < n; ++i) {
        snprintf(b, sizeof(b), "%02x", p[i]);
        s += b;
    }
    return s;
}

inline std::string DecipherFile(const std::string& path, const char* szPass)
{
    CMD5 key(szPass);
    CMD5 iv;
    iv.Update(key.GetDigest(), 16);
    iv.Final();
    ChildRun run;
    run.Args = {"openssl", "enc", "-d", "-aes-128-cbc", "-nopad", "-K", Hex(key.GetDigest(), 16),
                "-iv", Hex(iv.GetDigest(), 16), "-in", path};
    run.bStderr = false;
    std::string out = RunChild(run).Output;
    while (!out.empty() && out.back() == '\0')
        out.pop_back();
    return out;
}

constexpr const char* DEMO_PASS = "tbkn-demo-save-phrase";
