/*
 * Tests the secure map save and load path. A map is written to a save file or buffer as an
 * 80-character lowercase hex header tied to a machine id, then the map text and a seal; loading
 * answers a new map handle or -1. The fixture replaces the machine-id source with TestMachineId,
 * which reads g_MachineId, so a test can act as another machine by changing that string; TearDown
 * puts the platform source back. The tests cover header stability per machine, refusal of foreign,
 * altered or cut files, the raw Encode/Decode services and the result codes of the buffer forms.
 */
#include "engine/data/ds_map_secure.h"

#include "engine/data/buffer.h"

#include "engine/foundation/memory_manager.h"
#include "engine/platform/os_platform.h"
#include "tests/data/file_test_support.h"

namespace data_ds_map_secure_test {

namespace {

// Machine id the secure map code sees during a test; SetUp resets it to "machine-a" so a change in
// one test does not carry into the next.
std::string g_MachineId = "machine-a";

// Answers String_Duplicate of g_MachineId as it is at call time, so reassigning the string changes
// the very next header.
void TestMachineId(char** out) { *out = String_Duplicate(g_MachineId.c_str()); }

class SecureMap : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        g_MachineId = "machine-a";
        // Installed after the base SetUp and the id reset, so every header made in the test comes
        // from g_MachineId.
        DsMapSecure_SetMachineIdSource(TestMachineId);
    }
    void TearDown() override {
        // Restored before the base TearDown, so later secure saves outside this fixture no longer
        // depend on this file's global.
        DsMapSecure_SetMachineIdSource(Platform_GetMachineId);
        FileTest::TearDown();
    }
    // Two-entry map, a string "name" and a real "score", so a loaded map can be checked key by
    // key.
    static int32_t NewMap() {
        int32_t m = static_cast<int32_t>(Num("ds_map_create", {}));
        Call("ds_map_add", {R(m), S("name"), S("ann")});
        Call("ds_map_add", {R(m), S("score"), R(12.5)});
        return m;
    }
    static int32_t Load(const char* name) { return static_cast<int32_t>(Num("ds_map_secure_load", {S(name)})); }
};

TEST_F(SecureMap, SavesAndLoadsOnTheSameMachine) {
    int32_t m = NewMap();
    int32_t l = static_cast<int32_t>(Num("ds_list_create", {}));
    Call("ds_list_add", {R(l), S("x")});
    Call("ds_map_add_list", {R(m), S("items"), R(l)});
    EXPECT_EQ(Num("ds_map_secure_save", {R(m), S("slot.dat")}), 0.0);

    std::string text = ReadFile(SavePath("slot.dat")).value_or("");
    // The header alone is 80 characters, so anything past it is the map text and its seal.
    ASSERT_GT(text.size(), 80u);
    char* header = DsMapSecure_MakeHeader();
    EXPECT_EQ(text.substr(0, 80), header);
    EXPECT_EQ(text.substr(0, 80).find_first_not_of("0123456789abcdef"), std::string::npos);
    // MakeHeader's string is released through MemoryManager::Free, as the tests do after each
    // call.
    MemoryManager::Free(header);

    int32_t back = Load("slot.dat");
    ASSERT_GE(back, 0);
    EXPECT_NE(back, m);
    EXPECT_EQ(Text("ds_map_find_value", {R(back), S("name")}), "ann");
    EXPECT_EQ(Num("ds_map_find_value", {R(back), S("score")}), 12.5);
    // The saved map is untouched; nested lists come back as marked lists.
    EXPECT_EQ(Num("ds_map_size", {R(m)}), 3.0);
    // Equal JSON output compares the whole structure, nested "items" list included, in one check.
    EXPECT_EQ(Text("json_encode", {R(back)}), Text("json_encode", {R(m)}));
}

TEST_F(SecureMap, HeaderIsFixedPerMachineAndDiffersBetweenMachines) {
    // Ids include one- and two-character strings and raw high bytes; each must give its own
    // header.
    const char* ids[] = {"machine-a", "machine-b", "x", "ab", "\xff\xfe\x80", "NOT YET SUPPORTED"};
    std::vector<std::string> headers;
    for (const char* id : ids) {
        g_MachineId = id;
        char* a = DsMapSecure_MakeHeader();
        char* b = DsMapSecure_MakeHeader();
        // Two calls with one id must agree, so nothing random or time-based goes into the header.
        EXPECT_STREQ(a, b) << id;
        EXPECT_EQ(std::strlen(a), 80u);
        EXPECT_TRUE(DsMapSecure_CheckHeader(a));
        headers.push_back(a);
        MemoryManager::Free(a);
        MemoryManager::Free(b);
    }
    for (size_t i = 0; i < headers.size(); ++i)
        for (size_t j = i + 1; j < headers.size(); ++j) EXPECT_NE(headers[i], headers[j]) << ids[i] << " " << ids[j];
    // An empty id counts as the unknown machine.
    g_MachineId = "";
    char* empty = DsMapSecure_MakeHeader();
    // headers.back() came from "NOT YET SUPPORTED", so the empty id and that text give one header.
    EXPECT_EQ(std::string(empty), headers.back());
    MemoryManager::Free(empty);
    EXPECT_FALSE(DsMapSecure_CheckHeader("short"));
    EXPECT_FALSE(DsMapSecure_CheckHeader(nullptr));
}

TEST_F(SecureMap, AnotherMachineOrAnyChangeIsRefused) {
    int32_t m = NewMap();
    Call("ds_map_secure_save", {R(m), S("slot.dat")});
    std::string text = ReadFile(SavePath("slot.dat")).value();

    g_MachineId = "machine-b";
    // Restoring the id makes the same file load again, so the refusal came from the machine check
    // alone.
    EXPECT_EQ(Load("slot.dat"), -1);
    g_MachineId = "machine-a";
    EXPECT_GE(Load("slot.dat"), 0);

    // One byte changed anywhere: in the header, the text or the seal.
    for (size_t at : {size_t{5}, size_t{85}, text.size() / 2, text.size() - 3}) {
        std::string bad = text;
        // Flips between 'A' and 'B' so the byte always differs from what was saved.
        bad[at] = bad[at] == 'A' ? 'B' : 'A';
        WriteFile(SavePath("bad.dat"), bad);
        EXPECT_EQ(Load("bad.dat"), -1) << at;
    }
    // Cut short, or without its seal.
    for (size_t keep : {size_t{0}, size_t{79}, size_t{120}, text.size() - 41, text.size() - 1}) {
        WriteFile(SavePath("cut.dat"), text.substr(0, keep));
        EXPECT_EQ(Load("cut.dat"), -1) << keep;
    }
    EXPECT_EQ(Load("missing.dat"), -1);
    // Every refused or missing file answers -1 without recording a script error.
    EXPECT_EQ(LastError(), "");
}

TEST_F(SecureMap, TextServicesAndBadMapHandle) {
    // A handle that names no map saves an empty object.
    std::string empty = DsMapSecure_Encode(42);
    int32_t back = DsMapSecure_Decode(empty.data(), static_cast<int64_t>(empty.size()));
    ASSERT_GE(back, 0);
    EXPECT_EQ(Num("ds_map_size", {R(back)}), 0.0);
    EXPECT_EQ(DsMapSecure_Decode(nullptr, 0), -1);
    EXPECT_EQ(LastError(), "");
}

TEST_F(SecureMap, BufferFormsRefuseAHandleThatNamesNoBuffer) {
    int32_t m = NewMap();
    // Saving to an unknown buffer raises a fatal error naming the index; loading from one answers
    // -1 with none.
    EXPECT_EQ(Num("ds_map_secure_save_buffer", {R(m), R(9999)}), -1.0);
    ASSERT_FALSE(s_fatal.empty());
    EXPECT_NE(s_fatal.back().find("Illegal Buffer Index 9999"), std::string::npos) << s_fatal.back();
    s_fatal.clear();
    EXPECT_EQ(Num("ds_map_secure_load_buffer", {R(9999)}), -1.0);
    EXPECT_TRUE(s_fatal.empty());
}

TEST_F(SecureMap, BufferFormsRoundTripAndAFullFixedBufferAnswersMinusTwo) {
    int32_t m = NewMap();
    const int32_t grow = Buffer_New(16, BufferKind::Grow, 1);
    ASSERT_GE(grow, 0);
    EXPECT_EQ(Num("ds_map_secure_save_buffer", {R(m), R(grow)}), 0.0);
    // Shrinks the buffer to what was written and rewinds it, so the load reads exactly the saved
    // text from its start.
    Buffer_Get(grow)->Resize(Buffer_Get(grow)->usedSize);
    Buffer_Get(grow)->Seek(BufferSeek::Start, 0);
    const int32_t back = static_cast<int32_t>(Num("ds_map_secure_load_buffer", {R(grow)}));
    ASSERT_GE(back, 0);
    EXPECT_EQ(Text("ds_map_find_value", {R(back), S("name")}), "ann");
    // The text does not fit a 16-byte fixed buffer.
    const int32_t fixed = Buffer_New(16, BufferKind::Fixed, 1);
    ASSERT_GE(fixed, 0);
    // -2 marks a buffer too small for the text, apart from -1 for a bad handle.
    EXPECT_EQ(Num("ds_map_secure_save_buffer", {R(m), R(fixed)}), -2.0);
    Buffer_Free(grow);
    Buffer_Free(fixed);
}

}  // namespace

}  // namespace data_ds_map_secure_test
