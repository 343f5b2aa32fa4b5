// Mutated game files must load or fail cleanly: no crash, no read or write
// outside the image (run under AddressSanitizer by scripts/sanitize.sh).
#include <cstdlib>
#include <cstring>
#include <random>

#include "tests/runner/loader_fixture.h"
#include "tools/gamepack/chunk_writers.h"

namespace runner_fuzz_test {

using namespace loader_test;

namespace {

// Every chunk kind the loader reads itself, with reference chains through
// bytecode, code locals, texture pages, and the script-runtime chunks.
std::vector<uint8_t> RichFixture(uint8_t version) {
    using namespace gamepack;
    FormWriter w;
    HeaderDesc h;
    h.version = version;
    h.roomOrder = {0, 1};
    WriteGEN8(w, h);
    OptionsDesc o;
    o.constants = {{"@@SleepMargin", "5"}, {"VersionMajor", "1"}};
    WriteOPTN(w, o);
    // Descriptions are named values: nested brace lists passed straight to a
    // call have lost their backing arrays under the sanitizer build.
    LanguagesDesc languages;
    languages.textNames = {"hello"};
    languages.languages = {LanguageDesc{"en", "", {"Hello"}}, LanguageDesc{"nl", "NL", {"Hallo"}}};
    WriteLANG(w, languages);
    // Texture pages: one entry whose page number (at +20) is 0.
    w.BeginChunk("TPAG");
    w.U32(1);
    Label page = w.NewLabel();
    w.LabelRef(page);
    w.Place(page);
    w.Zeros(20);
    w.U16(0);
    w.U16(0);
    w.BeginChunk("TXTR");
    w.U32(1);
    Label entry = w.NewLabel(), data = w.NewLabel();
    w.LabelRef(entry);
    w.Place(entry);
    w.U32(1);
    w.U32(2);
    w.LabelRef(data);
    w.Place(data);
    w.Bytes("\x89PNG....", 8);
    const std::vector<ScriptDesc> scripts = {ScriptDesc{true, "alpha", 0}, ScriptDesc{false, "", 0}};
    WriteSCPT(w, scripts);
    TimelineDesc timeline;
    timeline.name = "tl";
    timeline.moments = {MomentDesc{0, {1, 2, 3, 4}}, MomentDesc{10, {}}};
    WriteTMLN(w, {timeline});
    WriteCodeIndexList(w, "GLOB", {2, 3});
    Label f0 = w.NewLabel(), f1 = w.NewLabel(), v0 = w.NewLabel(), v1 = w.NewLabel();
    std::vector<CodeDesc> code;
    for (const CompiledFunction* f = kFunctions; f->name; ++f) code.push_back({f->name, {}, 1, 0, 0, {}});
    code[1].bytecode = {0xD9020003u, 0, 0xC0050000u, 0xA0000000u, 0xD9020001u, 0, 0x43000000u, 1, 2, 0xC0050000u, 0};
    code[1].labels = {{0, f0}, {2, v0}, {4, f1}, {9, v1}};
    WriteCODE(w, code, version);
    VariablesDesc vars;
    vars.globals = 2;
    vars.instances = 2;
    vars.entries = {{"score_total", -1, 0, {v0, v1}}, {"score", -5, -6, {}}};
    WriteVARI(w, vars, version);
    WriteFUNC(w, {{"instance_create", {f0, f1}}, {"show_debug_message", {}}}, {{"krl_Script_alpha", {"i", "j"}}},
              version);
    WriteCodeIndexList(w, "KREN", {1});
    w.StringChunk();
    return w.Finish();
}

void Mutate(std::vector<uint8_t>& file, std::mt19937& rng) {
    const uint32_t special[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFAu, 0x10000u};
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && file.size() > 16; ++e) {
        size_t size = file.size();
        switch (rng() % 5) {
            case 0:  // flip bits of one byte
                file[8 + rng() % (size - 8)] ^= static_cast<uint8_t>(1u << (rng() % 8));
                break;
            case 1: {  // a word becomes a boundary value or an offset near the end
                size_t at = 8 + (rng() % ((size - 12) / 4)) * 4;
                uint32_t v = rng() % 2 ? special[rng() % 7] : static_cast<uint32_t>(size - rng() % 16);
                std::memcpy(file.data() + at, &v, 4);
                break;
            }
            case 2: {  // a random word anywhere
                size_t at = 8 + rng() % (size - 12);
                uint32_t v = static_cast<uint32_t>(rng());
                std::memcpy(file.data() + at, &v, 4);
                break;
            }
            case 3: {  // truncate, keeping the container length consistent
                file.resize(8 + rng() % (size - 8));
                uint32_t len = static_cast<uint32_t>(file.size() - 8);
                std::memcpy(file.data() + 4, &len, 4);
                break;
            }
            default: {  // a small count or length goes up by a little
                size_t at = 8 + (rng() % ((size - 12) / 4)) * 4;
                uint32_t v = GameFile_U32(file.data() + at) + 1 + rng() % 64;
                std::memcpy(file.data() + at, &v, 4);
                break;
            }
        }
    }
}

}  // namespace

TEST_F(LoaderTest, MutatedFilesLoadOrFailWithoutCrashing) {
    const std::vector<uint8_t> bases[] = {RichFixture(15), RichFixture(14), gamepack::WriteGame(SmallGame())};
    for (const auto& base : bases) {
        std::vector<uint8_t> copy = base;
        ::testing::internal::CaptureStdout();
        bool ok = Load(copy);
        std::string out = ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << "the unmutated fixture loads: " << out;
        TearDown();
        SetUp();
    }
    std::mt19937 rng(20261212);
    int iterations = 3000;
    if (const char* n = std::getenv("LOADER_FUZZ_ITERATIONS")) iterations = std::atoi(n);
    int failed = 0;
    for (int i = 0; i < iterations; ++i) {
        std::vector<uint8_t> file = bases[i % 3];
        Mutate(file, rng);
        GameFile_SetExitHook(RecordExit);
        Error_SetCaptureHook(CaptureError);
        ::testing::internal::CaptureStdout();
        bool ok = Load(file);
        ::testing::internal::GetCapturedStdout();
        failed += ok ? 0 : 1;
        TearDown();
        SetUp();
    }
    // Some mutations break something the loader notices; others leave a
    // file that still loads (a changed name, count or reference).
    EXPECT_GT(failed, 0);
    EXPECT_LT(failed, iterations);
}

}  // namespace runner_fuzz_test
