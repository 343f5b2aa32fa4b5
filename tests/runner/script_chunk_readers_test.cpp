// The "SCPT" and "TMLN" chunk readers, from files made by the writer
// library and from hand-laid bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/runner/game_file.h"
#include "engine/script/code.h"
#include "engine/script/current_event.h"
#include "engine/script/script.h"
#include "engine/instance/timeline.h"
#include "tests/compiled_code_source.h"
#include "tools/gamepack/chunk_writers.h"
#include "tools/gamepack/form_writer.h"
#include "tests/engine_fixture.h"

namespace runner_script_chunk_readers_test {

namespace {

// Each moment function appends its label and the event number current while it runs. SetUp and
// each loop pass clear the list.
std::vector<std::string> g_Runs;

// Multiplies the real values of all arguments. For 2, 3 and 4 it gives 24. With no arguments it
// gives 1.
ScriptValue* Multiply(DVObjectBase*, DVObjectBase*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    double product = 1;
    for (int32_t i = 0; i < argc; ++i) product *= args[i]->real;
    result->setReal(product);
    return result;
}
ScriptValue* Negate(DVObjectBase*, DVObjectBase*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    result->setReal(argc > 0 ? -args[0]->real : 0);
    return result;
}
// The test expects eventNumber to hold the moment's time, so a correct run records "zero@0",
// "ten@10" and "other@5".
void MomentZero(DVObjectBase*, DVObjectBase*) { g_Runs.push_back("zero@" + std::to_string(CurrentEvent.eventNumber)); }
void MomentTen(DVObjectBase*, DVObjectBase*) { g_Runs.push_back("ten@" + std::to_string(CurrentEvent.eventNumber)); }
void MomentOther(DVObjectBase*, DVObjectBase*) { g_Runs.push_back("other@" + std::to_string(CurrentEvent.eventNumber)); }

// The position in this array is the code index the chunks name. Script records use indices 0 and
// 1. Timeline events use 2, 3 and 4: tl_walk's moments 0 and 10, and tl_other's moment 5.
const CompiledFunction kFunctions[] = {
    CompiledFunction_Script("krl_Script_scr_multiply", Multiply),
    CompiledFunction_Script("krl_Script_scr_negate", Negate),
    CompiledFunction_Code("krl_Timeline_tl_walk_0", MomentZero),
    CompiledFunction_Code("krl_Timeline_tl_walk_10", MomentTen),
    CompiledFunction_Code("krl_Timeline_tl_other_5", MomentOther),
};

class ChunkReaders : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        UseCompiledFunctions(kFunctions);
        g_Runs.clear();
    }
    // The image pointer is cleared because file_, which it points into, dies with the fixture.
    void TearDown() override {
        EngineTest::TearDown();
        GameFile_SetImage(nullptr, 0);
        Code_SetSource(CodeSource{});
    }
    // Makes the file the game image and returns its chunk with that id.
    const uint8_t* UseFile(std::vector<uint8_t> file, const char* id, uint32_t* length) {
        // GameFile_SetImage keeps only a pointer, so file_ holds the bytes for the test's length.
        file_ = std::move(file);
        GameFile_SetImage(file_.data(), static_cast<uint32_t>(file_.size()));
        // Chunk search starts past the 8-byte form header. Each chunk is a 4-byte id, a 4-byte
        // length and then its data. The loop returns the data start and steps 8 + len to the next
        // id. The bound stops before a header that would run past the end.
        for (size_t at = 8; at + 8 <= file_.size();) {
            uint32_t len = GameFile_U32(&file_[at + 4]);
            if (std::memcmp(&file_[at], id, 4) == 0) {
                *length = len;
                return &file_[at + 8];
            }
            at += 8 + len;
        }
        ADD_FAILURE() << "no chunk " << id;
        return nullptr;
    }
    std::vector<uint8_t> file_;
};

std::vector<uint8_t> ScriptFile() {
    gamepack::FormWriter w;
    // Four slots, with slots 1 and 3 empty. Their code indices point at Multiply and Negate.
    gamepack::WriteSCPT(w, {{true, "scr_multiply", 0}, {false, "", 0}, {true, "scr_negate", 1}, {false, "", 0}});
    return w.Finish();
}

TEST_F(ChunkReaders, ScriptsRunByIndexWithArguments) {
    uint32_t length = 0;
    const uint8_t* chunk = UseFile(ScriptFile(), "SCPT", &length);
    ASSERT_TRUE(SCPT_Load(chunk, length, file_.data()));
    ASSERT_TRUE(Script_Prepare());

    // The count includes the empty slots, and lookups are by slot index. This is why scr_negate is
    // index 2.
    ASSERT_EQ(Script_Count(), 4);
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_FALSE(Script_Exists(3));
    ASSERT_EQ(Script_Find("scr_negate"), 2);
    // The script's name is expected to point into the loaded image, not to a copy.
    EXPECT_TRUE(GameFile_Contains(Script_Get(2)->GetName()));

    ScriptValue args[3];
    args[0].setReal(2);
    args[1].setReal(3);
    args[2].setReal(4);
    ScriptArguments list{3, args};
    ScriptValue result;
    result.setUndefined();
    // Script 0 multiplies its three arguments: 2 * 3 * 4 = 24.
    ASSERT_TRUE(Script_Execute(0, nullptr, nullptr, 3, &result, &list));
    EXPECT_EQ(result.real, 24);
    // After the call the first argument is left undefined, so it is set again before the next
    // call.
    EXPECT_TRUE(args[0].is(ValueKind::Undefined));

    args[0].setReal(8);
    ASSERT_TRUE(Script_Execute(2, nullptr, nullptr, 1, &result, &list));
    EXPECT_EQ(result.real, -8);
    // Running an empty slot fails and leaves the result untouched, so it is still -8.
    EXPECT_FALSE(Script_Execute(1, nullptr, nullptr, 1, &result, &list));
    EXPECT_EQ(result.real, -8);
}

TEST_F(ChunkReaders, MalformedScriptChunksAreRefused) {
    uint32_t length = 0;
    const uint8_t* chunk = UseFile(ScriptFile(), "SCPT", &length);
    // Patches go into a copy of the chunk, so the image itself stays intact for the later cases.
    std::vector<uint8_t> copy(chunk, chunk + length);
    auto put = [&copy](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) copy[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // Word 0 of the chunk is the record count, and word 4 is the first record's offset in the
    // image.
    const uint32_t recordOffset = GameFile_U32(chunk + 4);
    struct {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"count beyond the chunk", 0, 1000},
        {"record outside the image", 4, 0xFFFFFFF0},
        {"record at the image's end", 4, static_cast<uint32_t>(file_.size() - 4)},
    };
    for (const auto& c : cases) {
        // Each case restores the copy, so only one field is spoiled at a time.
        std::vector<uint8_t> saved = copy;
        put(c.at, c.value);
        EXPECT_FALSE(SCPT_Load(copy.data(), length, file_.data())) << c.what;
        copy = saved;
    }
    // A name offset outside the image.
    uint8_t* record = file_.data() + recordOffset;
    for (int i = 0; i < 4; ++i) record[i] = 0xEE;
    EXPECT_FALSE(SCPT_Load(chunk, length, file_.data()));
    // A 2-byte length cannot even hold the count word.
    EXPECT_FALSE(SCPT_Load(chunk, 2, file_.data()));
}

// Hand-laid "TMLN" image: the chunk sits at offset 0 of the image.
class TimelineImage {
public:
    uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Patch(uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // Appends a NUL-terminated string padded to a 4-byte boundary, so later words stay aligned.
    // "tl_walk" takes 8 bytes. "tl_other" takes 9, padded to 12.
    uint32_t Text(const char* s) {
        uint32_t at = Here();
        bytes.insert(bytes.end(), s, s + strlen(s) + 1);
        while (bytes.size() % 4) bytes.push_back(0);
        return at;
    }
    // An event entry {number, 1 action, action offset} and its action with
    // the code index 32 bytes in.
    uint32_t Event(int32_t codeIndex) {
        uint32_t at = Here();
        U32(0);
        U32(1);
        U32(at + 12);
        for (int i = 0; i < 8; ++i) U32(0);
        U32(static_cast<uint32_t>(codeIndex));
        return at;
    }
    std::vector<uint8_t> bytes;
};

// The layout has count 3 at 0 and slot offsets at 4, 8 and 12, with slot 8 left 0 for empty.
// tl_walk sits at 16: name, moment count at 20, then (time, event offset) pairs at 24/28, 32/36
// and 40/44. tl_other sits at 48, with its pair at 56/60. The malformed cases patch words 20 and
// 28.
TimelineImage TwoTimelines() {
    TimelineImage img;
    img.U32(3);  // slots: tl_walk, empty, tl_other
    img.U32(0);
    img.U32(0);
    img.U32(0);
    uint32_t walk = img.Here();
    img.Patch(4, walk);
    img.U32(0);  // name, patched below
    img.U32(3);  // moments 0, 10 and 20 (20 has no action)
    img.U32(0);
    img.U32(0);
    img.U32(10);
    img.U32(0);
    img.U32(20);
    img.U32(0);
    uint32_t other = img.Here();
    img.Patch(12, other);
    img.U32(0);
    img.U32(1);
    img.U32(5);
    img.U32(0);
    img.Patch(walk, img.Text("tl_walk"));
    img.Patch(other, img.Text("tl_other"));
    img.Patch(walk + 12, img.Event(2));
    img.Patch(walk + 20, img.Event(3));
    img.Patch(other + 12, img.Event(4));
    return img;
}

// The same two timelines as the writer library makes them.
std::vector<uint8_t> TwoTimelinesFile() {
    gamepack::FormWriter w;
    // A code index of -1 gives moment 20 no event, matching the zero offset in the hand-laid
    // image.
    gamepack::WriteTMLN(w, {{true, "tl_walk", {{0, {}, 2}, {10, {}, 3}, {20, {}, -1}}},
                            {false, "", {}},
                            {true, "tl_other", {{5, {}, 4}}}});
    return w.Finish();
}

TEST_F(ChunkReaders, TimelinesRunTheRightMomentCode) {
    TimelineImage img = TwoTimelines();
    // The hand-laid bytes are the whole image, with the chunk at offset 0. The written file's
    // chunk is found through UseFile.
    for (bool written : {false, true}) {
        SCOPED_TRACE(written ? "writer library" : "hand-laid bytes");
        g_Runs.clear();
        const uint8_t* chunk = img.bytes.data();
        uint32_t length = static_cast<uint32_t>(img.bytes.size());
        if (written) {
            chunk = UseFile(TwoTimelinesFile(), "TMLN", &length);
        } else {
            GameFile_SetImage(img.bytes.data(), length);
        }
        ASSERT_TRUE(TMLN_Load(chunk, length, nullptr));
        ASSERT_TRUE(TimeLine_Prepare());

        ASSERT_EQ(TimeLine_Count(), 3);
        ASSERT_EQ(TimeLine_CountExisting(), 2);
        EXPECT_EQ(TimeLine_Find("tl_other"), 2);
        EXPECT_STREQ(TimeLine_GetName(0), "tl_walk");
        CTimeLine* walk = TimeLine_Get(0);
        ASSERT_NE(walk, nullptr);
        ASSERT_EQ(walk->GetCount(), 3);
        // Moment 20 has no action, so its event offset is 0.
        EXPECT_EQ(walk->GetEvent(2), 0u);

        // Step a timeline position forward as the instance code does: every
        // moment passed runs once, in order.
        for (double position = 0; position <= 25; position += 5) {
            int32_t m = walk->FindMoment(static_cast<int32_t>(position));
            if (m >= 0) TimeLine_PerformMoment(nullptr, nullptr, 0, m);
        }
        // tl_other's only moment is at 5, the first at or after position 1.
        TimeLine_PerformMoment(nullptr, nullptr, 2, TimeLine_Get(2)->FirstAtOrAfter(1));
        EXPECT_EQ(g_Runs, (std::vector<std::string>{"zero@0", "ten@10", "other@5"}));
    }
}

TEST_F(ChunkReaders, MalformedTimelineChunksAreRefused) {
    const struct {
        const char* what;
        uint32_t at;  // word to overwrite
        uint32_t value;
    } cases[] = {
        {"count beyond the chunk", 0, 100},
        {"record outside the image", 4, 0x7FFFFFF0},
        {"moment count beyond the image", 20, 0x20000000},
        {"event entry outside the image", 28, 0xFFFFFFFC},
    };
    for (const auto& c : cases) {
        TimelineImage img = TwoTimelines();
        img.Patch(c.at, c.value);
        GameFile_SetImage(img.bytes.data(), static_cast<uint32_t>(img.bytes.size()));
        EXPECT_FALSE(TMLN_Load(img.bytes.data(), static_cast<uint32_t>(img.bytes.size()), img.bytes.data()))
            << c.what;
        // Each case clears the image and any timelines a partial load left, so the next case
        // starts empty.
        GameFile_SetImage(nullptr, 0);
        TimeLine_FreeAll();
    }
}

}  // namespace

}  // namespace runner_script_chunk_readers_test
