// Files the runner reads beside the game can be edited by anyone: mutated
// options files, debug side files and 3D model texts (loaded from a file and
// from a buffer) must be read without a hang, a crash or undefined behaviour
// (run under the sanitizers by scripts/sanitize.sh, which raises the
// iteration count through HOSTILE_INPUT_FUZZ_ITERATIONS).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/buffer.h"
#include "engine/data/byte_buffer.h"
#include "engine/data/file_parent_directory.h"
#include "engine/data/ini_file.h"
#include "engine/draw/d3d_model.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/runner/debug_side_file.h"
#include "engine/runner/options.h"
#include "engine/builtins/virtual_button.h"
#include "engine/script/debug_info.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/runner/loader_fixture.h"

namespace runner_hostile_input_test {

using namespace loader_test;

namespace {

int Iterations() {
    int iterations = 500;
    if (const char* n = std::getenv("HOSTILE_INPUT_FUZZ_ITERATIONS")) iterations = std::atoi(n);
    return iterations;
}

const char kOptions[] =
    "[Linux]\nDisplayName=\"Game\"\nOrientLandscape=True\nOrientPortrait=False\nDebug=0\nTrace=0\n"
    "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=\"3\"\n"
    "[IO_BUTTON_0]\nX=10\nY=20\nW=30\nH=40\nU=5\nV=6\nKEY=VK_SPACE\n"
    "[IO_BUTTON_1]\nX=100\nY=0\nW=64\nH=64\nKEY=MB_LEFT\nBUTTON=MB_RIGHT\n"
    "[IO_BUTTON_2]\nX=-5\nW=2\nKEY=Q\n";

// One to four edits a user could make to a text, each at a random place and
// of one of `kinds` kinds: 1 changes a byte, 2 cuts the text there, 3 repeats
// a piece of up to `longestPiece` bytes there; the others (0, and any past 3)
// are the format's own, made by own(text, at, kind).
template <typename Own>
void MutateWith(std::string& text, std::mt19937& rng, uint32_t kinds, uint32_t longestPiece, Own&& own) {
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const size_t at = rng() % text.size();
        const uint32_t kind = rng() % kinds;
        switch (kind) {
            case 1:
                text[at] = static_cast<char>(rng() % 256);
                break;
            case 2:
                text.resize(at);
                break;
            case 3:
                text.insert(at, text.substr(rng() % text.size(), 1 + rng() % longestPiece));
                break;
            default:
                own(text, at, kind);
                break;
        }
    }
}

// Options edits: besides the common ones, numbers swapped for boundary
// values and sections repeated.
void MutateText(std::string& text, std::mt19937& rng) {
    static const char* const kNumbers[] = {"2147483647", "-2147483648", "4294967296", "99999999999999999999",
                                           "-1", "0", "\"2147483647\"", "1e40", "nan"};
    MutateWith(text, rng, 5, 40, [&rng](std::string& t, size_t at, uint32_t kind) {
        if (kind == 0) {  // the number after the next '=' becomes a boundary value
            size_t eq = t.find('=', at);
            if (eq == std::string::npos) eq = t.find('=');
            size_t end = t.find('\n', eq);
            if (end == std::string::npos) end = t.size();
            t.replace(eq + 1, end - eq - 1, kNumbers[rng() % 9]);
        } else {
            t.insert(at, "\n[IO_BUTTON_" + std::to_string(rng() % 200) + "]\nW=2147483647\nX=1\n");
        }
    });
}

}  // namespace

TEST(HostileInput, MutatedOptionsFilesAreReadWithoutFaults) {
    // The options keep pointers into the file they read: put them back after.
    const auto savedOptions = g_OptionsFile;
    const auto savedStartup = g_StartupOptions;
    test_support::CaptureConsole quiet;
    tagIConsole* const console = MainConsole;
    MainConsole = &quiet;
    VirtualButton_InitTable();
    std::mt19937 rng(31);
    const int iterations = Iterations();
    for (int i = 0; i < iterations; ++i) {
        std::string text = kOptions;
        MutateText(text, rng);
        IniFile ini;
        ini.OpenFromString(text.c_str());
        Options_ReadLinux(&ini);
        g_OptionsFile = savedOptions;
        VirtualButton_ClearAll();
        VirtualButton_ReadOptions(&ini);
        for (int k = 0; k < VIRTUAL_BUTTON_SLOTS; ++k) {
            const VirtualButton& b = *VirtualButton_Slot(k);
            if (b.flags == 0) continue;
            // Far edges never wrap below their start.
            ASSERT_GE(static_cast<int64_t>(b.right), std::min<int64_t>(b.x, b.x + int64_t{b.width})) << text;
            ASSERT_GE(static_cast<int64_t>(b.bottom), std::min<int64_t>(b.y, b.y + int64_t{b.height})) << text;
        }
    }
    VirtualButton_ResetTable();
    g_StartupOptions = savedStartup;
    MainConsole = console;
}

TEST_F(LoaderTest, MutatedDebugSideFilesAreReadWithoutFaults) {
    GameFile_SetUseCompiledCode(false);
    gamepack::GameDescription g = SmallGame();
    g.code[1].bytecode = {0x84000007u, 0x9C000000u};
    g.code[2].bytecode = {0x84000007u, 0x9C000000u};
    std::vector<uint8_t> file = gamepack::WriteGame(g);
    ASSERT_TRUE(Load(file));
    const CodeSource loaded = Code_GetSource();

    // DBGI: a table of three entries, two source texts with line
    // directives near the integer limits, and record blocks pointing into them.
    Bytes dbgi;
    dbgi.u32(0).u32(3);
    dbgi.u32(0).u32(0);
    dbgi.u32(48).u32(0);  // code 1: text, records patched below
    dbgi.u32(0).u32(0);   // code 2: text and records patched below
    dbgi.text("a\n#line scr 2147483647\nb\nc\n");
    const uint32_t second = static_cast<uint32_t>(dbgi.size() + 16);
    dbgi.text("x\n#line other -2147483648\ny\n#line third 2147483646\nz\nw");
    while (dbgi.size() % 4) dbgi.u8(0);
    const uint32_t records = static_cast<uint32_t>(dbgi.size() + 16);
    dbgi.u32(8).u32(0).u32(3).u32(4).u32(27).u32(8).u32(30).u32(12).u32(9999);
    std::memcpy(&dbgi.b[8 + 8 + 4], &records, 4);
    std::memcpy(&dbgi.b[8 + 16], &second, 4);
    std::memcpy(&dbgi.b[8 + 16 + 4], &records, 4);
    const std::vector<uint8_t> side = Form({{"DBGI", dbgi.b}, {"INST", {2, 0, 0, 0, 1, 2, 3, 4}}});

    std::mt19937 rng(1231);
    const int iterations = Iterations();
    for (int i = 0; i < iterations; ++i) {
        std::vector<uint8_t> bytes = side;
        if (i > 0) {
            const int edits = 1 + static_cast<int>(rng() % 4);
            for (int e = 0; e < edits; ++e) {
                const size_t at = rng() % bytes.size();
                if (rng() % 2) bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
                else if (at + 4 <= bytes.size()) {
                    const uint32_t special[] = {0u, 0x7FFFFFFFu, 0xFFFFFFFFu, static_cast<uint32_t>(bytes.size())};
                    std::memcpy(&bytes[at & ~size_t{3}], &special[rng() % 4], 4);
                }
            }
        }
        auto* image = static_cast<uint8_t*>(MM_ALLOC(bytes.size()));
        std::memcpy(image, bytes.data(), bytes.size());
        DebugSideFile_Read(image, static_cast<uint32_t>(bytes.size()));
        CodeSource s = loaded;
        s.debugImage = DebugSideFile_Get().image;
        s.debugImageSize = DebugSideFile_Get().size;
        s.debugInfo = DebugSideFile_Get().debugInfo;
        s.debugInfoLength = DebugSideFile_Get().debugInfoLength;
        Code_SetSource(s);
        for (int32_t index = 0; index < 3; ++index) {
            CCode code(index, 0);
            if (code.text == nullptr || code.debugRecords == nullptr) continue;
            for (int32_t offset = 0; offset < 16; offset += 4) {
                const DebugRecord* r = DebugInfo_FindEntry(code.debugRecords, offset);
                char* name = nullptr;
                DebugInfo_GetSourceLine(r, code.text, &name);
                DebugInfo_GetLineText(r, code.text);
                MM_FREE(name);
            }
        }
        if (i == 0) {
            // The unmutated file resolves through the directives, clamped.
            CCode first(1, 0);
            ASSERT_NE(first.debugRecords, nullptr);
            EXPECT_EQ(DebugInfo_GetSourceLine(DebugInfo_FindEntry(first.debugRecords, 8), first.text, nullptr),
                      2147483647);
        }
        Code_SetSource(loaded);
        DebugSideFile_Release();
    }
}

namespace {

// Numbers no model writer means: beyond the int and float ranges, not a
// number, infinite, and just past the ends of the int range.
const char* const kModelNumbers[] = {"1e30", "-1e30",  "nan",    "-nan",       "inf",        "-inf",
                                     "1e39", "-1e39", "3.4e38", "2147483648", "-2147483649"};

// A model of every command kind, 0 to 15, with ordinary numbers.
std::string EveryKindModel() {
    std::string text = "100\n16\n";
    for (int kind = 0; kind < 16; ++kind) {
        text += std::to_string(kind);
        for (int slot = 0; slot < 10; ++slot) text += " " + std::to_string(slot + 2) + ".25";
        text += "\n";
    }
    return text;
}

// Model text edits: besides the common ones, a number swapped for one of
// kModelNumbers.
void MutateModel(std::string& text, std::mt19937& rng) {
    MutateWith(text, rng, 4, 60, [&rng](std::string& t, size_t at, uint32_t) {
        // The number after the next space.
        size_t start = t.find(' ', at);
        if (start == std::string::npos) return;
        ++start;
        const size_t end = t.find_first_of(" \n", start);
        t.replace(start, (end == std::string::npos ? t.size() : end) - start,
                  kModelNumbers[rng() % (sizeof kModelNumbers / sizeof kModelNumbers[0])]);
    });
}

// d3d_model_load from a file of the save area and d3d_model_load_buffer, on
// the recording GL table; each loaded model is drawn.
class ModelTextInput : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RecordingDevice_StartCounting();
        Function_FreeAll();
        ModelBuiltins_Register();
        saved_ = MainConsole;
        MainConsole = &quiet_;
        // One file a process: ctest runs the tests of this fixture side by
        // side, over one save area.
        name_ = "hostile_model_" + std::to_string(static_cast<long>(getpid())) + ".txt";
        ASSERT_EQ(LoadSave_SaveAreaPath(path_, sizeof path_, name_.c_str()), 0);
        File_EnsureParentDirectory(path_);
        model_ = D3DModel_Create();
        buffer_ = Buffer_New(64, 1, 1);
        ASSERT_GE(buffer_, 0);
    }
    void TearDown() override {
        Buffer_Free(buffer_);
        D3DModel_FreeAll();
        std::remove(path_);
        MainConsole = saved_;
        Function_FreeAll();
        RecordingDevice_StopCounting();
        EngineTest::TearDown();
    }
    // Loads the text through both paths, drawing what each loaded; answers
    // the commands each path loaded.
    std::pair<size_t, size_t> LoadAndDraw(const std::string& text) {
        {
            std::ofstream out(path_, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        Call("d3d_model_load", {ScriptValue::Real(model_), test_support::Str(name_.c_str())});
        const size_t fromFile = D3DModel_Get(model_)->Commands().size();
        Draw();
        Buffer_Standard* b = Buffer_Get(buffer_);
        b->Seek(0, 0);
        b->usedSize = 0;
        b->WriteRaw(text.data(), 1, static_cast<int32_t>(text.size()));
        Call("d3d_model_load_buffer", {ScriptValue::Real(model_), ScriptValue::Real(buffer_)});
        const size_t fromBuffer = D3DModel_Get(model_)->Commands().size();
        Draw();
        quiet_.text.clear();
        return {fromFile, fromBuffer};
    }
    void Draw() const {
        Call("d3d_model_draw", {ScriptValue::Real(model_), ScriptValue::Real(10), ScriptValue::Real(20),
                                ScriptValue::Real(0), ScriptValue::Real(-1)});
    }
    static void Call(const char* name, std::vector<ScriptValue> args) {
        ScriptValue r = test_support::CallBuiltin(name, std::move(args));
        ScriptValue_Free(&r);
    }

    std::string name_;
    char path_[1024] = {};
    int32_t model_ = -1;
    int32_t buffer_ = -1;
    test_support::CaptureConsole quiet_;
    tagIConsole* saved_ = nullptr;
};

}  // namespace

TEST_F(ModelTextInput, NumbersNoWriterMeansInEverySlotOfEveryKindAreRead) {
    const std::string text = EveryKindModel();
    const std::pair<size_t, size_t> whole{16, 16};
    ASSERT_EQ(LoadAndDraw(text), whole) << "the unedited model loads";
    for (int kind = 0; kind < 16; ++kind) {
        for (int slot = 0; slot < 10; ++slot) {
            for (const char* number : kModelNumbers) {
                // Line 2 + kind, the number after the kind and `slot` others.
                std::string edited = text;
                size_t at = edited.find('\n', edited.find('\n') + 1) + 1;
                for (int k = 0; k < kind; ++k) at = edited.find('\n', at) + 1;
                for (int s = 0; s <= slot; ++s) at = edited.find(' ', at) + 1;
                edited.replace(at, edited.find_first_of(" \n", at) - at, number);
                // Every number reads: an integer slot beyond the int range
                // holds its nearer end.
                EXPECT_EQ(LoadAndDraw(edited), whole) << edited;
            }
        }
    }
}

TEST_F(ModelTextInput, MutatedModelTextsAreReadWithoutFaults) {
    std::mt19937 rng(0x3D0DE1u);
    const int iterations = Iterations();
    const std::string text = EveryKindModel();
    for (int i = 0; i < iterations; ++i) {
        std::string mutated = text;
        MutateModel(mutated, rng);
        const std::pair<size_t, size_t> loaded = LoadAndDraw(mutated);
        // A file and a buffer of the same text read alike.
        ASSERT_EQ(loaded.first, loaded.second) << mutated;
    }
}

}  // namespace runner_hostile_input_test
