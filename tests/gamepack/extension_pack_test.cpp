// gamedata/extensions.json: packed into the EXTN chunk (before FUNC), read
// back by the engine as written; no file, no chunk; and what the schema
// refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/foundation/game_image.h"
#include "engine/services/extension.h"
#include "tests/gamepack/pack_fixture.h"

namespace gamepack_extension_pack_test {

using gamepack_test::SourceDir;

namespace {

// Packs gamedata/extensions.json and checks the result at both ends: the packer must place an EXTN
// chunk before FUNC, the engine's extension loader must read that chunk back field for field, a
// game with no such file has no chunk, and schema mistakes fail the pack with a message naming the
// JSON path. The sample has two packages in order, "natives" with two files and "empty" with none;
// the second file gives only a library name, and the two functions differ in id, symbol, argument
// and return types and calling convention.
constexpr const char* kExtensions = R"({
  "natives": {"files": [
    {"file": "natives.dll", "init": "natives_start", "final": "natives_stop",
     "functions": {
       "nat_add": {"id": 3, "arguments": ["real", "real"]},
       "nat_name": {"id": 0, "external": "natives_name", "arguments": ["string", "real"], "returns": "string",
                    "call": "stdcall"}
     }},
    {"file": "other.so"}
  ]},
  "empty": {"files": []}
})";

TEST(ExtensionPack, ExtensionsJsonBecomesTheChunkTheEngineReads) {
    SourceDir src;
    src.Write("extensions.json", kExtensions);
    gamepack::src::PackedGame packed;
    std::string error;
    ASSERT_TRUE(src.Pack(&packed, &error)) << error;
    ASSERT_TRUE(packed.game.extensions.has_value());
    std::vector<uint8_t> file = gamepack::WriteGame(packed.game);
    const std::vector<std::string> ids = gamepack::ListChunks(file);
    std::string why;
    // The whole chunk list must pass the packer's own order check as well as having EXTN ahead of
    // FUNC.
    EXPECT_TRUE(gamepack::ChunkOrderIsValid(ids, &why)) << why;
    const auto extn = std::find(ids.begin(), ids.end(), "EXTN");
    ASSERT_NE(extn, ids.end());
    EXPECT_LT(extn - ids.begin(), std::find(ids.begin(), ids.end(), "FUNC") - ids.begin());

    // Chunks start after the 8-byte file header; each has a 4-byte id and a 4-byte length, then
    // its body, so the walk skips 8 + length until it reaches EXTN, which the assertion above
    // guarantees exists.
    size_t at = 8;
    while (std::memcmp(file.data() + at, "EXTN", 4) != 0) {
        uint32_t length;
        std::memcpy(&length, file.data() + at + 4, 4);
        at += 8 + length;
    }
    uint32_t length;
    std::memcpy(&length, file.data() + at + 4, 4);
    // The loader is given the body, its length and the file's base, and the file is registered as
    // the game image before loading; both the loaded packages and the image are cleared at the end
    // so later tests start empty.
    GameFile_SetImage(file.data(), static_cast<uint32_t>(file.size()));
    ASSERT_TRUE(Extension_Load(file.data() + at + 8, length, file.data()));

    // Packages come back in the JSON's order, so "natives" is index 0 and "empty" index 1.
    ASSERT_EQ(Extension_PackageCount(), 2);
    const CExtensionPackage* natives = Extension_Package(0);
    ASSERT_NE(natives, nullptr);
    EXPECT_EQ(natives->name, "natives");
    ASSERT_EQ(natives->files.size(), 2u);
    const CExtensionFile& f = natives->files[0];
    EXPECT_EQ(f.fileName, "natives.dll");
    EXPECT_EQ(f.initFunction, "natives_start");
    EXPECT_EQ(f.finalFunction, "natives_stop");
    ASSERT_EQ(f.functions.size(), 2u);
    EXPECT_EQ(f.functions[0].name, "nat_add");
    EXPECT_EQ(f.functions[0].externalName, "nat_add") << "the symbol defaults to the name";
    EXPECT_EQ(f.functions[0].id, 3);
    // The default call and stdcall load as different kinds (12 and 11); "real" reads back as type
    // 2 and "string" as type 1, for return values and arguments alike.
    EXPECT_EQ(f.functions[0].kind, 12);
    EXPECT_EQ(f.functions[0].returnType, 2);
    EXPECT_EQ(f.functions[0].argumentCount, 2);
    EXPECT_EQ(f.functions[0].argumentTypes[0], 2);
    const CExtensionFunction& name = f.functions[1];
    EXPECT_EQ(name.externalName, "natives_name");
    EXPECT_EQ(name.kind, 11);
    EXPECT_EQ(name.returnType, 1);
    EXPECT_EQ(name.argumentTypes[0], 1);
    EXPECT_EQ(name.argumentTypes[1], 2);
    EXPECT_EQ(natives->files[1].fileName, "other.so");
    EXPECT_FALSE(natives->files[1].initFunction.size());
    EXPECT_TRUE(Extension_Package(1)->files.empty());
    Extension_FreeAll();
    GameFile_SetImage(nullptr, 0);
}

TEST(ExtensionPack, WithoutTheFileThereIsNoChunk) {
    SourceDir src;
    gamepack::src::PackedGame packed;
    std::string error;
    ASSERT_TRUE(src.Pack(&packed, &error)) << error;
    // With no extensions.json the packed game has no extensions value, and the written file lists
    // no EXTN id.
    EXPECT_FALSE(packed.game.extensions.has_value());
    const std::vector<std::string> ids = gamepack::ListChunks(gamepack::WriteGame(packed.game));
    EXPECT_EQ(std::find(ids.begin(), ids.end(), "EXTN"), ids.end());
}

// Each case must fail the pack with exactly the given message, path included: a reserved package
// name, a missing or empty required key, an unknown key, an id out of range, an unknown return
// type, more than 16 arguments, a non-real argument beyond 4, an id repeated within a file, or a
// function name repeated across packages.
TEST(ExtensionPack, MistakesNameTheirKey) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"DrovanGames": {"files": []}})",
         "extensions.json: DrovanGames: the package name \"DrovanGames\" is reserved (the runner drops it)"},
        {R"({"p": {}})", "extensions.json: p.files: missing (the key is required)"},
        {R"({"p": {"files": [{"file": ""}]}})", "extensions.json: p.files[0].file: the library name is empty"},
        {R"({"p": {"files": [{"file": "a.so", "kind": 2}]}})", "extensions.json: p.files[0].kind: unknown key"},
        {R"({"p": {"files": [{"file": "a.so", "functions": {"f": {}}}]}})",
         "extensions.json: p.files[0].functions.f.id: missing (the key is required)"},
        {R"({"p": {"files": [{"file": "a.so", "functions": {"f": {"id": -1}}}]}})",
         "extensions.json: p.files[0].functions.f.id: expected an integer from 0 to 2146983647, found -1"},
        {R"({"p": {"files": [{"file": "a.so", "functions": {"f": {"id": 1, "returns": "int"}}}]}})",
         "extensions.json: p.files[0].functions.f.returns: expected one of \"real\", \"string\", found \"int\""},
        {R"({"p": {"files": [{"file": "a.so", "functions": {"f": {"id": 1, "external": ""}}}]}})",
         "extensions.json: p.files[0].functions.f.external: the symbol name is empty"},
        {R"({"p": {"files": [{"file": "a.so", "functions": {"f": {"id": 1, "arguments":
            ["real","real","real","real","real","real","real","real","real","real","real","real","real","real",
             "real","real","real"]}}}]}})",
         "extensions.json: p.files[0].functions.f.arguments: expected an array of 0 to 16 elements, found 17"},
        {R"({"p": {"files": [{"file": "a.so", "functions": {"f": {"id": 1, "arguments":
            ["real","real","real","real","string"]}}}]}})",
         "extensions.json: p.files[0].functions.f.arguments: a function of more than 4 arguments takes reals only"},
        {R"({"p": {"files": [{"file": "a.so", "functions": {"f": {"id": 1}, "g": {"id": 1}}}]}})",
         "extensions.json: p.files[0].functions.g: the id 1 is also used at p.files[0].functions.f"},
        {R"({"p": {"files": [{"file": "a.so", "functions": {"f": {"id": 1}}}]},
             "q": {"files": [{"file": "b.so", "functions": {"f": {"id": 2}}}]}})",
         "extensions.json: q.files[0].functions.f: the function name \"f\" is also used at p.files[0].functions.f"},
    };
    for (const Case& k : cases) {
        // A fresh source folder per case keeps one case's file from leaking into the next.
        SourceDir src;
        src.Write("extensions.json", k.text);
        gamepack::src::PackedGame packed;
        std::string error;
        EXPECT_FALSE(src.Pack(&packed, &error)) << k.message;
        EXPECT_EQ(error, k.message);
    }
}

}  // namespace

}  // namespace gamepack_extension_pack_test
