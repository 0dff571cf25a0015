// Blocks that libraries keep until the process ends, which the leak checker
// would blame on every test program (linked into each one):
// - the loader, Mesa and LLVM behind the GL test context (GlContext.cpp);
// - SRT and GLib, which FFmpeg's libraries pull in, allocate when loaded,
//   even in a program that only lists its tests.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:add_to_global_resize\n"
           "leak:_dl_\n"
           "leak:_dlerror_run\n"
           "leak:libEGL_mesa\n"
           "leak:libGLESv2\n"
           "leak:libGLdispatch\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libLLVM\n"
           "leak:libglapi\n"
           "leak:libsrt-gnutls.so\n"
           "leak:libglib-2.0.so\n";
}
