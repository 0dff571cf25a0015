#pragma once
// Headless GL ES 2 context for rendering tests: Mesa's surfaceless EGL
// platform, a 32-bit RGBA pbuffer of a chosen size with a depth buffer, made
// current on the calling thread. Needs no display server.
#include <cstdint>
#include <string>
#include <vector>

class GlContext {
public:
    GlContext(int iWidth, int iHeight);
    ~GlContext();

    // True when the display, pbuffer and context exist and are current.
    bool Ok() const { return m_bOk; }
    // Why Ok() is false.
    const std::string& Error() const { return m_Error; }
    int Width() const { return m_iWidth; }
    int Height() const { return m_iHeight; }

    // Packed 0xAABBGGRR of one pixel; GL orientation (row 0 at the bottom).
    uint32_t ReadPixel(int x, int y) const;
    // The same with y counted from the top row.
    uint32_t ReadPixelTop(int x, int yFromTop) const { return ReadPixel(x, m_iHeight - 1 - yFromTop); }
    // A rectangle of packed pixels, rows bottom to top as glReadPixels gives them.
    std::vector<uint32_t> ReadPixels(int x, int y, int w, int h) const;

    // The address of a GL or EGL entry point (eglGetProcAddress).
    static void* GetProc(const char* szName);

    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

private:
    bool Fail(const std::string& what);

    void* m_Display = nullptr;
    void* m_Surface = nullptr;
    void* m_Context = nullptr;
    int m_iWidth;
    int m_iHeight;
    bool m_bOk = false;
    std::string m_Error;
};

// Packed 0xAABBGGRR, as the engine packs colours.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}
