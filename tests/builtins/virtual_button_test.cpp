/*
 * Tests the fixed table of 128 virtual buttons: its save layout, loading with a tag and count
 * check, reading buttons from the options file, edge clamping near the integer limits, the add,
 * show, hide and delete builtins, and vertex building. The fixture builds a fresh table, registers
 * only the virtual button builtins and defines four key and mouse constants the options file can
 * name. PackedBuffer stores the 16-bit and 32-bit integers VirtualButton_Save writes, so tests can
 * read fields at fixed offsets and feed the same bytes to VirtualButton_Load. Tests reach buttons
 * both through builtins called by name and directly through VirtualButton_Slot.
 */
#include "engine/builtins/virtual_button.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/ini_file.h"
#include "engine/foundation/console.h"
#include "engine/gfx/graphics.h"
#include "engine/builtins/virtual_button_builtins.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/constants.h"
#include "engine/script/runtime_error.h"
#include "tests/byte_vector_buffer.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"

namespace builtins_virtual_button_test {

namespace {

// Packed little-endian buffer with the two integer types the table block uses.
class PackedBuffer : public test_support::ByteVectorBuffer {
public:
    // The value is converted to a real, truncated to 64 bits and then narrowed to the requested
    // width. The table block uses only these two types, so any other type fails the test.
    void Write(int32_t type, const ScriptValue* value) override {
        const int64_t v = static_cast<int64_t>(ScriptValue_ToReal(value));
        if (type == kBufferS16) Put(static_cast<int16_t>(v));
        else if (type == kBufferS32) Put(static_cast<int32_t>(v));
        else ADD_FAILURE() << "unexpected type " << type;
    }
    // Returns the next integer as a real. Data that runs short reads as 0, following Get.
    void Read(int32_t type, ScriptValue* out) override {
        if (type == kBufferS16) out->setReal(Get<int16_t>());
        else if (type == kBufferS32) out->setReal(Get<int32_t>());
        else ADD_FAILURE() << "unexpected type " << type;
    }
    // The table block has no strings, so writing one fails the test.
    void WriteString(const char*) override { ADD_FAILURE(); }
    char* ReadString() override { return nullptr; }
    // Reads at an absolute offset, without moving the read position. memcpy avoids depending on
    // the alignment of the byte vector.
    int32_t S32At(size_t offset) const {
        int32_t v;
        std::memcpy(&v, &bytes[offset], 4);
        return v;
    }
    int16_t S16At(size_t offset) const {
        int16_t v;
        std::memcpy(&v, &bytes[offset], 2);
        return v;
    }
};

class VirtualButtonTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The table is built before the builtins are registered, and the registry is emptied
        // first, so only the virtual button builtins can be found by name.
        VirtualButton_InitTable();
        Function_FreeAll();
        VirtualButton_RegisterBuiltins();
        // After clearing, these four are the only constants a KEY or BUTTON value can resolve to.
        Code_Constant_Clear();
        Code_Constant_AddReal("vk_space", 32);
        Code_Constant_AddReal("vk_f1", 0x170);  // only the low byte counts
        Code_Constant_AddReal("mb_left", 1);
        Code_Constant_AddReal("mb_right", 2);
    }
    // The table is reset only after the base teardown has run.
    void TearDown() override {
        EngineTest::TearDown();
        VirtualButton_ResetTable();
    }

    // Takes any number of arguments. The result is seeded with -12345, and a non-real result
    // returns -99999 so it cannot match a real expectation.
    double Call(const char* name, std::vector<double> args) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        std::vector<ScriptValue> values;
        for (double a : args) values.push_back(ScriptValue::Real(a));
        ScriptValue result = ScriptValue::Real(-12345);
        fn(result, nullptr, nullptr, static_cast<int>(values.size()), values.data());
        return result.is(ValueKind::Real) ? result.real : -99999.0;
    }
};

// The layout is an 8-byte header (tag 852, count 128) followed by 128 records of 44 bytes each. A
// record holds two 16-bit values (flags, then the slot index) and ten 32-bit fields, so the total
// is 8 + 128 × 44 = 5640 bytes.
TEST_F(VirtualButtonTest, FreshTableSavesAs5640BytesOfIndexedFreeSlots) {
    PackedBuffer buffer;
    VirtualButton_Save(&buffer);
    ASSERT_EQ(buffer.bytes.size(), 5640u);
    EXPECT_EQ(buffer.S32At(0), 852);
    EXPECT_EQ(buffer.S32At(4), 128);
    for (size_t k = 0; k < 128; ++k) {
        // Record k starts 8 + 44k bytes in: after the two 16-bit values come the ten 32-bit
        // fields.
        const size_t base = 8 + 44 * k;
        ASSERT_EQ(buffer.S16At(base), 0) << k;
        ASSERT_EQ(buffer.S16At(base + 2), static_cast<int16_t>(k)) << k;
        for (size_t f = 0; f < 10; ++f) ASSERT_EQ(buffer.S32At(base + 4 + 4 * f), 0) << k << " field " << f;
    }
}

// virtual_key_add returns 1-based handles in slot order. Showing handle 2 sets bit 2 of its flags
// on top of the in-use bit 1.
TEST_F(VirtualButtonTest, SavedTableLoadsBackFieldForField) {
    EXPECT_EQ(Call("virtual_key_add", {10, 20, 30, 40, 65}), 1.0);
    EXPECT_EQ(Call("virtual_key_add", {-5, 7, 100, 3, 66}), 2.0);
    Call("virtual_key_show", {2});
    // These fields are set directly, since no builtin here sets them. This shows the load brings
    // back fields that are not written through the builtins.
    VirtualButton_Slot(0)->u = 9;
    VirtualButton_Slot(0)->button = 3;
    PackedBuffer buffer;
    VirtualButton_Save(&buffer);
    // The byte layout of slot 1: flags 3, index 1, x, y, right, bottom, w, h.
    EXPECT_EQ(buffer.S16At(8 + 44), 3);
    // The slot index is stored even though a record's position already implies it; here slot 1
    // stores 1.
    EXPECT_EQ(buffer.S16At(10 + 44), 1);
    // right is -5 + 100 = 95 and bottom is 7 + 3 = 10; key 66 is the ninth field.
    const int32_t expected[10] = {-5, 7, 95, 10, 100, 3, 0, 0, 66, 0};
    for (int f = 0; f < 10; ++f) EXPECT_EQ(buffer.S32At(12 + 44 + 4 * f), expected[f]) << f;

    // Snapshot all 128 slots, then clear the table and set every x to 777. The load must overwrite
    // every slot and field to match the snapshot again.
    std::vector<VirtualButton> before(VirtualButton_Slot(0), VirtualButton_Slot(0) + 128);
    VirtualButton_ClearAll();
    for (int i = 0; i < 128; ++i) VirtualButton_Slot(i)->x = 777;
    EXPECT_TRUE(VirtualButton_Load(&buffer));
    EXPECT_EQ(VirtualButton_Count(), 128);
    // Compares the whole table byte for byte with the snapshot.
    EXPECT_EQ(std::memcmp(before.data(), VirtualButton_Slot(0), sizeof(VirtualButton) * 128), 0);
    // Only slot 1 was shown before the save, and that state comes back with the load.
    EXPECT_EQ(VirtualButton_CountShown(), 1);
}

// A tag of 851 is rejected, and the count and slot 0 stay as they were. A count of 0 is accepted
// and changes only the count.
TEST_F(VirtualButtonTest, LoadRejectsAWrongTagAndAcceptsAnEmptyCount) {
    Call("virtual_key_add", {1, 2, 3, 4, 5});
    PackedBuffer wrong;
    wrong.Put<int32_t>(851);
    wrong.Put<int32_t>(128);
    EXPECT_FALSE(VirtualButton_Load(&wrong));
    EXPECT_EQ(VirtualButton_Count(), 128);
    EXPECT_EQ(VirtualButton_Slot(0)->flags, 1);

    PackedBuffer empty;
    empty.Put<int32_t>(852);
    empty.Put<int32_t>(0);
    EXPECT_TRUE(VirtualButton_Load(&empty));
    EXPECT_EQ(VirtualButton_Count(), 0);
    EXPECT_EQ(VirtualButton_Slot(0)->flags, 1);  // slots untouched
    // With the count at 0, FindFree finds nothing, even though slot 0's stored flags are
    // unchanged.
    EXPECT_EQ(VirtualButton_FindFree(), nullptr);     // no usable slot now
}

// 1000 records with flags 1 and all fields set to k are loaded, but only the first 128 reach the
// table. Slot 127 therefore holds 127 and no slot is free.
TEST_F(VirtualButtonTest, OversizedCountFillsOnlyTheStorage) {
    PackedBuffer buffer;
    buffer.Put<int32_t>(852);
    buffer.Put<int32_t>(1000);
    for (int k = 0; k < 1000; ++k) {
        buffer.Put<int16_t>(1);
        buffer.Put<int16_t>(static_cast<int16_t>(k));
        for (int f = 0; f < 10; ++f) buffer.Put<int32_t>(k);
    }
    EXPECT_TRUE(VirtualButton_Load(&buffer));
    EXPECT_EQ(VirtualButton_Slot(127)->x, 127);
    EXPECT_EQ(VirtualButton_FindFree(), nullptr);
    VirtualButton_ClearAll();  // stays inside the 128 slots
    EXPECT_NE(VirtualButton_FindFree(), nullptr);
}

// Six IO_BUTTON sections are read into slots 0 to 5. Each is marked in use whatever its KEY and
// BUTTON say. X, Y, W and H give the edges, and KEY and BUTTON are resolved from names or
// characters.
TEST_F(VirtualButtonTest, OptionsFileButtons) {
    IniFile ini;
    ini.OpenFromString(
        "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=6\n"
        "[IO_BUTTON_0]\nX=10\nY=20\nW=30\nH=40\nU=5\nV=6\nKEY=VK_SPACE\n"
        "[IO_BUTTON_1]\nKEY=MB_LEFT\nBUTTON=MB_RIGHT\n"
        "[IO_BUTTON_2]\nX=1\n"
        "[IO_BUTTON_3]\nKEY=Q\nBUTTON=LEFT\n"
        "[IO_BUTTON_4]\nKEY=vk_f1\n"
        "[IO_BUTTON_5]\nKEY=a\n");
    ini.WriteString("IO_BUTTON_2", "KEY", " Q");  // a value that begins with a blank
    VirtualButton_ClearAll();
    VirtualButton_ReadOptions(&ini);
    struct Case {
        int32_t key, button;
    } cases[] = {{32, 0}, {0, 2}, {0, 0}, {81, 0}, {0, 0}, {97, 0}};
    // "vk_f1" does not begin with VK_ (case matters for the prefix), so it
    // gives its first byte: 'v'.
    cases[4].key = 'v';
    // Slots 0 to 5 are in use, and the key and button of each match the expected case.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(VirtualButton_Slot(i)->flags, 1) << i;
        EXPECT_EQ(VirtualButton_Slot(i)->key, cases[i].key) << i;
        EXPECT_EQ(VirtualButton_Slot(i)->button, cases[i].button) << i;
    }
    // Slot 0's edges are right = 10 + 30 = 40 and bottom = 20 + 40 = 60; U and V are copied as
    // given.
    const VirtualButton& b = *VirtualButton_Slot(0);
    EXPECT_EQ(b.right, 40);
    EXPECT_EQ(b.bottom, 60);
    EXPECT_EQ(b.u, 5);
    EXPECT_EQ(b.v, 6);
    // NUM_BUTTONS=6 limits the read, so slot 6 stays free.
    EXPECT_EQ(VirtualButton_Slot(6)->flags, 0);
}

// VK_F1 matches the constant vk_f1 without regard to case, and 0x170 keeps only its low byte,
// 0x70. An unknown VK_ name gives 0.
TEST_F(VirtualButtonTest, VirtualKeyNameMatchesWithoutCaseAndKeepsTheLowByte) {
    IniFile ini;
    ini.OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=2\n[IO_BUTTON_0]\nKEY=VK_F1\n[IO_BUTTON_1]\nKEY=VK_NOPE\n");
    VirtualButton_ClearAll();
    VirtualButton_ReadOptions(&ini);
    EXPECT_EQ(VirtualButton_Slot(0)->key, 0x70);
    EXPECT_EQ(VirtualButton_Slot(1)->key, 0);
}

// 200 buttons fill all 128 slots and the rest are skipped. After FreeTable there is no storage, so
// ReadOptions does nothing and FindFree still returns null.
TEST_F(VirtualButtonTest, OptionsWithoutATableOrRoomAddNothing) {
    IniFile ini;
    ini.OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=200\n");
    VirtualButton_ClearAll();
    VirtualButton_ReadOptions(&ini);
    EXPECT_EQ(VirtualButton_FindFree(), nullptr);  // 128 taken, the rest skipped
    VirtualButton_FreeTable();
    VirtualButton_ReadOptions(&ini);  // no storage: nothing happens
    EXPECT_EQ(VirtualButton_FindFree(), nullptr);
}

// The count is quoted and set to the largest 32-bit value. Reading must stop once the table is
// full instead of making a pass per count, and slot 0 still gets its key 'A'.
TEST_F(VirtualButtonTest, HugeButtonCountFromTheOptionsFileStopsAtTheTable) {
    IniFile ini;
    ini.OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=\"2147483647\"\n[IO_BUTTON_0]\nKEY=A\n");
    VirtualButton_ClearAll();
    VirtualButton_ReadOptions(&ini);  // ends at once: no pass per count
    EXPECT_EQ(VirtualButton_FindFree(), nullptr);
    EXPECT_EQ(VirtualButton_Slot(0)->key, 'A');
}

// Edge sums saturate instead of wrapping. 1 + INT32_MAX stays at INT32_MAX, -1 + INT32_MIN stays
// at INT32_MIN, and INT32_MAX + INT32_MIN = -1 fits exactly. The options file and virtual_key_add
// must both give the same clamped edges.
TEST_F(VirtualButtonTest, EdgesNearTheIntegerLimitsClampInsteadOfWrapping) {
    const struct {
        int32_t position, size, edge;
    } cases[] = {
        {10, 30, 40},
        {1, INT32_MAX, INT32_MAX},
        {INT32_MAX, INT32_MAX, INT32_MAX},
        {-1, INT32_MIN, INT32_MIN},
        {INT32_MIN, -5, INT32_MIN},
        {INT32_MAX, INT32_MIN, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VirtualButton_EdgeSum(c.position, c.size), c.edge) << c.position << " + " << c.size;
        const std::string text = "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=1\n[IO_BUTTON_0]\nX=" + std::to_string(c.position) +
                                 "\nW=" + std::to_string(c.size) + "\nY=" + std::to_string(c.position) +
                                 "\nH=" + std::to_string(c.size) + "\n";
        IniFile ini;
        ini.OpenFromString(text.c_str());
        VirtualButton_ClearAll();
        VirtualButton_ReadOptions(&ini);
        EXPECT_EQ(VirtualButton_Slot(0)->right, c.edge) << text;
        EXPECT_EQ(VirtualButton_Slot(0)->bottom, c.edge) << text;
        VirtualButton_ClearAll();
        // Every 32-bit extreme is exactly representable as a double, so the builtin receives the
        // same values the options file gave.
        ASSERT_EQ(Call("virtual_key_add", {double(c.position), double(c.position), double(c.size), double(c.size), 65}), 1);
        EXPECT_EQ(VirtualButton_Slot(0)->right, c.edge) << "virtual_key_add";
        EXPECT_EQ(VirtualButton_Slot(0)->bottom, c.edge) << "virtual_key_add";
    }
}

// Handles 1 to 128 are given out in order, and a 129th add returns -1. Once handle 5 is deleted,
// the other add builtin reuses it.
TEST_F(VirtualButtonTest, AddFillsSlotsInOrderUntilFull) {
    for (int i = 1; i <= 128; ++i) ASSERT_EQ(Call("virtual_key_add", {0, 0, 1, 1, 65}), i);
    EXPECT_EQ(Call("virtual_key_add", {0, 0, 1, 1, 65}), -1.0);
    Call("virtual_key_delete", {5});
    EXPECT_EQ(Call("Drovan_AddVirtualKey", {0, 0, 1, 1, 65}), 5.0);
    // A shown-but-free slot counts as taken.
    VirtualButton_ClearAll();
    Call("virtual_key_show", {1});
    EXPECT_EQ(VirtualButton_Slot(0)->flags, 2);
    EXPECT_EQ(Call("virtual_key_add", {0, 0, 1, 1, 65}), 2.0);
}

// Flags go 1 after add, 3 after show and 1 again after hide. Valid handles are 1 to 128.
TEST_F(VirtualButtonTest, ShowHideDeleteAndIllegalHandles) {
    Call("virtual_key_add", {0, 0, 1, 1, 65});
    Call("virtual_key_show", {1});
    EXPECT_EQ(VirtualButton_Slot(0)->flags, 3);
    Call("Drovan_HideVirtualKey", {1});
    EXPECT_EQ(VirtualButton_Slot(0)->flags, 1);

    // Console output is sent to a capture, so each illegal handle can be checked for its error
    // text. The console and error state are restored afterwards.
    test_support::CaptureConsole capture;
    tagIConsole* saved = MainConsole;
    MainConsole = &capture;
    Error_GetEnvironment().headless = true;
    // 0 and -1 fall below the range and 129 above it.
    for (double handle : {0.0, -1.0, 129.0}) {
        capture.text.clear();
        Call("virtual_key_show", {handle});
        EXPECT_TRUE(capture.Has("Illegal virtual key handle")) << handle;
    }
    capture.text.clear();
    Call("virtual_key_delete", {});  // no argument reads none
    EXPECT_TRUE(capture.Has("Illegal virtual key handle"));
    MainConsole = saved;
    Error_ResetState();
    // None of the rejected calls changed slot 0.
    EXPECT_EQ(VirtualButton_Slot(0)->flags, 1);
}

// Only the shown button is drawn, as two triangles of 6 vertices. GUI size 640×360 maps to a
// 1280×720 window, a factor of 2, so the 64-pixel button spans 0 to 128. Each vertex has z 0.5, a
// white colour and zero UVs.
TEST_F(VirtualButtonTest, VerticesScaleFromGuiToWindowPixels) {
    Call("virtual_key_add", {0, 0, 64, 64, 65});
    Call("virtual_key_add", {100, 100, 10, 10, 65});  // in use, not shown: not drawn
    Call("virtual_key_show", {1});
    ASSERT_EQ(VirtualButton_CountShown(), 1);
    BatchVertex v[6];
    VirtualButton_BuildVertices(v, 640.0f, 360.0f, 1280, 720, 0, 0);
    const float expected[6][2] = {{0, 0}, {128, 0}, {128, 128}, {128, 128}, {0, 128}, {0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 0.5f);
        EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);
        EXPECT_EQ(v[i].u, 0.0f);
        EXPECT_EQ(v[i].v, 0.0f);
    }
    // A letterbox of 80 pixels at the left narrows the span and shifts it.
    VirtualButton_BuildVertices(v, 640.0f, 360.0f, 1280, 720, 80, 0);
    EXPECT_FLOAT_EQ(v[0].x, 80.0f);
    EXPECT_FLOAT_EQ(v[1].x, 64.0f / 640.0f * 1120.0f + 80.0f);
}

// ClearAll frees and hides every button but keeps the stored positions, so Draw has nothing to
// draw.
TEST_F(VirtualButtonTest, RoomEndClearsEveryButtonSoNothingIsDrawn) {
    Call("virtual_key_add", {0, 0, 64, 64, 65});
    Call("virtual_key_show", {1});
    VirtualButton_ClearAll();
    EXPECT_EQ(VirtualButton_CountShown(), 0);
    EXPECT_EQ(VirtualButton_Slot(0)->x, 0);
    EXPECT_EQ(VirtualButton_Slot(0)->right, 64);  // positions stay
    VirtualButton_Draw();                            // nothing shown: returns at once
}

}  // namespace

}  // namespace builtins_virtual_button_test
