// Fonts from TrueType files: font_add of DejaVuSans.ttf (the whole character
// map measured, the glyph cache page made), and the first draw of 1,000
// distinct glyphs of it (each rasterised into the cache, which cycles), on
// the recording GL table.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/assets/font.h"
#include "engine/assets/font_table.h"
#include "engine/assets/resources.h"
#include "engine/assets/truetype_font.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/gfx/display.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/capture_console.h"
#include "tests/draw/save_area.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/gfx_support/recording_gl.h"

namespace {

// The face path is absolute; if the file is missing or empty, both benchmarks skip.
constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The device on the recording table, a save area holding the face, and a
// quiet console, for one benchmark.
class Setting {
public:
    // The save area is built first, as a member, then the console is swapped, counting started and
    // fonts initialised, and finally the face is copied into the save area under the name font_add
    // reads.
    Setting() : save_("font_add_bench") {
        saved_ = MainConsole;
        MainConsole = &quiet_;
        RecordingDevice_StartCounting();
        Font_Init();
        std::ifstream in(kFace, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // ok is true only when bytes were read and the save-file write succeeded.
        ok_ = !bytes.empty() &&
              LoadSave_WriteSaveFile("dejavusans.ttf", bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    // Teardown runs in reverse: fonts, the batch, counting, then the console. The save area member
    // goes away after this body.
    ~Setting() {
        Font_Shutdown();
        Batch_Reset();
        RecordingDevice_StopCounting();
        MainConsole = saved_;
    }
    bool ok() const { return ok_; }

private:
    drawtest::TemporarySaveArea save_;
    test_support::CaptureConsole quiet_;
    tagIConsole* saved_ = nullptr;
    bool ok_ = false;
};

void BM_FontAddDejaVuSans(benchmark::State& state) {
    Setting setting;
    if (!setting.ok()) {
        state.SkipWithError("no DejaVu font");
        return;
    }
    int32_t glyphs = 0;
    for (auto _ : state) {
        // A fresh font for characters 32 to 127 at size 12 is added and deleted in every
        // iteration, so each add builds everything again.
        const int32_t font = Font_AddTrueType("dejavusans.ttf", false, false, 32, 127, 12);
        glyphs = Font_Get(font)->GlyphCount();
        Font_Delete(font);
    }
    // The glyph count comes from the last iteration.
    state.counters["glyphs"] = glyphs;
}
BENCHMARK(BM_FontAddDejaVuSans)->Unit(benchmark::kMillisecond);

void BM_FirstDrawOf1000Glyphs(benchmark::State& state) {
    Setting setting;
    if (!setting.ok()) {
        state.SkipWithError("no DejaVu font");
        return;
    }
    int64_t renders = 0, lookups = 0;
    uint64_t flushes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // All setup, including the font covering 0 to 255, runs with timing paused.
        const int32_t font = Font_AddTrueType("dejavusans.ttf", false, false, 0, 255, 12);
        const CFontKR* f = Font_Get(font);
        // 1,000 distinct characters of the face, from 'A' on.
        std::vector<uint32_t> line;
        // The duplicate check only compares with the previous character, and collection stops at
        // 1,000 characters or at the end of the glyphs.
        for (int32_t i = 0; i < f->GlyphCount() && line.size() < 1000; ++i)
            if (f->Glyph(i)->character >= 'A' && (line.empty() || line.back() != f->Glyph(i)->character))
                line.push_back(f->Glyph(i)->character);
        // The zero ends the character string that Draw reads.
        line.push_back(0);
        // Clearing the recorded calls makes drawCalls count only this draw and flush.
        Recorder().ClearCalls();
        state.ResumeTiming();
        f->Draw(line.data(), 0xFFFFFFFFu, 0, 20, 1.0f);
        Batch_Flush();
        state.PauseTiming();
        // The counters are read before Font_Delete, and the last iteration's values are the ones
        // reported.
        renders = f->TrueType()->cache.renders;
        lookups = f->TrueType()->kerningLookups;
        flushes = Recorder().drawCalls;
        Font_Delete(font);
        state.ResumeTiming();
    }
    state.counters["renders"] = static_cast<double>(renders);
    state.counters["kerning lookups"] = static_cast<double>(lookups);
    state.counters["draw calls"] = static_cast<double>(flushes);
}
BENCHMARK(BM_FirstDrawOf1000Glyphs)->Unit(benchmark::kMillisecond);

}  // namespace
