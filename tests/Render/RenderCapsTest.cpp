/*
 * Feeds fixed driver strings to ParseRenderCaps, ParseGLVersion, GetGpuClass and FormatCapsNames
 * and compares what comes back; no fixture here sets up a GL context. The parser takes the
 * renderer, version and extension strings with four switches and fills a tagRENDERCAPS. A table of
 * CapsCase rows drives it through ExtensionTable, one listed test for each row. The plain tests
 * after the table cover the version number, the GPU class, the entry point flags, the token
 * callback and the printed flag names. They share nothing but the constants below.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "RenderCaps.h"
#include "RenderState.h"

namespace {

// The strings of Mesa 22.3 (llvmpipe) as this host's driver reports them.
const char* const kMesaRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
// Holds two number pairs, 3.2 and 22.3; the parser has to stop at the first.
const char* const kMesaVersion = "OpenGL ES 3.2 Mesa 22.3.6";
// The literals join into one string, so a break inside a name leaves no trace. The whole must stay
// shorter than MAX_EXTENSIONS_LENGTH, or the scan is skipped and the Mesa cases lose their
// extension flags.
const char* const kMesaExtensions =
    "GL_EXT_blend_minmax GL_EXT_multi_draw_arrays GL_EXT_texture_filter_anisotropic GL_EXT_texture_compre"
    "ssion_s3tc GL_EXT_texture_compression_dxt1 GL_EXT_texture_compression_rgtc GL_EXT_texture_format_BGR"
    "A8888 GL_OES_compressed_ETC1_RGB8_texture GL_OES_depth24 GL_OES_element_index_uint GL_OES_fbo_render"
    "_mipmap GL_OES_mapbuffer GL_OES_rgb8_rgba8 GL_OES_standard_derivatives GL_OES_stencil8 GL_OES_textur"
    "e_3D GL_OES_texture_float GL_OES_texture_float_linear GL_OES_texture_half_float GL_OES_texture_half_"
    "float_linear GL_OES_texture_npot GL_OES_vertex_half_float GL_EXT_draw_instanced GL_EXT_texture_sRGB_"
    "decode GL_OES_EGL_image GL_OES_depth_texture GL_OES_packed_depth_stencil GL_EXT_texture_type_2_10_10"
    "_10_REV GL_NV_conditional_render GL_OES_get_program_binary GL_APPLE_texture_max_level GL_EXT_discard"
    "_framebuffer GL_EXT_read_format_bgra GL_NV_pack_subimage GL_EXT_frag_depth GL_NV_fbo_color_attachmen"
    "ts GL_OES_EGL_image_external GL_OES_EGL_sync GL_OES_vertex_array_object GL_OES_viewport_array GL_ANG"
    "LE_pack_reverse_row_order GL_ANGLE_texture_compression_dxt3 GL_ANGLE_texture_compression_dxt5 GL_EXT"
    "_occlusion_query_boolean GL_EXT_robustness GL_EXT_texture_rg GL_EXT_unpack_subimage GL_NV_draw_buffe"
    "rs GL_NV_read_buffer GL_NV_read_depth GL_NV_read_depth_stencil GL_NV_read_stencil GL_EXT_draw_buffer"
    "s GL_EXT_map_buffer_range GL_KHR_debug GL_KHR_robustness GL_KHR_texture_compression_astc_ldr GL_NV_p"
    "ixel_buffer_object GL_OES_depth_texture_cube_map GL_OES_required_internalformat GL_OES_surfaceless_c"
    "ontext GL_EXT_color_buffer_float GL_EXT_debug_label GL_EXT_sRGB_write_control GL_EXT_separate_shader"
    "_objects GL_EXT_shader_framebuffer_fetch GL_EXT_shader_group_vote GL_EXT_shader_implicit_conversions"
    " GL_EXT_shader_integer_mix GL_EXT_tessellation_point_size GL_EXT_tessellation_shader GL_ANDROID_exte"
    "nsion_pack_es31a GL_ARM_shader_framebuffer_fetch_depth_stencil GL_EXT_base_instance GL_EXT_compresse"
    "d_ETC1_RGB8_sub_texture GL_EXT_copy_image GL_EXT_draw_buffers_indexed GL_EXT_draw_elements_base_vert"
    "ex GL_EXT_gpu_shader5 GL_EXT_polygon_offset_clamp GL_EXT_primitive_bounding_box GL_EXT_render_snorm "
    "GL_EXT_shader_io_blocks GL_EXT_texture_border_clamp GL_EXT_texture_buffer GL_EXT_texture_cube_map_ar"
    "ray GL_EXT_texture_norm16 GL_EXT_texture_view GL_KHR_blend_equation_advanced GL_KHR_blend_equation_a"
    "dvanced_coherent GL_KHR_context_flush_control GL_KHR_robust_buffer_access_behavior GL_NV_image_forma"
    "ts GL_NV_shader_noperspective_interpolation GL_OES_copy_image GL_OES_draw_buffers_indexed GL_OES_dra"
    "w_elements_base_vertex GL_OES_gpu_shader5 GL_OES_primitive_bounding_box GL_OES_sample_shading GL_OES"
    "_sample_variables GL_OES_shader_io_blocks GL_OES_shader_multisample_interpolation GL_OES_tessellatio"
    "n_point_size GL_OES_tessellation_shader GL_OES_texture_border_clamp GL_OES_texture_buffer GL_OES_tex"
    "ture_cube_map_array GL_OES_texture_stencil8 GL_OES_texture_storage_multisample_2d_array GL_OES_textu"
    "re_view GL_EXT_blend_func_extended GL_EXT_buffer_storage GL_EXT_float_blend GL_EXT_geometry_point_si"
    "ze GL_EXT_geometry_shader GL_EXT_texture_filter_minmax GL_EXT_texture_sRGB_R8 GL_EXT_texture_sRGB_RG"
    "8 GL_KHR_no_error GL_KHR_texture_compression_astc_sliced_3d GL_OES_EGL_image_external_essl3 GL_OES_g"
    "eometry_point_size GL_OES_geometry_shader GL_OES_shader_image_atomic GL_EXT_clear_texture GL_EXT_cli"
    "p_cull_distance GL_EXT_disjoint_timer_query GL_EXT_texture_compression_s3tc_srgb GL_MESA_shader_inte"
    "ger_functions GL_EXT_clip_control GL_EXT_color_buffer_half_float GL_EXT_memory_object GL_EXT_memory_"
    "object_fd GL_EXT_texture_compression_bptc GL_EXT_texture_mirror_clamp_to_edge GL_KHR_parallel_shader"
    "_compile GL_EXT_EGL_image_storage GL_EXT_shader_framebuffer_fetch_non_coherent GL_EXT_texture_shadow"
    "_lod GL_MESA_framebuffer_flip_y GL_EXT_depth_clamp GL_EXT_texture_query_lod GL_MESA_bgra "
    ;

// A 1 turns one texture family off, in the order DXT, PVR, ATC, ETC. The initialisers are
// positional, so they depend on the field order of tagCAPSSWITCHES.
const tagCAPSSWITCHES kNoSwitches = {0, 0, 0, 0};
const tagCAPSSWITCHES kNoDXT = {1, 0, 0, 0};
const tagCAPSSWITCHES kNoPVR = {0, 1, 0, 0};
const tagCAPSSWITCHES kNoATC = {0, 0, 1, 0};
const tagCAPSSWITCHES kNoETC = {0, 0, 0, 1};

// One row of input and expected output. The two GL strings are std::string and not pointers
// because some rows are built at run time by PaddedExtensions, and the row has to own that text
// until its test runs.
struct CapsCase {
    const char* szName;
    std::string version;
    std::string extensions;
    tagCAPSSWITCHES switches;
    // Compared as a whole, so a flag too many fails just as a missing one does.
    DWORD dwCaps;
    // Expected 1 in the rows that end with the full DXT set (0xF0), PVRTC or ATC; DXT1 alone and
    // ETC leave it 0.
    DWORD bFullQuality;
    // Expected 0 only where the full DXT set is found. PVRTC and ATC raise the quality but still
    // leave this at 1, as does DXT1 alone (0x30).
    DWORD bDdsOff;
};

// Names the case in test listings (instead of its bytes).
void PrintTo(const CapsCase& c, std::ostream* os)
{
    *os << c.szName;
}

class ExtensionTable : public testing::TestWithParam<CapsCase> {};

TEST_P(ExtensionTable, SetsTheFlagsOfWholeTokens)
{
    const CapsCase& c = GetParam();
    // Not initialised here, so the parser itself must write each field compared below.
    tagRENDERCAPS caps;
    ParseRenderCaps("some GPU", c.version.c_str(), c.extensions.c_str(), c.switches, caps);
    // The mask is streamed again in hex, since the macro prints both values in decimal, where
    // single bits are hard to tell.
    EXPECT_EQ(caps.dwCaps, c.dwCaps) << std::hex << caps.dwCaps;
    EXPECT_EQ(caps.bFullQuality, c.bFullQuality);
    EXPECT_EQ(caps.bDdsOff, c.bDdsOff);
}

const std::string kOld = "OpenGL ES-CM 1.1"; // below 2: no FBO and NPOT for free

// A string just below and at the scanning limit, ending in a known token.
std::string PaddedExtensions(size_t total)
{
    // The leading blank ends the run of x's, so the tail is a token of its own. It is 12
    // characters long; a smaller total would wrap the unsigned subtraction below.
    std::string tail = " GL_EXT_bgra";
    return std::string(total - tail.size(), 'x') + tail;
}

// Rows with kOld see the extension flags alone, because version 2 and up adds RCAPS_FBO and
// RCAPS_NONPOW2 (together 0x10001000) without any token. The two limit rows are a pair: with
// MAX_EXTENSIONS_LENGTH - 1 characters the final GL_EXT_bgra is found, with one more nothing is
// scanned and just the two version flags remain. With kNoDXT the Mesa row keeps its two DXT1
// flags, which do not obey the switch, but loses the rest of the DXT set and with it the quality.
INSTANTIATE_TEST_SUITE_P(
    Caps, ExtensionTable,
    testing::Values(
        CapsCase{"AngleDxt5Alone", kOld, "GL_ANGLE_texture_compression_dxt5", kNoSwitches, 0xF0, 1, 0},
        CapsCase{"AngleDxt5Disabled", kOld, "GL_ANGLE_texture_compression_dxt5", kNoDXT, 0, 0, 1},
        CapsCase{"AngleDxt3Alone", kOld, "GL_ANGLE_texture_compression_dxt3", kNoSwitches, 0xF0, 1, 0},
        CapsCase{"S3tc", kOld, "GL_EXT_texture_compression_s3tc", kNoSwitches, 0xF0, 1, 0},
        CapsCase{"Dxt1IgnoresTheSwitch", kOld, "GL_EXT_texture_compression_dxt1", kNoDXT, 0x30, 0, 1},
        CapsCase{"Dxt1Alone", kOld, "GL_EXT_texture_compression_dxt1", kNoSwitches, 0x30, 0, 1},
        CapsCase{"Pvrtc", kOld, "GL_IMG_texture_compression_pvrtc", kNoSwitches, RCAPS_PVRTC, 1, 1},
        CapsCase{"PvrtcDisabled", kOld, "GL_IMG_texture_compression_pvrtc", kNoPVR, 0, 0, 1},
        CapsCase{"Atc", kOld, "GL_AMD_compressed_ATC_texture", kNoSwitches, RCAPS_AMDTC, 1, 1},
        CapsCase{"AtcDisabled", kOld, "GL_AMD_compressed_ATC_texture", kNoATC, 0, 0, 1},
        CapsCase{"EtcGivesNoQuality", kOld, "GL_OES_compressed_ETC1_RGB8_texture", kNoSwitches, RCAPS_ETC, 0, 1},
        CapsCase{"EtcDisabled", kOld, "GL_OES_compressed_ETC1_RGB8_texture", kNoETC, 0, 0, 1},
        CapsCase{"OtherSwitchesLeaveDxt", kOld, "GL_EXT_texture_compression_s3tc", {0, 1, 1, 1}, 0xF0, 1, 0},
        CapsCase{"Bgra", kOld, "GL_EXT_bgra", kNoSwitches, RCAPS_BGRA, 0, 1},
        CapsCase{"TokenThatOnlyStartsLikeOne", kOld, "GL_EXT_bgra_extended GL_EXT_bgr", kNoSwitches, 0, 0, 1},
        CapsCase{"CaseMatters", kOld, "gl_ext_bgra GL_EXT_BGRA", kNoSwitches, 0, 0, 1},
        CapsCase{"BlanksAroundTokens", kOld, "  GL_OES_depth_texture   GL_NV_half_float ", kNoSwitches,
                 RCAPS_DEPTHTEX | RCAPS_HALFFLOAT, 0, 1},
        CapsCase{"EveryOtherGroup", kOld,
                 "GL_OES_texture_npot GL_EXT_texture_filter_anisotropic GL_ANGLE_depth_texture "
                 "GL_OES_matrix_palette GL_OES_vertex_half_float GL_OES_framebuffer_object",
                 kNoSwitches,
                 RCAPS_NONPOW2 | RCAPS_ANISOTROPY | RCAPS_DEPTHTEX | RCAPS_MATRIX_PALETTE | RCAPS_HALFFLOAT | RCAPS_FBO,
                 0, 1},
        CapsCase{"NoExtensionSetsMsaa", kOld, "GL_ANGLE_framebuffer_multisample GL_EXT_multisampled_render_to_texture",
                 kNoSwitches, 0, 0, 1},
        CapsCase{"Version2GivesFboAndNpot", "OpenGL ES 2.0 build 1.8", "", kNoSwitches, 0x10001000, 0, 1},
        CapsCase{"VersionJust2_0", "2.0", "", kNoSwitches, RCAPS_FBO | RCAPS_NONPOW2, 0, 1},
        CapsCase{"LimitSkipsTheScan", "2.0", PaddedExtensions(MAX_EXTENSIONS_LENGTH), kNoSwitches,
                 RCAPS_FBO | RCAPS_NONPOW2, 0, 1},
        CapsCase{"JustBelowTheLimit", kOld, PaddedExtensions(MAX_EXTENSIONS_LENGTH - 1), kNoSwitches, RCAPS_BGRA, 0,
                 1},
        CapsCase{"Mesa", kMesaVersion, kMesaExtensions, kNoSwitches,
                 RCAPS_DXT_ALL | RCAPS_ETC | RCAPS_BGRA | RCAPS_NONPOW2 | RCAPS_ANISOTROPY | RCAPS_DEPTHTEX |
                     RCAPS_HALFFLOAT | RCAPS_FBO,
                 1, 0},
        CapsCase{"MesaWithoutDxt", kMesaVersion, kMesaExtensions, kNoDXT,
                 RCAPS_DXT1_RGB | RCAPS_DXT1_RGBA | RCAPS_ETC | RCAPS_BGRA | RCAPS_NONPOW2 | RCAPS_ANISOTROPY |
                     RCAPS_DEPTHTEX | RCAPS_HALFFLOAT | RCAPS_FBO,
                 0, 1}),
    [](const testing::TestParamInfo<CapsCase>& info) { return std::string(info.param.szName); });

// Expected result for one version string; the numbers are checked even when bFound is false.
struct VersionCase {
    const char* szVersion;
    DWORD dwMajor, dwMinor;
    bool bFound;
};

// A token counts only with a number on both sides of the point, so "version 3" finds nothing and
// "OpenGL ES-CM 1.1" passes over the dash. For "4.6.0" the first two numbers are taken. Without a
// match, and for null, the answer is false with 1 and 1 as the version.
TEST(RenderCaps, VersionIsTheFirstTokenOfNumberPointNumber)
{
    const VersionCase cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", 3, 2, true},
        {"OpenGL ES 2.0 (ANGLE 1.0.0.2249)", 2, 0, true},
        {"2.0", 2, 0, true},
        {"OpenGL ES-CM 1.1", 1, 1, true},
        {"4.6.0 NVIDIA 535.54", 4, 6, true},
        {"OpenGL ES", 1, 1, false},
        {"", 1, 1, false},
        {nullptr, 1, 1, false},
        {"version 3", 1, 1, false},
    };
    for (const VersionCase& c : cases) {
        // 9 is in no expected result, so a failed parse that left the outputs alone would show up
        // instead of passing as 1.1.
        DWORD major = 9, minor = 9;
        EXPECT_EQ(ParseGLVersion(c.szVersion, major, minor), c.bFound) << (c.szVersion ? c.szVersion : "null");
        EXPECT_EQ(major, c.dwMajor) << (c.szVersion ? c.szVersion : "null");
        EXPECT_EQ(minor, c.dwMinor) << (c.szVersion ? c.szVersion : "null");
    }
}

// The search ignores case, as "ADRENO" shows, and the first table entry found anywhere in the
// string wins. "ANGLE (ARM Mali-G78)" holds two known names and becomes GPU_MALI although ANGLE
// comes first in the text. Reordering the table therefore changes results. Null and empty strings
// give GPU_OTHER.
TEST(RenderCaps, GpuClassFollowsTheTableOrderNotTheStringOrder)
{
    const struct {
        const char* szRenderer;
        DWORD dwClass;
    } cases[] = {
        {"NVIDIA Tegra 3", GPU_TEGRA},
        {"PowerVR SGX 540", GPU_POWERVR},
        {"PVRVFrame", GPU_POWERVR},
        {"Apple A7 GPU", GPU_POWERVR},
        {"Mali-400 MP", GPU_MALI},
        {"Adreno (TM) 320", GPU_ADRENO},
        {"ANGLE (Intel(R) HD Graphics Direct3D11 vs_5_0 ps_5_0)", GPU_ANGLE},
        {"ANGLE (ARM Mali-G78)", GPU_MALI}, // "mali" stands before "angle" in the table
        {"ADRENO", GPU_ADRENO},
        {kMesaRenderer, GPU_OTHER},
        {"", GPU_OTHER},
        {nullptr, GPU_OTHER},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetGpuClass(c.szRenderer), c.dwClass) << (c.szRenderer ? c.szRenderer : "null");
}

TEST(RenderCaps, EntryPointsAreVouchedForOnlyByTheirTokens)
{
    tagRENDERCAPS caps;
    ParseRenderCaps(kMesaRenderer, kMesaVersion, kMesaExtensions, kNoSwitches, caps);
    EXPECT_TRUE(caps.bDiscardEXT);
    EXPECT_FALSE(caps.bMultisampleANGLE);
    EXPECT_FALSE(caps.bBlitANGLE);
    EXPECT_EQ(caps.dwGpuClass, GPU_OTHER);
    EXPECT_EQ(caps.dwGLMajor, 3u);
    EXPECT_EQ(caps.dwGLMinor, 2u);

    // The same struct is parsed into again, so bDiscardEXT, true from the first call, must be
    // cleared here. The token with "_x" at its end must not set it, as names are compared whole.
    ParseRenderCaps("ANGLE", "2.0",
                    "GL_ANGLE_framebuffer_multisample GL_ANGLE_framebuffer_blit GL_EXT_discard_framebuffer_x",
                    kNoSwitches, caps);
    EXPECT_TRUE(caps.bMultisampleANGLE);
    EXPECT_TRUE(caps.bBlitANGLE);
    EXPECT_FALSE(caps.bDiscardEXT);
}

TEST(RenderCaps, TokensReachTheCallbackInOrder)
{
    std::vector<std::string> tokens;
    // Captures nothing, so it can be passed as a plain function pointer; the vector travels in
    // ctx. Each token is copied into a std::string, so the test does not depend on how long the
    // parser's text lives.
    auto collect = [](const char* t, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(t); };
    tagRENDERCAPS caps;
    // Null renderer and version are accepted. The leading and the doubled blank must not produce
    // empty tokens.
    ParseRenderCaps(nullptr, nullptr, " GL_a  GL_b GL_c", kNoSwitches, caps, collect, &tokens);
    EXPECT_EQ(tokens, (std::vector<std::string>{"GL_a", "GL_b", "GL_c"}));

    tokens.clear();
    // At the limit the callback gets nothing at all, not even the tokens that would have fitted.
    ParseRenderCaps(nullptr, nullptr, PaddedExtensions(MAX_EXTENSIONS_LENGTH).c_str(), kNoSwitches, caps, collect,
                    &tokens);
    EXPECT_TRUE(tokens.empty());
}

TEST(RenderCaps, CapsNamesInTableOrder)
{
    char names[512];
    // The flags are given out of order, but the names follow the table, each with a blank after
    // it, the last one included.
    FormatCapsNames(RCAPS_FBO | RCAPS_DXT1_RGB | RCAPS_ETC, names, sizeof names);
    EXPECT_STREQ(names, "RCAPS_DXT1_RGB RCAPS_ETC RCAPS_FBO ");
    FormatCapsNames(0, names, sizeof names);
    EXPECT_STREQ(names, "");
    // The size counts the terminating zero, so 39 characters remain: 15 for the first name with
    // its blank, 16 for the second and 8 of the third, which is cut in mid-name.
    FormatCapsNames(0xFFFFFFFF, names, 40); // bounded
    EXPECT_EQ(std::string(names), std::string("RCAPS_DXT1_RGB RCAPS_DXT1_RGBA RCAPS_DX"));
}

} // namespace
