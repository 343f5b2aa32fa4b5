/*
 * Tests for the vertex format builder builtins, which are used as a sequence: begin, then adds,
 * then end. Format ids come back as 0x1000000 and upward, and each element receives an offset, a
 * bit and a GL attribute description. The tests check per-usage indices and reports for misuse,
 * which leave the format being built unchanged. They also check the 32-element limit, and that
 * deleted formats are no longer found while their ids are not handed out again.
 */
#include "engine/gfx/vertex_format/vertex_format.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "engine/gfx/graphics.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "tests/builtin_by_name.h"
#include "tests/builtin_call_support.h"
#include "tests/engine_fixture.h"

namespace gfx_vertex_format_test {

namespace {

class VertexFormatTest : public EngineTest {
protected:
    // Registered after the reset of every test.
    static void RegisterBuiltins() {
        // The format builtins are initialised only when vertex_format_begin is not yet registered.
        int32_t id = -1;
        if (!Function_Find("vertex_format_begin", &id)) InitVertexFormatFunctions();
    }
    void SetUp() override {
        EngineTest::SetUp();
        RegisterBuiltins();
    }

    static double Call(const char* name, std::vector<ScriptValue> args = {}) {
        ScriptValue r = test_support::CallBuiltinBorrowed(name, std::move(args));
        // As in the buffer tests, a non-real result is turned into -12345.0 so no expected value
        // can match it.
        const double d = r.is(ValueKind::Real) ? r.real : -12345.0;
        ScriptValue_Clear(&r);
        return d;
    }
};

TEST_F(VertexFormatTest, ElementsGetOffsetsBitsAndAStride) {
    // vertex_format_begin returns -1.
    EXPECT_EQ(Call("vertex_format_begin"), -1.0);
    Call("vertex_format_add_position_3d");
    Call("vertex_format_add_colour");
    Call("vertex_format_add_textcoord");
    const int32_t id = static_cast<int32_t>(Call("vertex_format_end"));
    EXPECT_EQ(id, 0x1000000);
    const VertexFormat* f = VertexFormat_Find(id);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->elementCount, 3);
    // Sizes of 12, 4 and 8 bytes give offsets 0, 12 and 16 and a 24-byte stride; each element
    // takes its own bit, and the mask 1 | 2 | 4 is 7.
    const int32_t offsets[3] = {0, 12, 16};
    const int32_t bits[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f->elements[i].offset, offsets[i]);
        EXPECT_EQ(f->elements[i].bit, bits[i]);
    }
    EXPECT_EQ(f->stride, 24);
    EXPECT_EQ(f->elementMask, 7);
    // The colour attribute is unsigned bytes, read as normalised values.
    EXPECT_EQ(f->attributes[1].glType, static_cast<uint32_t>(GL_UNSIGNED_BYTE));
    EXPECT_EQ(f->attributes[1].normalised, 1);

    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    // The second format takes the next id.
    EXPECT_EQ(Call("vertex_format_end"), 0x1000001);
}

TEST_F(VertexFormatTest, UsageIndicesCountPerUsageAndCustomUsagesFold) {
    Call("vertex_format_begin");
    Call("vertex_format_add_colour");
    Call("vertex_format_add_color");
    Call("vertex_format_add_custom", {ScriptValue::Real(VERTEX_FLOAT2), ScriptValue::Real(6)});
    const VertexFormat* f = VertexFormat_Find(static_cast<int32_t>(Call("vertex_format_end")));
    ASSERT_NE(f, nullptr);
    // Both colour spellings add colour elements, so their usage indices count 0 and then 1.
    EXPECT_EQ(f->attributes[0].usageIndex, 0);
    EXPECT_EQ(f->attributes[1].usageIndex, 1);
    // A custom element with usage 6 is stored with the texcoord usage.
    EXPECT_EQ(f->elements[2].usage, VERTEX_USAGE_TEXCOORD);
}

TEST_F(VertexFormatTest, MisuseIsReportedAndTouchesNothing) {
    struct Case {
        std::vector<const char*> calls;
        const char* report;
    };
    const Case cases[] = {
        {{"vertex_format_add_normal"}, "vertex_format_add_normal(): haven't started a new format."},
        {{"vertex_format_end"}, "vertex_format_end(): Can't end format, you haven't started one yet."},
        {{"vertex_format_begin", "vertex_format_begin"},
         "vertex_format_begin(): Can't start a new format, still creating another one."},
        {{"vertex_format_add_custom"}, "vertex_format_add_custom(): haven't started a new format."},
    };
    for (const Case& c : cases) {
        VertexFormat_FreeAll();
        for (const char* name : c.calls) {
            // vertex_format_add_custom needs its two arguments even when the call is expected to
            // fail for another reason.
            if (std::string(name) == "vertex_format_add_custom")
                Call(name, {ScriptValue::Real(1), ScriptValue::Real(1)});
            else
                Call(name);
        }
        // The last report must equal the message exactly, not just contain it.
        EXPECT_EQ(calltest::LastReport(), c.report);
    }
    VertexFormat_FreeAll();
    Call("vertex_format_begin");
    Call("vertex_format_add_custom", {ScriptValue::Real(7), ScriptValue::Real(1)});
    // Type 7 is refused, and so is usage 15.
    EXPECT_EQ(calltest::LastReport(), "vertex_format_add_custom(): illegal types");
    Call("vertex_format_add_custom", {ScriptValue::Real(1), ScriptValue::Real(15)});
    EXPECT_EQ(calltest::LastReport(), "vertex_format_add_custom(): illegal usage");
    // Neither refused add reached the format being built.
    EXPECT_EQ(VertexFormat_Building()->elementCount, 0);
}

TEST_F(VertexFormatTest, TheThirtyThirdElementIsTooMany) {
    Call("vertex_format_begin");
    for (int i = 0; i < 32; ++i) Call("vertex_format_add_position");
    EXPECT_EQ(VertexFormat_Building()->elementCount, 32);
    Call("vertex_format_add_position");
    EXPECT_EQ(calltest::LastReport(), "vertex_format_add_position(): Too many elements");
    // The refused 33rd add leaves the count at 32.
    EXPECT_EQ(VertexFormat_Building()->elementCount, 32);
}

TEST_F(VertexFormatTest, DeletedFormatsAreNotFoundAndIdsAreNotReused) {
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    const double first = Call("vertex_format_end");
    EXPECT_NE(VertexFormat_Find(static_cast<int32_t>(first)), nullptr);
    Call("vertex_format_delete", {ScriptValue::Real(first)});
    EXPECT_EQ(VertexFormat_Find(static_cast<int32_t>(first)), nullptr);
    // Deleting an id that no format has reports nothing.
    Call("vertex_format_delete", {ScriptValue::Real(12345)});  // unknown: nothing
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    // The new format takes first + 1, so the deleted id is not handed out again.
    EXPECT_EQ(Call("vertex_format_end"), first + 1);
    // Formats 128 apart share a bucket and are both found.
    for (int i = 0; i < 130; ++i) {
        Call("vertex_format_begin");
        Call("vertex_format_add_normal");
        Call("vertex_format_end");
    }
    // Ids 0x1000002 and 0x1000082 are 128 apart, and both must be found even though they land in
    // the same bucket.
    EXPECT_NE(VertexFormat_Find(0x1000000 + 2), nullptr);
    EXPECT_NE(VertexFormat_Find(0x1000000 + 130), nullptr);
}

}  // namespace

}  // namespace gfx_vertex_format_test
