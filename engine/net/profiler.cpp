/*
 * Times nested sections as a call tree. Push finds or adds a child of the current record by kind
 * and id. Pop adds the elapsed time to that record and returns to the parent, measured on a clock
 * that has the profiler's own bookkeeping time subtracted. BeginFrame and EndFrame bracket each
 * frame; when streaming is on, EndFrame also appends every record's time for that frame to a word
 * stream. WriteToBuffer packs the totals, the tree and the stream, then resets. DumpToFile merges
 * records by key into a sorted text table. Init must run first.
 */
#include "engine/net/profiler.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/script/ibuffer.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/timing.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/code.h"

// ProfileSection and AddTime check this. BeginFrame sets it from active_ and paused_; SetPaused,
// SetActive and Free can clear it.
bool CProfiler::enabled = false;
CProfiler g_Profiler;

namespace {

// Indexed by marker id. Ids 14, 18, 19 and 22 to 24 have names here but no ProfileMarker constant.
constexpr const char* kMarkerNames[ProfileMarker::Count] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
    "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush",
    "SpriteDraw", "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process",
    "RoomSpeedSync", "DoAStep", "RoundTrip", "ProfileCode", "TickDebugger",
    "Start_Frame", "End_Frame"};

constexpr const char* kPlatformNames[19] = {
    "Win32", "MacOSX", "PSP", "iOS", "Android", "Symbian", "Linux", "WindowsPhone", "Tizen", "Windows8Native",
    "WiiU", "3DS", "PSVita", "BB10", "PS4", "XboxOne", "PS3", "Xbox360", "Windows UWP"};
// The dump header only ever reads this entry of the platform table.
constexpr int kProfilerPlatformLinux = 6;

// Shared by every profiler; SetClock replaces it for all of them.
CProfiler::Clock g_Clock = Timing_Time;

// A key holds the kind in its top 4 bits and the id in the low 28 bits. For example, kind 6 with
// id 21 gives key 0x60000015, which CodeOf turns into 600021.
uint32_t KindOf(uint32_t key) { return key >> 28; }
uint32_t IdOf(uint32_t key) { return key & 0x0FFFFFFFu; }
uint32_t CodeOf(uint32_t key) { return IdOf(key) + KindOf(key) * 100000u; }

void WriteS32(IBuffer* b, int32_t v) {
    ScriptValue x = ScriptValue::Real(v);
    b->Write(6, &x);
}
void WriteU32(IBuffer* b, uint32_t v) {
    ScriptValue x = ScriptValue::Real(v);
    b->Write(5, &x);
}
void WriteF32(IBuffer* b, float v) {
    ScriptValue x = ScriptValue::Real(v);
    b->Write(8, &x);
}

void WriteLine(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Text longer than the 1022-byte line is cut before the newline is added.
void WriteLine(FILE* f, const char* format, ...) {
    char line[1022];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(f, "%s\n", line);
}

}  // namespace

const char* ProfileMarker_Name(uint32_t marker) {
    return marker < ProfileMarker::Count ? kMarkerNames[marker] : "<?>";
}

void CProfiler::SetClock(Clock clock) { g_Clock = clock ? clock : Timing_Time; }

uint64_t CProfiler::Now() const { return static_cast<uint64_t>(g_Clock()); }

// Record 0 is the root: it has key 0 and is the parent of every top-level section.
void CProfiler::AppendRoot() {
    records_.clear();
    records_.push_back(ProfileRecord{0, 0, 0, -1, -1, 0});
    current_ = 0;
}

// With a dump file the profiler is active at once; without one it waits for SetActive. In both
// cases enabled stays false until a BeginFrame finds it active and not paused.
void CProfiler::Init(const char* dumpFile, int32_t intervalSeconds, const char* gameFile, bool format2) {
    initialised_ = true;
    active_ = paused_ = inFrame_ = false;
    dumpMode_ = dumpFile != nullptr;
    streamOn_ = dumpFile == nullptr && !format2;
    lastDump_ = 0;
    interval_ = intervalSeconds;
    frameCount_ = 0;
    frameStart_ = totalFrame_ = totalWall_ = stepStart_ = totalStep_ = lastStep_ = 0;
    overhead_ = publishedOverhead_ = 0;
    samples_.clear();
    samples_.reserve(10);
    records_.reserve(128);
    enabled = false;
    AppendRoot();
    stream_.clear();
    if (streamOn_) stream_.reserve(32768);
    codeNames_.clear();
    codeNamesBuilt_ = false;
    gameFile_ = gameFile ? gameFile : "";
    dumpFile_.clear();
    if (dumpMode_) {
        active_ = true;
        // A bare file name goes into the save area; a path that has a directory is used as given.
        char* dir = Path_GetDirectory(dumpFile);
        bool hasDir = dir != nullptr && dir[0] != '\0';
        if (dir) MM_FREE(dir);
        if (hasDir) {
            dumpFile_ = dumpFile;
        } else {
            char path[1024];
            LoadSave_SaveAreaPath(path, sizeof path, dumpFile);
            dumpFile_ = path;
        }
    }
}

// Scans the current record's children one by one and appends a missing key at the end of the
// sibling chain. Each distinct nesting path therefore gets its own record, in the order it was
// first seen, and records stay until Reset or Init.
int32_t CProfiler::FindOrAddChild(uint32_t kind, uint32_t id) {
    const uint32_t key = (kind << 28) | (id & 0x0FFFFFFFu);
    int32_t last = -1;
    for (int32_t c = records_[static_cast<size_t>(current_)].firstChild; c != -1;
         c = records_[static_cast<size_t>(c)].nextSibling) {
        if (records_[static_cast<size_t>(c)].key == key) return c;
        last = c;
    }
    const int32_t index = static_cast<int32_t>(records_.size());
    records_.push_back(ProfileRecord{key, 0, 0, -1, -1, 0});
    if (last == -1) {
        records_[static_cast<size_t>(current_)].firstChild = index;
    } else {
        records_[static_cast<size_t>(last)].nextSibling = index;
    }
    return index;
}

// The time spent finding the record is added to overhead_, and start is taken as t1 minus the
// overhead. For example, t1 = 1000 with overhead 30 gives start 970, so this bookkeeping never
// counts as section time.
void CProfiler::Push(uint32_t kind, uint32_t id) {
    const uint64_t t0 = Now();
    const int32_t r = FindOrAddChild(kind, id);
    current_ = r;
    samples_.push_back(ProfileSample{kind, id, r, 0});
    const uint64_t t1 = Now();
    overhead_ += t1 - t0;
    samples_.back().start = t1 - overhead_;
}

void CProfiler::Pop() {
    // Mended: a section opened before a frame start that emptied the stack
    // (profiling paused and resumed inside it) would pop an empty stack and
    // read before its start.
    if (samples_.empty()) return;
    const uint64_t t = Adjusted();
    const ProfileSample s = samples_.back();
    samples_.pop_back();
    // Elapsed time is measured on the same adjusted clock as start. total gains only its low 32
    // bits, and frameTime wraps at 32 bits.
    const uint64_t elapsed = t - s.start;
    ProfileRecord& r = records_[static_cast<size_t>(s.record)];
    r.calls += 1;
    r.total += elapsed & 0xFFFFFFFFull;
    r.frameTime += static_cast<uint32_t>(elapsed);
    current_ = samples_.empty() ? 0 : samples_.back().record;
}

// stepStart_ is read on the adjusted clock, so the lastStep_ that EndStep computes leaves out the
// profiler's overhead.
void CProfiler::BeginStep() {
    stepStart_ = Adjusted();
    lastStep_ = 0;
    Push(ProfileKind::Marker, ProfileMarker::DoAStep);
}

void CProfiler::EndStep() {
    Pop();
    lastStep_ = Adjusted() - stepStart_;
    totalStep_ += lastStep_;
}

void CProfiler::BeginFrame() {
    if (!active_) {
        enabled = false;
        // A zero frameStart_ makes the next running frame skip its wall-time addition, so time
        // spent inactive or paused is not counted.
        frameStart_ = 0;
        return;
    }
    enabled = !paused_;
    if (paused_) {
        frameStart_ = 0;
        return;
    }
    inFrame_ = true;
    publishedOverhead_ = overhead_;
    overhead_ = 0;
    // Sections still open are dropped with the stack, so every frame begins with an empty stack at
    // the root.
    samples_.clear();
    current_ = 0;
    const uint64_t t = Now();
    if (frameStart_ != 0) totalWall_ += t - frameStart_;
    frameStart_ = t;
}

void CProfiler::EndFrame() {
    inFrame_ = false;
    if (!enabled) return;
    ++frameCount_;
    const uint64_t t = Now();
    // The frame's overhead is excluded: 16700 microseconds elapsed with 200 of overhead gives
    // 16500.
    const uint64_t frameTime = t - frameStart_ - overhead_;
    totalFrame_ += frameTime;
    // Each frame streams its frame time, its last step time and the record count. Only when more
    // than the root exists, it then streams three words per record: the code, this frame's time
    // (which is then zeroed), and nextSibling in the high 16 bits over the low 16 bits of
    // firstChild. So nextSibling 3 with no child gives 0x0003FFFF.
    if (streamOn_) {
        const int32_t n = static_cast<int32_t>(records_.size());
        stream_.push_back(static_cast<int32_t>(frameTime));
        stream_.push_back(static_cast<int32_t>(lastStep_));
        stream_.push_back(n);
        if (n >= 2) {
            for (ProfileRecord& r : records_) {
                stream_.push_back(static_cast<int32_t>(CodeOf(r.key)));
                stream_.push_back(static_cast<int32_t>(r.frameTime));
                r.frameTime = 0;
                stream_.push_back(static_cast<int32_t>((static_cast<uint32_t>(r.nextSibling) << 16) |
                                                       (static_cast<uint32_t>(r.firstChild) & 0xFFFFu)));
            }
        }
    }
    // The first frame only starts the interval clock. After that, a dump happens once more than
    // interval_ seconds, counted in microseconds, have passed.
    if (dumpMode_ && interval_ > 0) {
        if (lastDump_ == 0) {
            lastDump_ = t;
        } else if (t - lastDump_ > static_cast<uint64_t>(interval_) * 1000000ull) {
            DumpToFile();
            lastDump_ = t;
        }
    }
}

// Charges a duration measured elsewhere to a child of the current record as one call, without
// opening a section; no overhead is subtracted.
void CProfiler::AddTime(uint32_t kind, uint32_t id, uint64_t microseconds) {
    if (!enabled) return;
    const int32_t r = FindOrAddChild(kind, id);
    records_[static_cast<size_t>(r)].calls += 1;
    records_[static_cast<size_t>(r)].total += microseconds;
    records_[static_cast<size_t>(r)].frameTime += static_cast<uint32_t>(microseconds);
}

// Pausing stops measurement at once; resuming takes effect at the next BeginFrame.
void CProfiler::SetPaused(bool p) {
    paused_ = p;
    if (p) enabled = false;
}

void CProfiler::SetActive(bool a) {
    // Mended: a debugger's status request turned on a profiler that was
    // never set up (a game whose header disables debugging), and the next
    // frame's first section read its empty record table. Such a profiler
    // stays off.
    active_ = a && initialised_;
    if (!a) enabled = false;
}

// Clears the totals and the record tree, but keeps the stream, overhead and dump settings.
void CProfiler::Reset() {
    frameCount_ = 0;
    totalStep_ = totalFrame_ = totalWall_ = 0;
    samples_.clear();
    AppendRoot();
}

// Writes a single 0 while a frame is open or before any frame has ended. Otherwise it writes: the
// frame count; the frame, step and wall totals in milliseconds; the record count; five values per
// record (only when more than the root exists); and a stream flag followed by the stream words.
// Afterwards everything sent is cleared, so each reply covers only the time since the previous
// one.
void CProfiler::WriteToBuffer(IBuffer* buffer) {
    if (inFrame_ || frameCount_ == 0) {
        WriteS32(buffer, 0);
        return;
    }
    WriteS32(buffer, frameCount_);
    WriteF32(buffer, static_cast<float>(static_cast<double>(totalFrame_) / 1000.0));
    WriteF32(buffer, static_cast<float>(static_cast<double>(totalStep_) / 1000.0));
    WriteF32(buffer, static_cast<float>(static_cast<double>(totalWall_) / 1000.0));
    const int32_t n = static_cast<int32_t>(records_.size());
    WriteS32(buffer, n);
    if (n >= 2) {
        for (const ProfileRecord& r : records_) {
            WriteU32(buffer, CodeOf(r.key));
            WriteU32(buffer, static_cast<uint32_t>(r.calls));
            WriteU32(buffer, static_cast<uint32_t>(r.total));
            WriteS32(buffer, r.firstChild);
            WriteS32(buffer, r.nextSibling);
        }
    }
    if (streamOn_) {
        WriteU32(buffer, 1);
        for (int32_t w : stream_) WriteU32(buffer, static_cast<uint32_t>(w));
        stream_.clear();
    } else {
        WriteU32(buffer, 0);
    }
    Reset();
}

void CProfiler::DumpToFile() {
    // Mode w replaces the previous dump each time.
    FILE* f = std::fopen(dumpFile_.c_str(), "w");
    MainConsole->Output("Dumping profile data to %s\n", dumpFile_.c_str());
    if (!f) {
        MainConsole->Output("...FAILED to open file\n");
        return;
    }
    // The code name table is built on the first dump and reused by later ones.
    if (!codeNamesBuilt_) {
        // One entry per code object, by code index; code objects whose
        // index lies outside the table leave no name.
        const int32_t count = Code_ListCount();
        codeNames_.assign(static_cast<size_t>(count > 0 ? count : 0), nullptr);
        for (const CCode* code = Code_ListHead(); code != nullptr; code = code->next) {
            if (code->index < 0 || code->index >= count) continue;
            codeNames_[static_cast<size_t>(code->index)] = code->name;
        }
        codeNamesBuilt_ = true;
    }
    struct Entry {
        uint32_t key;
        uint64_t calls;
        uint64_t total;
    };
    std::vector<Entry> entries;
    // Records with the same key are merged across tree positions, and the root is skipped. The
    // stable sort puts the largest total first and keeps first-seen order among ties.
    for (size_t i = 1; i < records_.size(); ++i) {
        const ProfileRecord& r = records_[i];
        auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.key == r.key; });
        if (it == entries.end()) {
            entries.push_back(Entry{r.key, r.calls, r.total});
        } else {
            it->calls += r.calls;
            it->total += r.total;
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.total > b.total; });

    const float frames = static_cast<float>(frameCount_);
    WriteLine(f, "%s (%s)", gameFile_.c_str(), kPlatformNames[kProfilerPlatformLinux]);
    WriteLine(f, "%-30s %d", "Frame Count:", frameCount_);
    const float totalFrameMs = static_cast<float>(totalFrame_) / 1000.0f;
    WriteLine(f, "%-30s %d", "Frame total ms:", static_cast<int>(totalFrameMs));
    WriteLine(f, "%-30s %.2f", "Average frame time(ms):", static_cast<double>(totalFrameMs / frames));
    WriteLine(f, "%-30s %.2f", "Average step time(ms):",
              static_cast<double>(static_cast<float>(totalStep_) / 1000.0f / frames));
    WriteLine(f, "%s", "");
    WriteLine(f, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    // Totals are in microseconds. For example, 50000 over 100 frames and 200 calls prints 0.500,
    // 0.250 and 2.000.
    const float milli = 0.001f;
    for (const Entry& e : entries) {
        char name[300];
        const uint32_t kind = KindOf(e.key);
        const uint32_t id = IdOf(e.key);
        // An id outside its kind's table, a missing code name or an unknown kind prints <?>.
        if (kind == ProfileKind::Builtin && static_cast<int32_t>(id) < Function_Count()) {
            BuiltinEntry* entry = nullptr;
            BuiltinFunction fn = nullptr;
            int32_t argc = 0;
            Function_GetEntry(static_cast<int32_t>(id), &entry, &fn, &argc);
            std::snprintf(name, sizeof name, "%s", entry != nullptr ? entry->name : "<?>");
        } else if (kind == ProfileKind::Code && id < codeNames_.size() && codeNames_[id]) {
            std::snprintf(name, sizeof name, "%s", codeNames_[id]);
        } else if (kind == ProfileKind::Marker && id < ProfileMarker::Count) {
            std::snprintf(name, sizeof name, "[%.255s]", kMarkerNames[id]);
        } else {
            std::snprintf(name, sizeof name, "<?>");
        }
        const float total = static_cast<float>(e.total);
        const float calls = static_cast<float>(e.calls);
        WriteLine(f, "%-50s %-12.3f %-12.3f %.3f", name, static_cast<double>(total / frames * milli),
                  static_cast<double>(total / calls * milli), static_cast<double>(calls / frames));
    }
    std::fclose(f);
}

void CProfiler::DumpAtExit() {
    if (initialised_ && dumpMode_ && !dumpFile_.empty()) DumpToFile();
}

// Once initialised_ is false, SetActive can no longer switch the profiler on until Init runs
// again.
void CProfiler::Free() {
    if (!initialised_) return;
    initialised_ = false;
    active_ = false;
    enabled = false;
    samples_.clear();
    records_.clear();
    stream_.clear();
    codeNames_.clear();
    codeNamesBuilt_ = false;
    dumpFile_.clear();
}

void Debug_WriteProfile(IBuffer* buffer) { g_Profiler.WriteToBuffer(buffer); }
