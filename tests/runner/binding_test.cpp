/*
 * Checks how the loader binds names in a game file to ids and patches the file image in place.
 * Files are written by the gamepack writers or assembled byte by byte with Bytes, so the offsets
 * of chunks, strings and reference words can be checked directly after Load, Code_Load or
 * LoadGameData. Function and variable references are chained through the bytecode and replaced by
 * ids, and version-14 opcodes are renumbered. Later tests cover code objects over the image and a
 * debug side file, the code table, the variable name registries, the built-in variable table,
 * global access, and the save-state block of globals.
 */
#include <unistd.h>

#include <cstring>

#include <algorithm>

#include "engine/script/ibuffer.h"
#include "engine/foundation/memory_manager.h"
#include "engine/runner/debug_side_file.h"
#include "engine/script/debug_info.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/instance/variable_access.h"
#include "tests/byte_vector_buffer.h"
#include "tests/runner/loader_fixture.h"
#include "tests/leak_check.h"

namespace runner_binding_test {

using namespace loader_test;

namespace {

// Reads the 32-bit word at byte offset pos. The tests use it to read back words the loader rewrote
// in place.
uint32_t WordAt(const std::vector<uint8_t>& file, size_t pos) { return GameFile_U32(file.data() + pos); }

// Finds the first occurrence of a word sequence in the file.
size_t FindWords(const std::vector<uint8_t>& file, const std::vector<uint32_t>& words) {
    // Only word-aligned offsets are tried. The bound stops a sequence longer than the rest of the
    // file, and npos means no match.
    for (size_t p = 0; p + 4 * words.size() <= file.size(); p += 4) {
        bool match = true;
        for (size_t k = 0; k < words.size() && match; ++k) match = WordAt(file, p + 4 * k) == words[k];
        if (match) return p;
    }
    return std::string::npos;
}

int32_t BuiltinId(const char* name) {
    // id starts at -1 and keeps it unless Function_Find writes one, so an unknown name gives -1.
    int32_t id = -1;
    Function_Find(name, &id);
    return id;
}

}  // namespace

TEST_F(LoaderTest, DescriptorNamesResolveToIds) {
    std::vector<uint8_t> file = gamepack::WriteGame(SmallGame());
    ASSERT_TRUE(Load(file));
    // Names the file declares get kUserVariableBase plus their index, while built-in names resolve
    // to the built-in table's ids.
    EXPECT_EQ(desc.vars[0].id, kUserVariableBase + 0) << "score_total";
    EXPECT_EQ(desc.vars[1].id, kUserVariableBase + 1) << "faker";
    EXPECT_EQ(desc.vars[2].id, Variable_FindBuiltin("x"));
    EXPECT_EQ(desc.vars[3].id, Variable_FindBuiltin("room"));
    EXPECT_GE(desc.vars[3].id, 0);
    EXPECT_EQ(desc.builtins[0].id, BuiltinId("show_debug_message"));
    EXPECT_EQ(desc.builtins[1].id, BuiltinId("instance_create"));
    EXPECT_NE(desc.builtins[0].id, desc.builtins[1].id);
    // The descriptor's own names are the instance and global slots.
    EXPECT_EQ(Code_Variable_Find("faker", kFindInstance), kUserVariableBase + 1);
    EXPECT_EQ(Code_Variable_Find("score_total", kFindGlobal), kUserVariableBase + 0);
    EXPECT_STREQ(Code_Variable_GetName(nullptr, kBindGlobal, kUserVariableBase + 1), "faker");
}

TEST_F(LoaderTest, UnresolvedNamesEndTheLoadWithTheirMessage) {
    struct Case {
        const char* what;
        bool inFile;  // a FUNC entry, else a descriptor builtin reference
        const char* expected;
    };
    const Case cases[] = {
        {"function table entry", true, "ERROR!!! :: Error on load\nUnable to find function no_such_fn\n"},
        {"descriptor builtin", false, "ERROR!!! :: Error on load\nUnable to find function no_such_builtin\n"},
    };
    for (const Case& c : cases) {
        // Each case restarts the fixture and sets the exit hook again, so g_ExitStatus and the
        // output belong to that case alone.
        TearDown();
        SetUp();
        GameFile_SetExitHook(RecordExit);
        gamepack::GameDescription g = SmallGame();
        if (c.inFile) g.functions.push_back({"no_such_fn", {}});
        else desc.builtins[1].name = "no_such_builtin";
        std::vector<uint8_t> file = gamepack::WriteGame(g);
        bool ok = true;
        std::string out = LoadCapturing(file, &ok);
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.what << ": " << out;
        EXPECT_EQ(g_ExitStatus, 1) << c.what;
        desc.builtins[1].name = "instance_create";
    }
}

TEST_F(LoaderTest, UnresolvedFunctionEndsTheProcessNonZero) {
    gamepack::GameDescription g = SmallGame();
    g.functions.push_back({"no_such_fn", {}});
    std::vector<uint8_t> file = gamepack::WriteGame(g);
    // The death test runs in a child process. The leak check is skipped there so it cannot change
    // the exit code, and stdout is copied onto stderr, where EXPECT_EXIT looks for the message.
    EXPECT_EXIT(
        {
            test_support::SkipLeakCheckAtExit();
            dup2(2, 1);
            Load(file);
        },
        ::testing::ExitedWithCode(1), "Error on load\nUnable to find function no_such_fn");
}

TEST_F(LoaderTest, FunctionReferenceChainsArePatchedWithTheBuiltinId) {
    gamepack::GameDescription g = SmallGame();
    // Bytecode of code entry 1: references at words 0, 2 and 5; each
    // reference's next word holds the distance to the next one.
    gamepack::CodeDesc& code = g.code[1];
    code.bytecode = {0xD9020003u, 0xEEEEEEEEu, 0xD9020001u, 0xEEEEEEEEu, 0x12345678u, 0xD9020002u, 0xEEEEEEEEu};
    // Labels are made per file; WriteGame uses one writer, so build the file by hand.
    gamepack::FormWriter w;
    gamepack::Label r0 = w.NewLabel(), r1 = w.NewLabel(), r2 = w.NewLabel();
    // The labels mark words 0, 2 and 5 as the three references that FUNC lists for
    // instance_create; sprite_exists has none.
    code.labels = {{0, r0}, {2, r1}, {5, r2}};
    g.functions = {{"instance_create", {r0, r1, r2}}, {"sprite_exists", {}}};
    gamepack::WriteGEN8(w, g.header);
    gamepack::WriteCODE(w, g.code, 15);
    gamepack::WriteVARI(w, g.variables, 15);
    gamepack::WriteFUNC(w, g.functions, {}, 15);
    gamepack::WriteCodeIndexList(w, "GLOB", g.globalInit);
    w.StringChunk();
    std::vector<uint8_t> file = w.Finish();
    size_t at = FindWords(file, {0xD9020003u});
    ASSERT_NE(at, std::string::npos);
    // Word 0 sits 8 bytes before word 2, so the writer stores 8 in word 1 as the link to the next
    // reference.
    EXPECT_EQ(WordAt(file, at + 4), 8u) << "the writer chains word 0 to word 2";
    ASSERT_TRUE(Load(file));
    const uint32_t id = static_cast<uint32_t>(BuiltinId("instance_create"));
    // After loading, each word following a reference holds the built-in id. The reference words,
    // and 0x12345678 between them, are left as they were.
    const uint32_t expected[] = {0xD9020003u, id, 0xD9020001u, id, 0x12345678u, 0xD9020002u, id};
    for (size_t k = 0; k < 7; ++k) EXPECT_EQ(WordAt(file, at + 4 * k), expected[k]) << "word " << k;
}

TEST_F(LoaderTest, VariableReferencesKeepTheirTopBitsAndLookUpEntriesBindBuiltins) {
    gamepack::GameDescription g = SmallGame();
    gamepack::FormWriter w;
    gamepack::Label a0 = w.NewLabel(), a1 = w.NewLabel(), s0 = w.NewLabel();
    // Each reference word is followed by a word whose top 4 bits are kept and whose low 28 bits
    // the writer fills with the chain link.
    g.code[0].bytecode = {0xC0050000u, 0xA0000000u, 0xC0050000u, 0x50000000u, 0x45050000u, 0xF0000000u};
    g.code[0].labels = {{0, a0}, {2, a1}, {4, s0}};
    g.variables.instances = 0;  // read as 2
    // faker has instance slot 1 and two references; score has one reference.
    g.variables.entries = {{"faker", -1, 1, {a0, a1}}, {"score", -5, -6, {s0}}};
    gamepack::WriteGEN8(w, g.header);
    gamepack::WriteCODE(w, g.code, 15);
    gamepack::WriteVARI(w, g.variables, 15);
    w.StringChunk();
    std::vector<uint8_t> file = w.Finish();
    // The writer chained a0 to a1 by storing 8 in the low 28 bits under 0xA0000000.
    size_t at = FindWords(file, {0xC0050000u, 0xA0000000u + 8});
    ASSERT_NE(at, std::string::npos) << "the writer keeps the top bits and chains in the low 28";
    ASSERT_TRUE(Code_Load(file.data(), static_cast<uint32_t>(file.size())));
    EXPECT_EQ(Variable_InstanceCount(), 2);
    const uint32_t faker = kUserVariableBase + 1;
    const uint32_t score = static_cast<uint32_t>(Variable_FindBuiltin("score"));
    // Binding replaces the low 28 bits with the id and keeps the top 4 bits: 0xA, 0x5 and 0xF.
    EXPECT_EQ(WordAt(file, at + 4), 0xA0000000u | faker);
    EXPECT_EQ(WordAt(file, at + 12), 0x50000000u | faker);
    EXPECT_EQ(WordAt(file, at + 20), 0xF0000000u | score) << "an entry with id -6 binds by look-up";
    EXPECT_EQ(Code_Variable_Find("faker", kFindInstance), static_cast<int32_t>(faker));
}

// CODE, VARI and FUNC of a version-15 file written byte by byte from their
// layouts (only the header comes from the writer), so that the writer and the
// readers cannot share a misreading of an entry.
TEST_F(LoaderTest, HandWrittenCodeVariableAndFunctionChunksBindByteForByte) {
    gamepack::FormWriter w;
    gamepack::HeaderDesc h;
    h.roomOrder = {};
    gamepack::WriteGEN8(w, h);  // data at 16, 176 bytes: the next chunk's data starts at 200
    // The string offsets follow from the texts at 372. "krl_Script_alpha" and its NUL take 17
    // bytes, giving 389 for faker, then 395, 411, 413 and 419.
    enum : uint32_t { kName = 372, kFaker = 389, kFn = 395, kLocal0 = 411, kLocal1 = 413, kScore = 419 };
    // CODE takes 13 words, or 52 bytes. With 8 bytes of chunk header, VARI's data starts at 260;
    // worked out the same way, FUNC's starts at 320 and the texts at 372.
    Bytes code;  // data at 200
    code.u32(1).u32(208);                                   // one entry, at 208
    code.u32(kName).u32(24).u32(0xA0020003u).i32(8).u32(0);  // bytes at 220 + 8; flags 5, 2 arguments, 3 locals
    code.u32(0xC0050000u).u32(0xA0000000u | 8);             // 228: variable reference, next one 8 bytes on
    code.u32(0x45050000u).u32(0x50000000u);                 // 236: last variable reference
    code.u32(0xD9020003u).u32(0xEEEEEEEEu);                 // 244: function reference
    Bytes vari;  // data at 260
    vari.i32(1).i32(0).i32(0);                  // 1 global, 0 instances (read as 2), no locals
    vari.u32(kFaker).i32(-1).i32(1).i32(2).i32(228);  // faker: instance slot 1, two references from 228
    vari.u32(kScore).i32(-5).i32(-6).i32(0).i32(0);   // score: id -6 binds by look-up
    Bytes func;  // data at 320
    func.u32(1).u32(kFn).u32(1).u32(244);                     // instance_create, one reference at 244
    func.u32(1).u32(2).u32(kName).u32(0).u32(kLocal0).u32(1).u32(kLocal1);  // locals of krl_Script_alpha
    Bytes texts;  // data at 372
    texts.text("krl_Script_alpha").text("faker").text("instance_create").text("i").text("total").text("score");
    // Each chunk is written as raw bytes under its id, so the loader's reading is checked against
    // these layouts alone.
    for (auto& [id, data] : {std::pair{"CODE", &code}, {"VARI", &vari}, {"FUNC", &func}, {"DAFL", &texts}}) {
        w.BeginChunk(id);
        w.Bytes(data->b.data(), data->size());
    }
    std::vector<uint8_t> file = w.Finish();
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 192), 4), "CODE");
    ASSERT_STREQ(reinterpret_cast<const char*>(file.data() + kScore), "score");

    // With compiled code off, the code objects below keep bytecode that points into the file.
    GameFile_SetUseCompiledCode(false);
    ASSERT_TRUE(Code_Load(file.data(), static_cast<uint32_t>(file.size())));
    EXPECT_EQ(Variable_GlobalCount(), 1);
    EXPECT_EQ(Variable_InstanceCount(), 2);
    const uint32_t faker = kUserVariableBase + 1;
    // Code_Load alone has bound both faker references, whose low bits now hold faker's id.
    EXPECT_EQ(WordAt(file, 232), 0xA0000000u | faker);
    EXPECT_EQ(WordAt(file, 240), 0x50000000u | faker);
    ASSERT_TRUE(LoadGameData());
    // The function reference word is read after LoadGameData and holds instance_create's id.
    EXPECT_EQ(WordAt(file, 248), static_cast<uint32_t>(BuiltinId("instance_create")));
    // Slot 1 in krl_Script_alpha's local list is "total", the second name of the FUNC locals
    // entry.
    EXPECT_STREQ(Code_Variable_GetName("krl_Script_alpha", -7, kUserVariableBase + 1), "total");

    CCode c(0, 0);
    EXPECT_STREQ(c.name, "krl_Script_alpha");
    ASSERT_NE(c.bytecode, nullptr);
    // The bytecode pointer is into the file image at 228 rather than a copy, and its size is the
    // 24 from the entry.
    EXPECT_EQ(c.bytecode->bytes, file.data() + 228);
    EXPECT_EQ(c.bytecode->size, 24);
    EXPECT_EQ(c.locals, 3);
    EXPECT_EQ(c.arguments, 2);
    EXPECT_EQ(c.codeFlags, 5);
    EXPECT_EQ(c.parentOffset, 0);
    EXPECT_EQ(c.bytecode->locals, 3);
    EXPECT_EQ(c.bytecode->arguments, 0xA002) << "the buffer keeps the whole high half";
}

// The version-14 layouts, byte by byte: CODE entries {name, length,
// bytecode}, VARI and FUNC entries {name, references, first reference}.
TEST_F(LoaderTest, HandWrittenVersion14ChunksBindAndRemapByteForByte) {
    gamepack::FormWriter w;
    gamepack::HeaderDesc h;
    h.version = 14;
    gamepack::WriteGEN8(w, h);  // 176 bytes of data again: the next chunk's data starts at 200
    // The offsets again follow the texts, here at 312: the 17 bytes of "krl_Script_alpha" give
    // 329, then 335, 351 and 357.
    enum : uint32_t { kName = 312, kFaker = 329, kFn = 335, kScore = 351, kRoom = 357 };
    // CODE takes 10 words, so VARI's header sits at 240 and its data at 248. VARI's 9 words put
    // FUNC's data at 292, and FUNC's 3 words put the texts at 312.
    Bytes code;  // data at 200
    code.u32(1).u32(208).u32(kName).u32(24);         // one entry at 208: bytecode at 216, 24 bytes
    code.u32(0x45050000u).u32(0xA0000000u | 8);      // 216: old opcode 5 with a variable reference
    code.u32(0x45050000u).u32(0x50000000u);          // 224: the last variable reference
    code.u32(0xD9020003u).u32(0xEEEEEEEEu);          // 232: old opcode 25 with a function reference
    Bytes vari;  // data at 248: three entries (a chunk needs 32 bytes)
    vari.u32(kFaker).u32(2).u32(216).u32(kScore).u32(0).u32(0).u32(kRoom).u32(0).u32(0);
    Bytes func;  // data at 292
    func.u32(kFn).u32(1).u32(232);
    Bytes texts;  // data at 312
    texts.text("krl_Script_alpha").text("faker").text("instance_create").text("score").text("room");
    for (auto& [id, data] : {std::pair{"CODE", &code}, {"VARI", &vari}, {"FUNC", &func}, {"DAFL", &texts}}) {
        w.BeginChunk(id);
        w.Bytes(data->b.data(), data->size());
    }
    std::vector<uint8_t> file = w.Finish();
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 240), 4), "VARI");
    ASSERT_STREQ(reinterpret_cast<const char*>(file.data() + kRoom), "room");

    GameFile_SetUseCompiledCode(false);
    ASSERT_TRUE(Load(file));
    const uint32_t faker = static_cast<uint32_t>(Code_Variable_FindRuntime("faker"));
    EXPECT_EQ(faker, kUserVariableBase + 0u) << "the first name of the run-time list";
    // Old opcodes are renumbered in place. 0x45 has 5 in bits 24 to 28, which becomes 9 (0x49);
    // 0xD9 has 25, which becomes 24 (0xD8). The reference words get their ids.
    const uint32_t expected[] = {0x49050000u, 0xA0000000u | faker, 0x49050000u, 0x50000000u | faker,
                                 0xD8020003u, static_cast<uint32_t>(BuiltinId("instance_create"))};
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(WordAt(file, 216 + 4 * k), expected[k]) << "word " << k;
    CCode c(0, 0);
    EXPECT_STREQ(c.name, "krl_Script_alpha");
    ASSERT_NE(c.bytecode, nullptr);
    EXPECT_EQ(c.bytecode->bytes, file.data() + 216);
    EXPECT_EQ(c.bytecode->size, 24);
}

TEST_F(LoaderTest, ShortVariableChunkBindsNothing) {
    Bytes v;
    // These 28 bytes are short of the 32 a VARI chunk needs, so the load fails before faker is
    // bound.
    v.i32(1).i32(1).i32(0).u32(0).u32(0).u32(0).u32(0);  // 28 bytes
    std::vector<uint8_t> shortFile = Form({{"VARI", v.b}});
    EXPECT_FALSE(VARI_Load(v.b.data(), static_cast<uint32_t>(v.size()), shortFile.data()));
    EXPECT_EQ(Code_Variable_FindInstance("faker"), -1);
}

TEST(LegacyOpcodes, OldNumberingMapsToTheCurrentOne) {
    // The rule: old numbers 1 to 16 move up by 4; 17 to 22 all become 21, with old - 16 written in
    // bits 8 to 15; 23 to 30 move down by 1; 0 and 31 stay.
    for (uint32_t old = 0; old < 32; ++old) {
        uint32_t expected = old;
        uint32_t kind = 0;
        if (old >= 1 && old <= 16) expected = old + 4;
        if (old >= 17 && old <= 22) expected = 21, kind = old - 16;
        if (old >= 23 && old <= 30) expected = old - 1;
        for (uint32_t high : {0u, 0xE0000000u}) {
            // The old number sits in bits 24 to 28. The test also sets bits 29 to 31 and fixed low
            // bytes to show that they pass through unchanged.
            uint32_t word = high | (old << 24) | 0x00350042u;
            uint32_t got = Code_RemapLegacyOpcode(word);
            EXPECT_EQ((got >> 24) & 0x1F, expected) << old;
            EXPECT_EQ(got & 0xE0000000u, high) << "bits 29-31 stay";
            EXPECT_EQ(got & 0x00FF00FFu, 0x00350042u) << "types and low immediate stay";
            EXPECT_EQ((got >> 8) & 0xFF, kind ? kind : 0x00u) << old;
        }
    }
}

TEST_F(LoaderTest, Version14BytecodeIsRewrittenAndOperandsAreSkipped) {
    gamepack::GameDescription g = SmallGame(14);
    // old 1; old 17 and 22 (comparisons); old 3 with an 8-byte operand (type 0)
    // whose words look like opcodes; old 31 with bit 31; old 23 with bit 29.
    g.code[2].bytecode = {0x01000000u, 0x11000000u, 0x16000000u, 0x43000000u,
                          0x11000000u, 0x01000000u, 0x9F000000u, 0x37000000u};
    std::vector<uint8_t> file = gamepack::WriteGame(g);
    // The words are found by their old values before Load rewrites them.
    size_t at = FindWords(file, g.code[2].bytecode);
    ASSERT_NE(at, std::string::npos);
    ASSERT_TRUE(Load(file));
    // Worked through: 0x11 (17) becomes 21 with kind 1, and 0x16 (22) becomes 21 with kind 6. 0x43
    // keeps bit 30 and moves 3 to 7, and its two operand words stay as they are. 0x9F holds 31 and
    // stays; 0x37 (23 with bit 29) becomes 22.
    const uint32_t expected[] = {0x05000000u, 0x15000100u, 0x15000600u, 0x47000000u,
                                 0x11000000u, 0x01000000u, 0x9F000000u, 0x36000000u};
    for (size_t k = 0; k < 8; ++k) EXPECT_EQ(WordAt(file, at + 4 * k), expected[k]) << "word " << k;
    // Older files name variables one by one in the run-time list.
    EXPECT_EQ(Code_Variable_FindRuntime("score_total"), kUserVariableBase + 0);
}

TEST_F(LoaderTest, BytecodeCodeObjectsPointIntoTheImage) {
    GameFile_SetUseCompiledCode(false);
    gamepack::GameDescription g = SmallGame();
    // Two bytecode words, so the code object's buffer is 8 bytes long.
    g.code[1].bytecode = {0x84000007u, 0x9C000000u};
    g.code[1].locals = 3;
    g.code[1].arguments = 2;
    std::vector<uint8_t> file = gamepack::WriteGame(g);
    ASSERT_TRUE(Load(file));
    // CCode(1, 0) builds the code object for entry 1 from the loaded file, with no compiled
    // function and bytecode inside the image.
    CCode code(1, 0);
    EXPECT_EQ(code.compiled, nullptr);
    EXPECT_STREQ(code.name, "krl_Object_o_thing_Create_0");
    ASSERT_NE(code.bytecode, nullptr);
    ASSERT_EQ(code.bytecode->size, 8);
    EXPECT_TRUE(GameFile_Contains(code.bytecode->bytes));
    EXPECT_EQ(GameFile_U32(code.bytecode->bytes), 0x84000007u);
    EXPECT_EQ(code.locals, 3);
    EXPECT_EQ(code.arguments, 2);
    CCode beyond(4, 0);
    EXPECT_EQ(beyond.bytecode, nullptr) << "an index beyond the function count has no code";
}

TEST_F(LoaderTest, BytecodeCodeObjectsTakeTextAndDebugRecordsFromTheSideFile) {
    GameFile_SetUseCompiledCode(false);
    gamepack::GameDescription g = SmallGame();
    g.code[1].bytecode = {0x84000007u, 0x9C000000u};
    std::vector<uint8_t> file = gamepack::WriteGame(g);
    // Side file: the DBGI data starts at byte 16, its table at 20 (3
    // entries up to 48), the text at 48, a record block at 54.
    Bytes dbgi;
    // The table starts with 0 and the entry count 3. Each entry holds a text offset and a record
    // offset, and entry 0 has neither.
    dbgi.u32(0).u32(3);
    dbgi.u32(0).u32(0);      // code 0: nothing
    dbgi.u32(48).u32(54);    // code 1: text and records (off a word boundary)
    dbgi.u32(9999).u32(70);  // code 2: text outside, records running off the end
    // The text plus its NUL covers bytes 48 to 54, and five record words then end the side file at
    // 74.
    dbgi.text("a\nb\nc");
    dbgi.u32(4).u32(0).u32(0).u32(4).u32(4);
    std::vector<uint8_t> side = Form({{"DBGI", dbgi.b}});
    ASSERT_EQ(side.size(), 74u);
    auto* image = static_cast<uint8_t*>(MM_ALLOC(side.size()));
    std::memcpy(image, side.data(), side.size());
    DebugSideFile_Read(image, static_cast<uint32_t>(side.size()));
    ASSERT_TRUE(Load(file));

    CCode with(1, 0);
    ASSERT_NE(with.text, nullptr);
    EXPECT_STREQ(with.text, "a\nb\nc");
    // debugText is the same pointer as text, taken from the side file.
    EXPECT_EQ(with.debugText, with.text);
    ASSERT_NE(with.debugRecords, nullptr);
    EXPECT_EQ(with.debugRecords->size, 16);
    const DebugRecord* r = DebugInfo_FindEntry(with.debugRecords, 4);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(DebugInfo_GetSourceLine(r, with.text, nullptr), 3);
    struct Case {
        int32_t index;
        const char* name;
    };
    // Entry 0 is all zeros. Entry 2 has its text at 9999, outside the 74-byte file, and records at
    // 70 that run past its end. Index 3 is beyond the 3-entry table. None of them gets text or
    // records.
    for (const Case& c : {Case{0, "no entry"}, Case{2, "entry pointing outside the side file"},
                          Case{3, "index beyond the table"}}) {
        CCode without(c.index, 0);
        EXPECT_EQ(without.text, nullptr) << c.name;
        EXPECT_EQ(without.debugRecords, nullptr) << c.name;
    }
}

TEST(VMBufferPreDecode, IndexesEveryInstructionAndSkipsOperands) {
    // Word by word: 0x84 takes one word, 0xC0000000 takes three with its operand, and 0x9C takes
    // one. The last 0xC0030000 would need two operand words but only one is left, so 3
    // instructions are counted.
    const uint32_t words[] = {
        0x84000007u,  // no operand
        0xC0000000u,  // operand of type 0: 8 bytes
        0x11111111u, 0x22222222u,
        0x9C000000u,  // no operand
        0xC0030000u,  // operand of type 3 (8 bytes) cut off by the end
        0x33333333u,
    };
    VMBuffer buffer;
    buffer.bytes = reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(words));
    buffer.size = sizeof words;
    EXPECT_EQ(buffer.CountInstructions(), 3);
    buffer.PreDecode();
    ASSERT_NE(buffer.handlers, nullptr);
    ASSERT_NE(buffer.instructionIndex, nullptr);
    // instructionIndex has one int per word plus one, 8 here, and maps words 0, 1 and 4 to
    // instructions 0, 1 and 2.
    EXPECT_EQ(MemoryManager::GetSize(buffer.handlers), 4 * sizeof(void*)) << "one entry per instruction, plus one";
    EXPECT_EQ(MemoryManager::GetSize(buffer.instructionIndex), (sizeof words / 4 + 1) * sizeof(int32_t));
    EXPECT_EQ(buffer.instructionIndex[0], 0);
    EXPECT_EQ(buffer.instructionIndex[1], 1);
    EXPECT_EQ(buffer.instructionIndex[4], 2);
    void** first = buffer.handlers;
    // A second PreDecode keeps the arrays from the first.
    buffer.PreDecode();
    EXPECT_EQ(buffer.handlers, first) << "decoded once";
    buffer.bytes = nullptr;  // not the buffer's to free

    // A buffer with no bytes still gets a handlers array.
    VMBuffer empty;
    empty.PreDecode();
    EXPECT_NE(empty.handlers, nullptr);
}

TEST(LocalsObject, HasItsSlotsUnsetAndNoPrototype) {
    DVObjectBase* locals = Locals_Create(3);
    ASSERT_NE(locals, nullptr);
    EXPECT_STREQ(locals->className, "Locals");
    EXPECT_EQ(locals->prototype, nullptr);
    EXPECT_EQ(locals->slotCount, 3u);
    ASSERT_NE(locals->slots, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(locals->slots[i].is(ValueKind::Unset)) << i;
    EXPECT_GE(locals->tableIndex, 0) << "the collector sees it";
    DVObjectBase_Free(locals, false);
}

TEST_F(LoaderTest, CodeTableGrowthAndLookups) {
    std::vector<uint8_t> file = gamepack::WriteGame(SmallGame());
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(Code_Create(0, 0), 0);
    EXPECT_EQ(Code_TableCapacity(), 4) << "the first growth makes room for every function";
    // The loop adds four more entries, with function indices 1, 2, 3 and 0. The fifth entry
    // overflows capacity 4 and forces one growth.
    for (int i = 1; i < 5; ++i) Code_Create(i % 4, 0);
    EXPECT_EQ(Code_TableCapacity(), 6) << "(3 * 4 + 1) / 2";
    EXPECT_EQ(Code_Get(Code_TableCount()), nullptr);
    EXPECT_EQ(Code_Get(-1), nullptr);
    // Code_Create(-1, 0) still returns an index, but Code_Get on it gives null, just as it does
    // past the count and at -1.
    int32_t none = Code_Create(-1, 0);
    EXPECT_EQ(Code_Get(none), nullptr);
    CCode beyond(99, 0);
    EXPECT_EQ(beyond.compiled, nullptr) << "a code index beyond the function table names no function";
    g_CalledCode = -1;
    // Code_Execute reports success while execution is off, so only g_CalledCode shows whether the
    // code ran.
    Code_SetExecutionEnabled(false);
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, Code_Get(0), nullptr, 0));
    EXPECT_EQ(g_CalledCode, -1) << "with the execution switch off nothing runs";
    Code_SetExecutionEnabled(true);
    Code_Execute(nullptr, nullptr, Code_Get(2), nullptr, 0);
    EXPECT_EQ(g_CalledCode, 2);
}

TEST_F(LoaderTest, VariableNameRegistries) {
    // Starts the registries with 2 and 2. Binding x as an instance name still leaves Find
    // returning the built-in id.
    Code_Variable_Init(2, 2);
    Code_Variable_Bind("x", kBindInstance, 0);
    EXPECT_EQ(Code_Variable_Find("x", kFindAny), Variable_FindBuiltin("x")) << "built-ins win";
    EXPECT_EQ(Code_Variable_Bind("score", kBindLookup, -6), Variable_FindBuiltin("score"));
    // An instance slot maps to kUserVariableBase + slot, so slot 40 gives base + 40 even past the
    // list's 2 entries.
    EXPECT_EQ(Code_Variable_Bind("late", kBindInstance, 40), kUserVariableBase + 40);
    EXPECT_EQ(Code_Variable_FindInstance("late"), 40) << "beyond the list, still in the map";
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -1, kUserVariableBase + 40), "late");
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -5, kUserVariableBase + 7), "<unknown variable>");
    // 0x7FFFFFFF plus kUserVariableBase would leave the id range, so the bind gives -1.
    EXPECT_EQ(Code_Variable_Bind("huge", kBindInstance, 0x7FFFFFFF), -1) << "no id for a slot beyond the id range";
    // FindOrAdd appends an unknown name once and finds it afterwards; built-in names return their
    // built-in id.
    EXPECT_EQ(Code_Variable_FindOrAdd("fresh"), kUserVariableBase + 0);
    EXPECT_EQ(Code_Variable_FindOrAdd("fresh"), kUserVariableBase + 0);
    EXPECT_EQ(Code_Variable_FindOrAdd("room"), Variable_FindBuiltin("room"));
    Code_Variable_Init(0, 0);
    char names[78][8];
    for (int i = 0; i < 78; ++i) {
        std::snprintf(names[i], sizeof names[i], "n%d", i);
        if (i == 77) {
            // The instance map has capacity 128 with 77 names; the 78th bind doubles it to 256.
            EXPECT_EQ(Code_Variable_InstanceMapCapacity(), 128u) << "77 names fit";
        }
        Code_Variable_Bind(names[i], kBindInstance, i);
    }
    EXPECT_EQ(Code_Variable_InstanceMapCapacity(), 256u) << "the 78th doubles the map";
    EXPECT_EQ(Code_Variable_FindInstance("n77"), 77);
    // After a reset, ids below the base or far beyond the table read as undeclared. Marking base +
    // 10000 grows the table to 11000 entries.
    Code_Variable_ResetDeclared();
    EXPECT_FALSE(Code_Variable_IsDeclared(99999));
    EXPECT_FALSE(Code_Variable_IsDeclared(kUserVariableBase + 10000));
    Code_Variable_MarkDeclared(kUserVariableBase + 10000);
    EXPECT_EQ(Code_Variable_DeclaredLength(), 11000);
    EXPECT_TRUE(Code_Variable_IsDeclared(kUserVariableBase + 10000));
}

TEST_F(LoaderTest, SlotsByNameOnTheGlobalObjectAndOnOtherObjects) {
    std::vector<uint8_t> file = gamepack::WriteGame(SmallGame());
    ASSERT_TRUE(Load(file));
    DVObjectBase* global = GC_GetGlobalObject();
    ASSERT_NE(global, nullptr);
    DVObjectBase* other = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    EXPECT_EQ(Code_Variable_FindSlot(global, "faker"), 1);
    EXPECT_EQ(Code_Variable_FindSlot(other, "faker"), 1);
    // A new global name is appended to the global list at slot 2 and found there again. It is not
    // an instance name, so other objects miss it.
    EXPECT_EQ(Code_Variable_FindOrAddSlot(global, "fresh_global"), 2) << "appended to the global list";
    EXPECT_EQ(Code_Variable_FindOrAddSlot(global, "fresh_global"), 2);
    EXPECT_EQ(Code_Variable_FindSlot(other, "fresh_global"), -1) << "not an instance name";
    // A new member name takes a slot of its own, not the global's slot 2
    // (the object model's global object holds both in one id space).
    const int32_t member = Code_Variable_FindOrAddSlot(other, "fresh_member");
    EXPECT_GE(member, kRuntimeSlotBase);
    EXPECT_EQ(Code_Variable_FindInstance("fresh_member"), member) << "entered in the instance-name map";
    EXPECT_STREQ(Code_Variable_GetName(nullptr, -1, kUserVariableBase + member), "fresh_member");
    EXPECT_EQ(Code_Variable_FindSlot(global, "fresh_member"), -1);
    // Under the object model the global object looks names up in the instance map, so it finds the
    // member and no longer finds the appended global.
    Code_Variable_SetObjectModel(true);
    EXPECT_EQ(Code_Variable_FindSlot(global, "fresh_member"), member) << "the object model's global uses the map";
    EXPECT_EQ(Code_Variable_FindSlot(global, "fresh_global"), -1);
    Code_Variable_SetObjectModel(false);
    DVObjectBase_Free(other, false);
}

TEST_F(LoaderTest, CodeLocalsNameLocalSlots) {
    gamepack::GameDescription g = SmallGame();
    g.codeLocals = {{"krl_Script_alpha", {"i", "total"}}, {"krl_Script_ghost", {"g", "h"}}};
    std::vector<uint8_t> file = gamepack::WriteGame(g);
    ASSERT_TRUE(Load(file));
    // Local names are found by code name and slot. An unknown code name gives the "<unknown
    // variable>" text.
    EXPECT_STREQ(Code_Variable_GetName("krl_Script_alpha", -7, kUserVariableBase + 1), "total");
    EXPECT_STREQ(Code_Variable_GetName("krl_Script_other", -7, kUserVariableBase + 1), "<unknown variable>");
    // kFindLocal searches the locals of the code set here, so the name is cleared again right
    // after.
    Code_Variable_SetCurrentCodeName("krl_Script_alpha");
    EXPECT_EQ(Code_Variable_Find("i", kFindLocal), kUserVariableBase + 0);
    Code_Variable_SetCurrentCodeName(nullptr);
    // Under the object model a script's own name finds its function's locals;
    // a name that is no script ("ghost" has locals but no script) finds nothing.
    EXPECT_STREQ(Code_Variable_GetName("alpha", -7, kUserVariableBase + 1), "<unknown variable>");
    Code_Variable_SetObjectModel(true);
    // Under the object model the plain script name "alpha" reaches krl_Script_alpha's locals.
    EXPECT_STREQ(Code_Variable_GetName("alpha", -12, kUserVariableBase + 1), "total");
    EXPECT_STREQ(Code_Variable_GetName("ghost", -7, kUserVariableBase + 1), "<unknown variable>");
    Code_Variable_SetObjectModel(false);
}

TEST_F(LoaderTest, BuiltinVariableTableHoldsAtMost500) {
    // Variable_Free empties the built-in table so that exactly kMaxBuiltinVariables names fill it.
    // The names array is static, so the names outlive the loop.
    Variable_Free();
    for (int i = 0; i < kMaxBuiltinVariables; ++i) {
        static char names[kMaxBuiltinVariables][8];
        std::snprintf(names[i], sizeof names[i], "v%d", i);
        Variable_AddBuiltin(names[i], Getter, nullptr);
    }
    ::testing::internal::CaptureStdout();
    // One more add prints the internal error and is dropped: the count stays at the limit and the
    // name is not found.
    Variable_AddBuiltin("one_too_many", Getter, nullptr);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("INTERNAL ERROR: Adding too many variables"), std::string::npos) << out;
    EXPECT_EQ(Variable_BuiltinCount(), kMaxBuiltinVariables);
    EXPECT_EQ(Variable_FindBuiltin("one_too_many"), -1);
    EXPECT_STREQ(Variable_GetBuiltinName(-1), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_GetBuiltinName(499), "v499");
    ScriptValue v = ScriptValue::Real(3);
    // These built-ins were added with a null third argument, and setting one fails.
    EXPECT_FALSE(Variable_SetBuiltinValue(nullptr, 0, kNoArrayIndex, &v)) << "read-only";
}

TEST_F(LoaderTest, VariablesByIdOnTheGlobalObjectAndOnObjectsWithoutSlots) {
    std::vector<uint8_t> file = gamepack::WriteGame(SmallGame());
    ASSERT_TRUE(Load(file));
    ASSERT_NE(GC_GetGlobalObject(), nullptr);
    const int32_t faker = desc.vars[1].id;
    ScriptValue out;
    // Before the first store, the read either fails or yields Unset.
    EXPECT_FALSE(Variable_GetGlobal(faker, kNoArrayIndex, &out) && out.kind() != ValueKind::Unset);
    ScriptValue five = ScriptValue::Real(5);
    Variable_SetGlobal(faker, kNoArrayIndex, &five);
    ASSERT_TRUE(Variable_GetGlobal(faker, kNoArrayIndex, &out));
    EXPECT_EQ(out.kind(), ValueKind::Real);
    EXPECT_EQ(out.real, 5.0);
    EXPECT_EQ(out.flags, 7u) << "a first store into an unset global makes it enumerable, configurable, writable";
    EXPECT_TRUE(Variable_GetValue(GC_GetGlobalObject(), faker, kNoArrayIndex, &out));
    EXPECT_EQ(out.real, 5.0);

    DVObjectBase* empty = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    // An object with no slots reads faker as Unset and fails, yet a store into it reports success
    // without creating slot 1.
    EXPECT_FALSE(Variable_GetValue(empty, faker, kNoArrayIndex, &out));
    EXPECT_EQ(out.kind(), ValueKind::Unset);
    EXPECT_TRUE(Variable_SetValue(empty, faker, kNoArrayIndex, &five)) << "stores nothing, reports success";
    EXPECT_EQ(empty->FindSlot(1), nullptr);
    DVObjectBase_Free(empty, false);
    EXPECT_FALSE(Variable_SetValue(GC_GetGlobalObject(), desc.vars[2].id, kNoArrayIndex, &five)) << "x is read-only";
}

namespace {

// A byte buffer in memory with the 32-bit and double items value records use.
class MemoryBuffer : public test_support::ByteVectorBuffer {
public:
    // Supports only 32-bit integers and doubles, and any other type fails the test. S32 writes the
    // real truncated to int32.
    void Write(int32_t type, const ScriptValue* value) override {
        if (type == kBufferS32) Put(static_cast<int32_t>(value->real));
        else if (type == kBufferF64) Put(value->real);
        else ADD_FAILURE() << "unexpected type " << type;
    }
    void Read(int32_t type, ScriptValue* out) override {
        if (type == kBufferS32) out->setReal(Get<int32_t>());
        else if (type == kBufferF64) out->setReal(Get<double>());
        else ADD_FAILURE() << "unexpected type " << type;
    }
    // Writing a string item fails the test, and reading one yields null.
    void WriteString(const char*) override { ADD_FAILURE(); }
    char* ReadString() override { return nullptr; }
};

}  // namespace

TEST_F(LoaderTest, GlobalVariablesRoundTripThroughTheSaveStateBlock) {
    std::vector<uint8_t> file = gamepack::WriteGame(SmallGame());
    ASSERT_TRUE(Load(file));
    ASSERT_EQ(Variable_GlobalCount(), 2);
    ScriptValue a = ScriptValue::Real(1.5), b = ScriptValue::Real(-4);
    // base + 0 gets 1.5 and base + 1 gets -4, and only base + 1 is marked declared before saving.
    Variable_SetGlobal(kUserVariableBase + 0, kNoArrayIndex, &a);
    Variable_SetGlobal(kUserVariableBase + 1, kNoArrayIndex, &b);
    Code_Variable_ResetDeclared();
    Code_Variable_MarkDeclared(kUserVariableBase + 1);
    MemoryBuffer saved;
    Variable_SaveGlobals(&saved);
    int32_t first;
    std::memcpy(&first, saved.bytes.data(), 4);
    EXPECT_EQ(first, 2) << "the block starts with the global count";

    ScriptValue zero = ScriptValue::Real(0);
    // base + 0 is overwritten and the declared table emptied before loading, which shows both are
    // restored from the block.
    Variable_SetGlobal(kUserVariableBase + 0, kNoArrayIndex, &zero);
    Code_Variable_SetDeclaredLength(0);
    EXPECT_TRUE(Variable_LoadGlobals(&saved));
    ScriptValue out;
    ASSERT_TRUE(Variable_GetGlobal(kUserVariableBase + 0, kNoArrayIndex, &out));
    EXPECT_EQ(out.real, 1.5);
    ASSERT_TRUE(Variable_GetGlobal(kUserVariableBase + 1, kNoArrayIndex, &out));
    EXPECT_EQ(out.real, -4.0);
    // Loading restores the declared table at length 10000, with only base + 1 set.
    EXPECT_EQ(Code_Variable_DeclaredLength(), 10000);
    EXPECT_TRUE(Code_Variable_IsDeclared(kUserVariableBase + 1));
    EXPECT_FALSE(Code_Variable_IsDeclared(kUserVariableBase + 0));

    // Another number of globals is reported; a flag count beyond the data is
    // not trusted.
    MemoryBuffer other;
    // This block says 3 globals but holds 2 values, followed by a declared count of 0x7FFFFFFF and
    // then one word.
    other.Put<int32_t>(3);
    for (int i = 0; i < 2; ++i) ScriptValue_Serialise(&a, &other);
    other.Put<int32_t>(0x7FFFFFFF);
    other.Put<int32_t>(1);
    Error_SetCaptureHook(CaptureError);
    // The count mismatch is reported once through the error hook, yet loading still returns true.
    EXPECT_TRUE(Variable_LoadGlobals(&other));
    Error_SetCaptureHook(nullptr);
    ASSERT_EQ(g_Captured.size(), 1u);
    EXPECT_EQ(g_Captured[0], "Save game format has changed");
    // The oversized count is not used as given: the table ends up one entry long, with base + 0
    // declared.
    EXPECT_EQ(Code_Variable_DeclaredLength(), 1);
    EXPECT_TRUE(Code_Variable_IsDeclared(kUserVariableBase + 0));
}

}  // namespace runner_binding_test
