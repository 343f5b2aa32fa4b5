/*
 * Tests for the vertex buffer script builtins, calling each builtin by name through the engine's
 * registry and reading the results back from the buffer table, the batch and a recording graphics
 * device. Each test starts from the same state: the console is redirected to a capture, a 64×64
 * recording device is started, and all formats, buffers, error state, batch contents and recorded
 * calls are cleared. Tests first build a format with the format builtins, then fill a buffer
 * between vertex_begin and vertex_end. They then check one of these: raw bytes, warnings and fatal
 * reports, growth, slot reuse, the batch and frozen submit paths, the unchecked writers, or
 * conversion from byte buffers.
 */
#include "engine/gfx/vertex_buffer.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "engine/data/buffer.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/gfx/vertex_format/vertex_format.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "tests/builtin_by_name.h"
#include "tests/builtin_call_support.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace gfx_vertex_buffer_test {

namespace {

using V = std::vector<ScriptValue>;
ScriptValue R(double d) { return ScriptValue::Real(d); }

class VertexBufferTest : public EngineTest {
protected:
    // Registered after the reset of every test.
    static void RegisterBuiltins() {
        // Each builtin family is probed by one of its names and initialised only when that name is
        // not yet registered.
        int32_t id = -1;
        if (!Function_Find("vertex_format_begin", &id)) InitVertexFormatFunctions();
        if (!Function_Find("vertex_begin", &id)) InitVertexBufferFunctions();
    }
    void SetUp() override {
        EngineTest::SetUp();
        RegisterBuiltins();
        // The console pointer is swapped for the capture so warnings can be compared as text;
        // TearDown puts the saved pointer back.
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start(64, 64);
        console_.text.clear();
        VertexFormat_FreeAll();
        VertexBuffer_FreeAll();
        Error_ResetState();
        // The batch is flushed before the recorder is cleared, so draws caused by that flush are
        // not left in the recording a test later inspects.
        Batch_Flush();
        Recorder().ClearCalls();
    }
    void TearDown() override {
        // Puts the checked writers back, because a test may switch to the unchecked ones and end
        // without restoring them.
        VertexBuffer_SelectWriters(true);
        EngineTest::TearDown();
        RecordingDevice_Stop();
        MainConsole = saved_;
    }

    static double Call(const char* name, V args = {}) {
        ScriptValue r = test_support::CallBuiltinBorrowed(name, std::move(args));
        // A non-real result comes back as -12345.0, which no test expects, so a builtin that
        // returned nothing fails any equality check.
        const double d = r.is(ValueKind::Real) ? r.real : -12345.0;
        ScriptValue_Clear(&r);
        return d;
    }
    // position_3d, colour, texcoord: stride 24.
    static int32_t Format3D() {
        // The elements are 12, 4 and 8 bytes, giving offsets 0, 12 and 16 within the 24-byte
        // vertex.
        Call("vertex_format_begin");
        Call("vertex_format_add_position_3d");
        Call("vertex_format_add_colour");
        Call("vertex_format_add_textcoord");
        return static_cast<int32_t>(Call("vertex_format_end"));
    }
    // position (2D) and colour: stride 12.
    static int32_t Format2D() {
        Call("vertex_format_begin");
        Call("vertex_format_add_position");
        Call("vertex_format_add_colour");
        return static_cast<int32_t>(Call("vertex_format_end"));
    }
    // Writes position then colour, which completes one vertex of the 2D format in declaration
    // order; the colour is 0x0000FF with alpha 1.
    static void Vertex2D(double b, float x, float y) {
        Call("vertex_position", {R(b), R(x), R(y)});
        Call("vertex_colour", {R(b), R(0x0000FF), R(1.0)});
    }
    // A buffer of n 2D vertices at (i, i), ended.
    static int32_t Filled2D(int32_t format, int n) {
        const double b = Call("vertex_create_buffer");
        Call("vertex_begin", {R(b), R(format)});
        for (int i = 0; i < n; ++i) Vertex2D(b, static_cast<float>(i), static_cast<float>(i));
        Call("vertex_end", {R(b)});
        return static_cast<int32_t>(b);
    }
    static std::string LastError() { return calltest::LastReport(); }
    static bool Aborted() { return Error_State().aborting; }

    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

// The vertex count rises only once all three elements of the vertex are written: it is 0 after
// colour and position and 1 after texcoord.
TEST_F(VertexBufferTest, OutOfOrderElementsWarnOnceAndLandAtTheirOffsets) {
    const int32_t format = Format3D();
    const double b = Call("vertex_create_buffer");
    Call("vertex_begin", {R(b), R(format)});
    Call("vertex_colour", {R(b), R(0x112233), R(0.5)});
    Call("vertex_position_3d", {R(b), R(1.5), R(2.5), R(3.5)});
    EXPECT_EQ(Call("vertex_get_number", {R(b)}), 0.0);
    Call("vertex_texcoord", {R(b), R(0.25), R(0.75)});
    EXPECT_EQ(Call("vertex_get_number", {R(b)}), 1.0);
    Call("vertex_end", {R(b)});
    EXPECT_FALSE(Aborted()) << LastError();

    const std::string warning =
        "warning - vertex_colour - vertex buffer is being filled out of order, should be filled in same order as "
        "format declaration\n";
    // Writing colour before position is out of declaration order, yet the console holds exactly
    // one warning line for the whole vertex.
    EXPECT_EQ(console_.text, warning);

    const VertexBuffer* vb = VertexBuffer_Get(static_cast<int32_t>(b));
    ASSERT_NE(vb, nullptr);
    // One complete 24-byte vertex moves the write offset by one stride.
    EXPECT_EQ(vb->writeOffset, 24u);
    float xyz[3], uv[2];
    uint32_t colour;
    // Each element is read back at its format offset, not in write order: position at 0, colour at
    // 12, texcoord at 16.
    std::memcpy(xyz, vb->data, 12);
    std::memcpy(&colour, vb->data + 12, 4);
    std::memcpy(uv, vb->data + 16, 8);
    EXPECT_EQ(xyz[0], 1.5f);
    EXPECT_EQ(xyz[2], 3.5f);
    EXPECT_EQ(colour, 0x7F112233u);  // alpha 0.5 x 255 truncated
    EXPECT_EQ(uv[0], 0.25f);
    EXPECT_EQ(uv[1], 0.75f);
}

TEST_F(VertexBufferTest, ColourWordsFromColourAlphaAndArgb) {
    Call("vertex_format_begin");
    Call("vertex_format_add_colour");
    const int32_t format = static_cast<int32_t>(Call("vertex_format_end"));
    const double b = Call("vertex_create_buffer");
    Call("vertex_begin", {R(b), R(format)});
    // The format holds only colour, so every colour call completes a vertex and repeating it is
    // allowed here.
    Call("vertex_colour", {R(b), R(0xFFABCDEF), R(2.0)});  // alpha clamped, top byte of the colour dropped
    Call("vertex_colour", {R(b), R(0x010203), R(-1.0)});
    Call("vertex_argb", {R(b), R(0x80112233)});              // red and blue exchanged
    Call("vertex_end", {R(b)});
    const VertexBuffer* vb = VertexBuffer_Get(static_cast<int32_t>(b));
    uint32_t words[3];
    std::memcpy(words, vb->data, sizeof words);
    // 2.0 clamps to alpha 255, giving 0xFF over the low 24 bits 0xABCDEF; -1.0 clamps to alpha 0,
    // giving 0x00010203; argb 0x80112233 keeps its alpha and becomes 0x80332211.
    EXPECT_EQ(words[0], 0xFFABCDEFu);
    EXPECT_EQ(words[1], 0x00010203u);
    EXPECT_EQ(words[2], 0x80332211u);
}

// Each case leaves the run ended by a fatal report with its message.
TEST_F(VertexBufferTest, MisuseEndsTheRunWithItsMessage) {
    struct Case {
        const char* what;
        std::function<void(int32_t format, double buffer)> act;
        const char* message;
    };
    const Case cases[] = {
        {"colour twice", [](int32_t f, double b) {
             Call("vertex_begin", {R(b), R(f)});
             Call("vertex_colour", {R(b), R(0), R(1)});
             Call("vertex_colour", {R(b), R(0), R(1)});
         },
         "VERTEX BUILDER: element already written, must write the whole vertex first"},
        {"no begin", [](int32_t, double b) { Call("vertex_position", {R(b), R(1), R(2)}); },
         "VERTEX BUILDER: Must use vertex_begin() before writing to buffer"},
        {"type not in format", [](int32_t f, double b) {
             Call("vertex_begin", {R(b), R(f)});
             Call("vertex_normal", {R(b), R(0), R(0), R(1)});
         },
         "VERTEX BUILDER: Vertex format does not contain selected type."},
        {"argument count", [](int32_t f, double b) {
             Call("vertex_begin", {R(b), R(f)});
             Call("vertex_position", {R(b), R(1)});
         },
         "VERTEX BUILDER: Illegal argument count"},
        {"unknown buffer", [](int32_t, double) { Call("vertex_position", {R(99), R(1), R(2)}); },
         "VERTEX BUILDER: Illegal vertex buffer specified."},
        {"end mid-vertex", [](int32_t f, double b) {
             Call("vertex_begin", {R(b), R(f)});
             Call("vertex_position_3d", {R(b), R(0), R(0), R(0)});
             Call("vertex_end", {R(b)});
         },
         "Must finish writing vertex before end."},
        {"begin with unknown format", [](int32_t, double b) { Call("vertex_begin", {R(b), R(0x1000077)}); },
         "Illegal vertex format specified"},
        {"submit before end", [](int32_t, double b) { Call("vertex_submit", {R(b), R(4), R(-1)}); },
         "vertex_submit: Must finish with vertex_end() before submitting."},
        {"freeze while writing", [](int32_t f, double b) {
             Call("vertex_begin", {R(b), R(f)});
             Call("vertex_freeze", {R(b)});
         },
         "vertex_freeze: must end the vertex builder first"},
        {"number of unknown buffer", [](int32_t, double) { Call("vertex_get_number", {R(-3)}); },
         "vertex_get_number: specified vertex buffer doesn't exists"},
        {"delete unknown buffer", [](int32_t, double) { Call("vertex_delete_buffer", {R(40)}); },
         "vertex_delete_buffer: Invalid vertex buffer specified"},
    };
    // Buffers, formats and the error state are reset for each case, so every case starts with one
    // fresh format and one new, unbegun buffer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VertexBuffer_FreeAll();
        VertexFormat_FreeAll();
        Error_ResetState();
        const int32_t format = Format3D();
        const double buffer = Call("vertex_create_buffer");
        c.act(format, buffer);
        EXPECT_TRUE(Aborted());
        // The report must contain both the case's message and the word FATAL, and the run must be
        // marked as aborting.
        EXPECT_NE(LastError().find(c.message), std::string::npos) << LastError();
        EXPECT_NE(LastError().find("FATAL"), std::string::npos);
    }
}

TEST_F(VertexBufferTest, SizesAndGrowthKeepTheContents) {
    // A requested size of 100 and a NaN size both give 256 bytes, while the default constructor
    // gives 32768.
    EXPECT_EQ(Call("vertex_get_buffer_size", {R(Call("vertex_create_buffer_ext", {R(100)}))}), 256.0);
    EXPECT_EQ(Call("vertex_get_buffer_size", {R(Call("vertex_create_buffer"))}), 32768.0);
    EXPECT_EQ(Call("vertex_get_buffer_size", {R(Call("vertex_create_buffer_ext", {R(std::nan(""))}))}), 256.0);
    // 256 bytes hold 21 vertices of 12 bytes; the 22nd grows the buffer to
    // 256 + 128 + 12.
    const int32_t format = Format2D();
    const double b = Call("vertex_create_buffer_ext", {R(0)});
    Call("vertex_begin", {R(b), R(format)});
    for (int i = 0; i < 22; ++i) Vertex2D(b, static_cast<float>(i), 0.0f);
    Call("vertex_end", {R(b)});
    EXPECT_EQ(Call("vertex_get_buffer_size", {R(b)}), 396.0);
    EXPECT_EQ(Call("vertex_get_number", {R(b)}), 22.0);
    const VertexBuffer* vb = VertexBuffer_Get(static_cast<int32_t>(b));
    // Every vertex's x value is read back after the growth, so bytes written before the buffer
    // grew must have been kept.
    for (int i = 0; i < 22; ++i) {
        float x;
        std::memcpy(&x, vb->data + i * 12, 4);
        ASSERT_EQ(x, static_cast<float>(i));
    }
    EXPECT_FALSE(Aborted()) << LastError();
}

TEST_F(VertexBufferTest, SlotsAreReusedAndTheTableDoubles) {
    // Ids are handed out consecutively from 0, and 33 buffers leave the table at 64 slots.
    for (int i = 0; i < 33; ++i) ASSERT_EQ(Call("vertex_create_buffer_ext", {R(0)}), i);
    EXPECT_EQ(VertexBuffer_TableSize(), 64);
    EXPECT_EQ(Call("vertex_delete_buffer", {R(5)}), -1.0);
    EXPECT_EQ(VertexBuffer_Get(5), nullptr);
    // After slot 5 is freed, the next create takes 5 instead of 33, so the lowest free slot is
    // reused.
    EXPECT_EQ(Call("vertex_create_buffer_ext", {R(0)}), 5.0);
}

TEST_F(VertexBufferTest, SmallUnfrozenBuffersGoToTheBatchInOneCopy) {
    const int32_t format = Format2D();
    const int32_t b = Filled2D(format, 6);
    Call("vertex_submit", {R(b), R(BATCH_TRIANGLE_LIST), R(-1)});
    EXPECT_FALSE(Aborted()) << LastError();
    EXPECT_EQ(Batch_Kind(), BATCH_TRIANGLE_LIST);
    ASSERT_EQ(Batch_VertexCount(), 6);
    // Six vertices of 12 bytes are 72 bytes, and they must match the buffer's own bytes exactly in
    // the batch memory.
    EXPECT_EQ(std::memcmp(Batch_Memory(), VertexBuffer_Get(b)->data, 6 * 12), 0);
    Batch_Flush();
    // The flush draws all six vertices on the recording device.
    EXPECT_EQ(Recorder().drawnVertices, 6u);
}

// Large unfrozen buffers: lists go to the batch in pieces of whole
// primitives, strips and fans (which cannot be cut) in one piece; either
// way every vertex is drawn, in order.
TEST_F(VertexBufferTest, LargeUnfrozenBuffersDrawEveryVertex) {
    const int kinds[] = {BATCH_TRIANGLE_LIST, BATCH_LINE_LIST,      BATCH_POINT_LIST,
                         BATCH_LINE_STRIP,    BATCH_TRIANGLE_STRIP, BATCH_TRIANGLE_FAN};
    // stride 24: 589824 / 24 leaves the vertex limit in charge.
    const int32_t format = Format3D();
    const double b = Call("vertex_create_buffer");
    Call("vertex_begin", {R(b), R(format)});
    for (int i = 0; i < 20000; ++i) {
        // Positions cycle through i % 64 and i % 32, so the last vertex 19999 sits at (31, 31).
        Call("vertex_position_3d", {R(b), R(i % 64), R(i % 32), R(0)});
        Call("vertex_colour", {R(b), R(0xFFFFFF), R(1)});
        Call("vertex_texcoord", {R(b), R(0), R(0)});
    }
    Call("vertex_end", {R(b)});
    // Call recording is switched on so each DrawArrays can be counted.
    Recorder().recordCalls = true;
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        // Flushing and then clearing before each submit means only this kind's draws are counted.
        Batch_Flush();
        Recorder().ClearCalls();
        Call("vertex_submit", {R(b), R(kind), R(-1)});
        Batch_Flush();
        int drawn = 0;
        for (const RecordedCall& call : Recorder().Named("DrawArrays")) {
            // Each kind must reach the device as its matching GL primitive, whether it was drawn
            // in one piece or several.
            EXPECT_EQ(call.args[0], double(kind == BATCH_TRIANGLE_STRIP ? GL_TRIANGLE_STRIP
                                           : kind == BATCH_TRIANGLE_FAN ? GL_TRIANGLE_FAN
                                           : kind == BATCH_LINE_STRIP   ? GL_LINE_STRIP
                                           : kind == BATCH_LINE_LIST    ? GL_LINES
                                           : kind == BATCH_POINT_LIST   ? GL_POINTS
                                                                        : GL_TRIANGLES));
            // The third argument of each draw is its vertex count; the counts must add up to
            // 20000, so no vertex is lost or drawn twice where the buffer is cut into pieces.
            drawn += static_cast<int>(call.args[2]);
        }
        EXPECT_EQ(drawn, 20000);
        const auto& last = Recorder().lastPositions;
        ASSERT_FALSE(last.empty());
        // The last position drawn is vertex 19999's, so the final piece still ends with the
        // buffer's last vertex.
        EXPECT_EQ(last.back(), std::make_pair(float(19999 % 64), float(19999 % 32)));
    }
    EXPECT_FALSE(Aborted()) << LastError();
}

TEST_F(VertexBufferTest, FrozenBuffersDrawFromAnArrayBuffer) {
    const int32_t format = Format2D();
    const int32_t b = Filled2D(format, 3);
    Call("vertex_freeze", {R(b)});
    const VertexBuffer* vb = VertexBuffer_Get(b);
    ASSERT_TRUE(vb->frozen);
    // Freezing drops the CPU copy and keeps only the GL array buffer.
    EXPECT_EQ(vb->data, nullptr);
    ASSERT_NE(vb->gl, nullptr);
    const unsigned name = vb->gl->glBuffer;
    ASSERT_EQ(Recorder().arrayBuffers.count(name), 1u);
    // Three vertices of 12 bytes give 36 bytes uploaded.
    EXPECT_EQ(Recorder().arrayBuffers[name].size(), 36u);
    VertexBufferView view{};
    ASSERT_TRUE(VertexBuffer_Describe(b, &view));
    EXPECT_TRUE(view.frozen);

    Recorder().ClearCalls();
    Call("vertex_submit", {R(b), R(BATCH_TRIANGLE_LIST), R(-1)});
    EXPECT_FALSE(Aborted()) << LastError();
    // A frozen buffer is drawn with one direct draw call rather than through the batch.
    EXPECT_EQ(Recorder().drawCalls, 1u);
    const std::vector<std::pair<float, float>> expected = {{0, 0}, {1, 1}, {2, 2}};
    EXPECT_EQ(Recorder().lastPositions, expected);
    EXPECT_EQ(Recorder().boundArrayBuffer, 0u);  // unbound again

    // A frozen buffer cannot be begun, written, frozen again or drawn as a fan.
    Call("vertex_submit", {R(b), R(BATCH_TRIANGLE_FAN), R(-1)});
    EXPECT_NE(LastError().find("vertex_submit: Primitive type error."), std::string::npos);
    // The error state is reset between the refused calls so that each report is read by itself.
    Error_ResetState();
    Call("vertex_freeze", {R(b)});
    EXPECT_NE(LastError().find("vertex_freeze: Illegal vertex buffer specified."), std::string::npos);
    Error_ResetState();
    Call("vertex_begin", {R(b), R(format)});
    EXPECT_NE(LastError().find("Illegal vertex buffer specified"), std::string::npos);

    // The device going releases the GPU copy.
    VertexBuffer_ReleaseGLObjects();
    // Releasing GL objects deletes the array buffer on the device.
    EXPECT_EQ(Recorder().arrayBuffers.count(name), 0u);
}

TEST_F(VertexBufferTest, UnfrozenBuffersAcceptFans) {
    const int32_t b = Filled2D(Format2D(), 4);
    // Fans are refused only for frozen buffers; an unfrozen buffer goes into the batch as a fan.
    Call("vertex_submit", {R(b), R(BATCH_TRIANGLE_FAN), R(-1)});
    EXPECT_FALSE(Aborted()) << LastError();
    EXPECT_EQ(Batch_Kind(), BATCH_TRIANGLE_FAN);
}

TEST_F(VertexBufferTest, DeletingTheFormatMakesSubmitsFail) {
    const int32_t format = Format2D();
    const int32_t b = Filled2D(format, 3);
    Call("vertex_format_delete", {R(format)});
    Call("vertex_submit", {R(b), R(BATCH_TRIANGLE_LIST), R(-1)});
    EXPECT_NE(LastError().find("vertex_submit: vertex format invalid"), std::string::npos);
    // The refused submit leaves the batch empty.
    EXPECT_EQ(Batch_VertexCount(), 0);
}

TEST_F(VertexBufferTest, FastWritersWriteInDeclarationOrderAndStayInBounds) {
    const int32_t format = Format2D();
    VertexBuffer_SelectWriters(false);
    const double b = Call("vertex_create_buffer_ext", {R(0)});
    Call("vertex_begin", {R(b), R(format)});
    for (int i = 0; i < 40; ++i) Vertex2D(b, static_cast<float>(i), 1.0f);  // grows past 256 bytes
    Call("vertex_end", {R(b)});
    EXPECT_EQ(Call("vertex_get_number", {R(b)}), 40.0);
    const VertexBuffer* vb = VertexBuffer_Get(static_cast<int32_t>(b));
    // Forty 12-byte vertices need 480 bytes, so the buffer must have grown at least that far.
    EXPECT_GE(vb->capacity, 480u);
    float x;
    std::memcpy(&x, vb->data + 39 * 12, 4);
    EXPECT_EQ(x, 39.0f);
    // No checks, but nothing written outside the table or before vertex_begin.
    Call("vertex_position", {R(1000), R(1), R(2)});
    Call("vertex_position", {R(-1), R(1), R(2)});
    const double idle = Call("vertex_create_buffer");
    Call("vertex_position", {R(idle), R(1), R(2)});
    // The write to the unbegun buffer added no vertex.
    EXPECT_EQ(Call("vertex_get_number", {R(idle)}), 0.0);
    // Submitting or freezing an unknown id must not abort either.
    Call("vertex_submit", {R(77), R(4), R(-1)});
    Call("vertex_freeze", {R(77)});
    EXPECT_FALSE(Aborted()) << LastError();
}

TEST_F(VertexBufferTest, ReleaseModeSwitchesTheWriters) {
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("vertex_position", &id));
    BuiltinEntry* entry = nullptr;
    BuiltinFunction checked = nullptr, fast = nullptr;
    int32_t argc = 0;
    // The entry's function pointer is read before and after the switch: the unchecked writers
    // replace it, and selecting checked again restores the same pointer.
    Function_GetEntry(id, &entry, &checked, &argc);
    VertexBuffer_SelectWriters(false);
    Function_GetEntry(id, &entry, &fast, &argc);
    EXPECT_NE(checked, fast);
    VertexBuffer_SelectWriters(true);
    BuiltinFunction again = nullptr;
    Function_GetEntry(id, &entry, &again, &argc);
    EXPECT_EQ(again, checked);
}

TEST_F(VertexBufferTest, ByteBuffersBecomeVertexBuffers) {
    const int32_t format = Format2D();  // stride 12
    const int32_t bytes = Buffer_New(48, BufferKind::Fixed, 1);
    Buffer_Standard* source = Buffer_Get(bytes);
    // The bytes hold 0..47, so each copied byte shows its position in the source.
    for (int i = 0; i < 48; ++i) source->data[i] = static_cast<uint8_t>(i);

    const double whole = Call("vertex_create_buffer_from_buffer", {R(bytes), R(format)});
    ASSERT_GE(whole, 0.0);
    const VertexBuffer* vb = VertexBuffer_Get(static_cast<int32_t>(whole));
    // 48 bytes are held in a 256-byte buffer; 48 / 12 gives 4 vertices, and the write offset sits
    // at the end of the copied data.
    EXPECT_EQ(vb->capacity, 256u);
    EXPECT_EQ(vb->vertexCount, 4);
    EXPECT_EQ(vb->writeOffset, 48u);
    EXPECT_EQ(std::memcmp(vb->data, source->data, 48), 0);

    const double part = Call("vertex_create_buffer_from_buffer_ext", {R(bytes), R(format), R(12), R(3)});
    ASSERT_GE(part, 0.0);
    const VertexBuffer* pv = VertexBuffer_Get(static_cast<int32_t>(part));
    EXPECT_EQ(pv->vertexCount, 3);
    // Offset 12 with 3 vertices copies source bytes 12..47, so the first byte is 12 and byte 35 is
    // 12 + 35 = 47.
    EXPECT_EQ(pv->data[0], 12);
    EXPECT_EQ(pv->data[35], 47);
    EXPECT_FALSE(Aborted()) << LastError();

    // Offsets and counts that reach outside the byte buffer are refused.
    const double refused[][2] = {{12, 4}, {-1, 1}, {0, 1e9}, {49, 0}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r[0]);
        Error_ResetState();
        EXPECT_EQ(Call("vertex_create_buffer_from_buffer_ext", {R(bytes), R(format), R(r[0]), R(r[1])}), -1.0);
        EXPECT_NE(LastError().find("vertex_create_buffer_from_buffer_ext: could not create vertex buffer"),
                  std::string::npos);
    }
    Error_ResetState();
    // An id 50 above the only byte buffer names no buffer, so the call reports the missing buffer
    // and returns -1.
    EXPECT_EQ(Call("vertex_create_buffer_from_buffer", {R(bytes + 50), R(format)}), -1.0);
    EXPECT_NE(LastError().find("vertex_create_buffer_from_buffer: specified buffer doesn't exists"),
              std::string::npos);
    Buffer_Free(bytes);
}

}  // namespace

}  // namespace gfx_vertex_buffer_test
