/*
 * Exercises the shader resources: SetUp writes a SHDR chunk with the gamepack writer and loads it
 * through Shader_LoadChunk, with a recording device that fails any compile whose source holds the
 * marker "BROKEN". Loading only records the entries, and each shader compiles when it is first
 * queried, selected or looked up. The tests cover index checks that report on the console or raise
 * runtime errors into g_Errors, the uniform and sampler builtins and the upload calls they record,
 * and the texture stage builtins. A last test hand-builds a chunk to check the byte layout of an
 * extended entry.
 */
#include "engine/gfx/shader_resource.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/game_image.h"
#include "engine/gfx/gl/gl_shader.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx/gfx_chunks.h"
#include "tests/gfx_support/recording_device.h"
#include "tools/gamepack/shader_writer.h"

namespace gfx_shader_resource_test {

namespace {

using test_support::CallBuiltin;
using test_support::Str;

// Declares the two attributes named in SetUp and a five-matrix uniform array, of which it uses the
// last.
const char* const kVertex =
    "attribute vec3 in_Position;\n"
    "attribute vec4 in_Colour;\n"
    "uniform mat4 kr_Matrices[5];\n"
    "void main() { gl_Position = kr_Matrices[4] * vec4(in_Position, 1.0); }\n";
// Gives one uniform of each kind the tests upload: a vec4, a float[4], a mat4[2] and a sampler
// that the tests find at stage 0.
const char* const kFragment =
    "uniform vec4 tint;\n"
    "uniform float levels[4];\n"
    "uniform mat4 extra[2];\n"
    "uniform sampler2D kr_BaseTexture;\n"
    "void main() { gl_FragColor = tint; }\n";

// Collects the runtime error messages passed to the capture hook; SetUp clears it for each test.
std::vector<std::string> g_Errors;

ScriptValue Real(double d) {
    ScriptValue v;
    v.setReal(d);
    return v;
}

// A script array of count reals 1, 2, 3, ...
ScriptValue Array(int count) {
    // Builds the array by hand: a ref array created for v, with the flags and kind word set so
    // that v reads as an array, and element i set to i + 1.
    ScriptValue v = ScriptValue::Undefined();
    v.arr = RefArray_Create(&v);
    v.flags = 0;
    v.kindWord = static_cast<uint32_t>(ValueKind::Array);
    for (int i = 0; i < count; ++i) {
        ScriptValue element = Real(i + 1);
        RefArray_SetElement(&v, &element, i);
    }
    return v;
}

class ShaderResourceTest : public EngineTest {
protected:
    // Recording starts before the chunk loads, so compile calls are logged. The builtins are
    // registered only if "shader_set" is not found yet, so registration happens once per process.
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start();
        int32_t id = -1;
        if (!Function_Find("shader_set", &id)) InitShaderFunctions();
        g_Errors.clear();
        Error_SetCaptureHook([](const char* message) { g_Errors.emplace_back(message); });
        // Shaders 0 "sh_tint", an empty slot, 2 "sh_broken", 3 "sh_tint_copy".
        gamepack::FormWriter w;
        std::vector<gamepack::ShaderDesc> shaders = {
            gamepack::GlslShader("sh_tint", kVertex, kFragment, {"in_Position", "in_Colour"}),
            gamepack::ShaderDesc{},
            gamepack::GlslShader("sh_broken", kVertex, "BROKEN"),
            gamepack::GlslShader("sh_tint_copy", kVertex, kFragment),
        };
        // Slot 1 is written as absent so the entries after it keep indices 2 and 3.
        shaders[1].present = false;
        shaders[3].extended = true;
        shaders[3].version = 2;
        gamepack::WriteSHDR(w, shaders);
        file_ = w.Finish();
        chunks_ = FindChunks(file_);
        GameFile_SetImage(file_.data(), static_cast<uint32_t>(file_.size()));
        // The marker must be set before loading so that entry 2 fails when it compiles.
        Recorder().failCompileMarker = "BROKEN";
        ASSERT_TRUE(chunks_.Read("SHDR", Shader_LoadChunk));
        // The flush and clear leave each test with an empty call log.
        Batch_Flush();
        Recorder().ClearCalls();
    }
    // The hook is removed first so later errors are not collected. The shaders are freed only
    // after the base teardown, and the device is stopped after that.
    void TearDown() override {
        Error_SetCaptureHook(nullptr);
        EngineTest::TearDown();
        Shader_FreeAll();
        RecordingDevice_Stop();
        GameFile_SetImage(nullptr, 0);
        MainConsole = saved_;
    }

    std::vector<uint8_t> file_;
    GfxChunks chunks_;
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(ShaderResourceTest, AnEmptyEntryKeepsTheIndicesOfTheShadersAfterIt) {
    // The empty slot still counts toward the four entries, though Shader_Exists rejects it.
    ASSERT_EQ(Shader_Count(), 4);
    EXPECT_FALSE(Shader_Exists(1));
    EXPECT_EQ(Shader_FindByName("sh_tint"), 0);
    EXPECT_EQ(Shader_FindByName("sh_broken"), 2);
    EXPECT_EQ(Shader_FindByName("sh_tint_copy"), 3);
    // The name lookup is case-sensitive, so a different case finds nothing and gives -1.
    EXPECT_EQ(Shader_FindByName("sh_TINT"), -1);
    EXPECT_EQ(Shader_Get(3)->index, 3);
    EXPECT_EQ(Shader_Get(0)->attributeCount, 2);
    EXPECT_STREQ(Shader_Get(0)->attributeNames[1], "in_Colour");
    EXPECT_GE(Shader_Compile(Shader_Get(0))->program, 0);
    EXPECT_EQ(Shader_Get(0)->baseTextureStage, 0);
    EXPECT_GE(Shader_Get(0)->matrixHandle, 0);
    // The broken one keeps its compiler text and no program.
    EXPECT_EQ(Shader_Compile(Shader_Get(2))->program, -1);
    EXPECT_STREQ(Shader_Get(2)->errorText, "compile failed");
    const struct {
        int index;
        bool compiled;
    } cases[] = {{0, true}, {2, false}};
    for (const auto& c : cases) {
        // The builtin returns a Bool whose real part is nonzero when the shader compiled.
        ScriptValue r = CallBuiltin("shader_is_compiled", {Real(c.index)});
        EXPECT_TRUE(r.is(ValueKind::Bool));
        EXPECT_EQ(r.real != 0, c.compiled) << c.index;
    }
    ScriptValue name = CallBuiltin("shader_get_name", {Real(3)});
    EXPECT_STREQ(ScriptValue_Text(&name), "sh_tint_copy");
    // The name comes back as a string value, which the test frees.
    ScriptValue_Free(&name);
}

TEST_F(ShaderResourceTest, ShadersCompileAtTheirFirstUse) {
    // Loading compiled nothing: every shader with both sources waits.
    const size_t shadersAtLoad = Recorder().shaders.size();
    // Entry 1 is skipped because it has no sources to compile.
    for (int32_t i : {0, 2, 3}) {
        EXPECT_TRUE(Shader_Get(i)->compilePending) << i;
        EXPECT_EQ(Shader_Get(i)->program, -1) << i;
        EXPECT_EQ(Shader_Get(i)->errorText, nullptr) << i;
    }
    // Asking whether the broken one compiled compiles it, and only it.
    EXPECT_FALSE(CallBuiltin("shader_is_compiled", {Real(2)}).real != 0);
    EXPECT_STREQ(Shader_Get(2)->errorText, "compile failed");
    EXPECT_TRUE(Shader_Get(0)->compilePending);
    // Selecting one for drawing compiles it before the device takes it.
    CallBuiltin("shader_set", {Real(3)});
    EXPECT_FALSE(Shader_Get(3)->compilePending);
    EXPECT_GE(Shader_Get(3)->program, 0);
    EXPECT_EQ(Shader_Current(), Shader_Get(3));
    EXPECT_GT(Recorder().shaders.size(), shadersAtLoad);
    // A uniform lookup on a waiting shader compiles it too.
    EXPECT_GE(CallBuiltin("shader_get_uniform", {Real(0), Str("tint")}).real, 0);
    EXPECT_FALSE(Shader_Get(0)->compilePending);
    // Compiling again changes nothing.
    const int32_t program = Shader_Get(0)->program;
    EXPECT_EQ(Shader_Compile(Shader_Get(0))->program, program);
    // Compile passes a null shader through as null.
    EXPECT_EQ(Shader_Compile(nullptr), nullptr);
    CallBuiltin("shader_reset", {});
}

TEST_F(ShaderResourceTest, BadIndicesReportAndChangeNothing) {
    struct Case {
        const char* builtin;
        std::vector<ScriptValue> args;
        const char* message;
    };
    // Shader 0 is the requested one before the bad calls; the console text is then cleared so that
    // only their reports are counted.
    Shader_Set(0);
    console_.text.clear();
    CallBuiltin("shader_set", {Real(4)});
    CallBuiltin("shader_set", {Real(1)});  // the empty slot
    CallBuiltin("shader_is_compiled", {Real(-2)});
    // Index 4 is past the last entry, 1 is the empty slot and -2 is negative; each one prints a
    // report and leaves shader 0 requested.
    EXPECT_EQ(Shader_Requested(), Shader_Get(0));
    size_t reports = 0;
    // Each search starts one character past the last match, so every occurrence is counted once.
    for (size_t at = console_.text.find("Illegal shader handle"); at != std::string::npos;
         at = console_.text.find("Illegal shader handle", at + 1))
        ++reports;
    EXPECT_EQ(reports, 3u);
    CallBuiltin("shader_get_name", {Real(7)});
    // shader_get_name raises a runtime error instead of printing to the console.
    EXPECT_EQ(g_Errors, std::vector<std::string>{"Illegal shader index 7"});
}

TEST_F(ShaderResourceTest, SelectingTheCurrentShaderAgainDoesNothing) {
    CallBuiltin("shader_set", {Real(0)});
    ScriptValue current = CallBuiltin("shader_current", {});
    // shader_current reports the request at once, before any flush applies it.
    EXPECT_EQ(current.real, 0);  // before any flush
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 3);
    CallBuiltin("shader_set", {Real(0)});
    // Selecting the shader that is already requested leaves the three pending vertices unflushed.
    EXPECT_EQ(Batch_VertexCount(), 3) << "no flush";
    Batch_Flush();
    // After the flush, the device's current program is the GL program behind shader 0.
    EXPECT_EQ(Recorder().currentProgram, static_cast<unsigned>(GLShader_Get(Shader_Get(0)->program)->program));
    // -1 selects none; the defaults draw again from the next flush.
    CallBuiltin("shader_set", {Real(-1)});
    EXPECT_EQ(CallBuiltin("shader_current", {}).real, -1);
    EXPECT_EQ(Shader_Current(), nullptr);
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 3);
    Batch_Flush();
    EXPECT_EQ(GLShader_Current(), -1);
    // shader_reset with a shader current.
    CallBuiltin("shader_set", {Real(3)});
    CallBuiltin("shader_reset", {Real(0)});
    EXPECT_EQ(Shader_Requested(), nullptr);
}

TEST_F(ShaderResourceTest, UniformBuiltinsUploadToTheSelectedShader) {
    CallBuiltin("shader_set", {Real(0)});
    const int32_t program = Shader_Get(0)->program;
    // Each lookup returns a uniform handle, and an unknown name returns -1.
    const double tint = CallBuiltin("shader_get_uniform", {Real(0), Str("tint")}).real;
    const double levels = CallBuiltin("shader_get_uniform", {Real(0), Str("levels")}).real;
    const double extra = CallBuiltin("shader_get_uniform", {Real(0), Str("extra")}).real;
    ASSERT_GE(tint, 0);
    EXPECT_EQ(CallBuiltin("shader_get_uniform", {Real(0), Str("nothing")}).real, -1);
    EXPECT_EQ(CallBuiltin("shader_get_sampler_index", {Real(0), Str("kr_BaseTexture")}).real, 0);
    Recorder().ClearCalls();
    CallBuiltin("shader_set_uniform_f", {Real(tint), Real(0.25), Real(0.5)});
    const auto f = Recorder().Named("Uniform2fv");
    ASSERT_EQ(f.size(), 1u);
    // Two reals after the handle produce one Uniform2fv call with those two values from its third
    // argument on.
    EXPECT_EQ(std::vector<double>(f[0].args.begin() + 2, f[0].args.end()), (std::vector<double>{0.25, 0.5}));
    // A float array of 3 for float[4]: three elements.
    CallBuiltin("shader_set_uniform_f_array", {Real(levels), Array(3)});
    const auto fa = Recorder().Named("Uniform1fv");
    ASSERT_EQ(fa.size(), 1u);
    // A three-element array for float[4] uploads a count of 3, not 4.
    EXPECT_EQ(fa[0].args[1], 3);
    // Matrix arrays: 20 elements give one matrix.
    CallBuiltin("shader_set_uniform_matrix_array", {Real(extra), Array(20)});
    std::vector<RecordedCall> matrices;
    for (const RecordedCall& c : Recorder().Named("UniformMatrix4fv"))
        if (c.args[0] == GLShader_Get(program)->uniforms[static_cast<int>(extra)].location) matrices.push_back(c);
    ASSERT_EQ(matrices.size(), 1u);
    // 20 elements hold one whole 16-float matrix, so the count is 1; 15 elements, below one
    // matrix, are rejected.
    EXPECT_EQ(matrices[0].args[1], 1);
    // Argument checks.
    CallBuiltin("shader_set_uniform_f_array", {Real(levels), Real(1)});
    CallBuiltin("shader_set_uniform_i_array", {Real(levels), Array(0)});
    CallBuiltin("shader_set_uniform_matrix_array", {Real(extra), Array(15)});
    CallBuiltin("shader_set_uniform_f_array", {Real(levels), Array(5)});
    EXPECT_EQ(g_Errors, (std::vector<std::string>{"Illegal argument type", "Illegal array count", "Illegal array count",
                                                  "shader_set_uniform_f_array: Array too large for shader"}));
}

TEST_F(ShaderResourceTest, TexelSizesAndStagesTakeHandles) {
    const int32_t page = TexturePage_CreateBlank(16, 8, false, 0, 0);
    // The texel sizes of a 16 by 8 page are 1/16 and 1/8.
    EXPECT_EQ(CallBuiltin("texture_get_texel_width", {Real(page)}).real, 1.0 / 16);
    EXPECT_EQ(CallBuiltin("texture_get_texel_height", {Real(page)}).real, 1.0 / 8);
    // Handle -1 and a pointer that names no page both give a texel width of 1.0.
    EXPECT_EQ(CallBuiltin("texture_get_texel_width", {Real(-1)}).real, 1.0);
    ScriptValue wild;
    wild.setPointer(reinterpret_cast<void*>(static_cast<uintptr_t>(0xDEADBEEF0ull)));
    EXPECT_EQ(CallBuiltin("texture_get_texel_width", {wild}).real, 1.0);
    CallBuiltin("texture_set_stage", {Real(2), Real(page)});
    EXPECT_EQ(GLTexture_BoundAt(2), TexturePage_GetTexture(page));
    CallBuiltin("texture_set_stage", {Real(2), wild});
    // A handle that names no page binds the default texture at the stage.
    EXPECT_EQ(GLTexture_BoundAt(2), GLTexture_Default());
    EXPECT_TRUE(CallBuiltin("shaders_are_supported", {}).real != 0);
}

// A hand-written chunk checked against the entry layout: an extended entry
// of version 2 with one attribute, whose blocks come after the attribute
// names.
TEST(ShaderChunkLayout, ExtendedEntriesReadTheirWordsInPlace) {
    std::vector<uint8_t> b;
    // Appends a 32-bit word in little-endian order, the byte order the loader reads.
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // 0: count 1, entry at 8.
    u32(1);
    u32(8);
    // 8: name at 112, type 3 with bit 31, eight sources (only the GLSL pair,
    // both "x" at 120), one attribute at 124.
    u32(112);
    // The loader strips bit 31, so the entry's type reads back as 3.
    u32(0x80000003u);
    // Eight source offsets, where 0 leaves a source null; slots 2 and 3 both point at "x".
    for (uint32_t source : {0u, 0u, 120u, 120u, 0u, 0u, 0u, 0u}) u32(source);
    // The attribute count is followed in place by one name offset per attribute, so with one
    // attribute the version word falls at offset 56.
    u32(1);
    u32(124);
    // Version 2, four {offset, size} blocks, two further block offsets.
    u32(2);
    // Blocks 0 and 3 point at 100 and 104 with sizes 4 and 8; the loader does not read their
    // contents, and the test checks only the pointers and sizes.
    for (uint32_t word : {100u, 4u, 0u, 0u, 0u, 0u, 104u, 8u}) u32(word);
    for (uint32_t word : {108u, 0u, 0u, 0u}) u32(word);
    while (b.size() < 112) b.push_back(0xEE);
    // "sh_a" is padded to 8 bytes (112 to 119), "x" to 4 (120 to 123), and "in_Position" starts at
    // 124; the 23-byte length leaves out its terminator, which the next line appends.
    for (char c : std::string("sh_a\0\0\0\0x\0\0\0in_Position", 23)) b.push_back(static_cast<uint8_t>(c));
    b.push_back(0);
    test_support::CaptureConsole quiet;
    tagIConsole* saved = MainConsole;
    MainConsole = &quiet;
    // The offsets must come back as pointers into these same bytes, as the checks on blocks and
    // extraBlocks below show.
    GameFile_SetImage(b.data(), static_cast<uint32_t>(b.size()));
    ASSERT_TRUE(Shader_LoadChunk(b.data(), static_cast<uint32_t>(b.size()), b.data()));
    const Shader* s = Shader_Get(0);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "sh_a");
    EXPECT_EQ(s->type, 3);
    EXPECT_EQ(s->sources[0], nullptr);
    EXPECT_STREQ(s->sources[2], "x");
    ASSERT_EQ(s->attributeCount, 1);
    EXPECT_STREQ(s->attributeNames[0], "in_Position");
    EXPECT_EQ(s->blocks[0].data, b.data() + 100);
    EXPECT_EQ(s->blocks[0].size, 4u);
    EXPECT_EQ(s->blocks[3].data, b.data() + 104);
    EXPECT_EQ(s->extraBlocks[0], b.data() + 108);
    EXPECT_EQ(s->extraBlocks[1], nullptr);
    // Without a device nothing compiles: the entry is kept as invalid.
    EXPECT_STREQ(s->errorText, "Invalid shader");
    EXPECT_TRUE(quiet.Has("Invalid shader (is it marked as incompatible type for this target?) \"sh_a\":\n"));
    // A count larger than the chunk holds, and an entry outside the file.
    EXPECT_FALSE(Shader_LoadChunk(b.data(), 6, b.data()));
    // The entry offset becomes 0xF0, that is 240, beyond the 136-byte chunk.
    b[4] = 0xF0;
    EXPECT_FALSE(Shader_LoadChunk(b.data(), static_cast<uint32_t>(b.size()), b.data()));
    // A plain test has no fixture teardown, so it frees the shaders and restores the image and
    // console itself.
    Shader_FreeAll();
    GameFile_SetImage(nullptr, 0);
    MainConsole = saved;
}

}  // namespace

}  // namespace gfx_shader_resource_test
