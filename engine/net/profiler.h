// The profiler: timed sections opened and closed around the engine's
// per-frame passes and around script calls, kept as a call tree of records
// (one per distinct path of nested sections) with call counts and summed
// microseconds. Its own bookkeeping time is subtracted from everything it
// measures. It writes an aggregated table to a dump file ("-profiledump")
// and a compact block into debugger replies. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IBuffer;

// Section kinds.
namespace ProfileKind {
constexpr uint32_t Builtin = 0;
constexpr uint32_t Code = 1;
constexpr uint32_t Marker = 6;
}  // namespace ProfileKind

// Engine markers (kind 6 ids).
namespace ProfileMarker {
constexpr uint32_t HandleCollision = 0;
constexpr uint32_t Collision_Instance = 1;
constexpr uint32_t Compute_BoundingBox = 2;
constexpr uint32_t PreciseCollision = 3;
constexpr uint32_t HandleStep = 4;
constexpr uint32_t HandleInstanceMovement = 5;
constexpr uint32_t PhysicsWorldUpdate = 6;
constexpr uint32_t UpdateActiveLists = 7;
constexpr uint32_t HandleAlarm = 8;
constexpr uint32_t HandleMouse = 9;
constexpr uint32_t HandleOther = 10;
constexpr uint32_t ParticleSystemUpdateAll = 11;
constexpr uint32_t DrawRoom = 12;
constexpr uint32_t DrawTheRoom = 13;
constexpr uint32_t SpriteDraw = 15;
constexpr uint32_t SpriteDrawSimple = 16;
constexpr uint32_t SoundTick = 17;
constexpr uint32_t RoomSpeedSync = 20;
constexpr uint32_t DoAStep = 21;
constexpr uint32_t StartFrame = 25;
constexpr uint32_t EndFrame = 26;
constexpr uint32_t Count = 27;
}  // namespace ProfileMarker

// The name of a marker ("HandleStep"...), "<?>" outside the table.
const char* ProfileMarker_Name(uint32_t marker);

struct ProfileSample {
    uint32_t kind;
    uint32_t id;
    int32_t record;
    uint64_t start;
};

struct ProfileRecord {
    uint32_t key;  // kind << 28 | (id & 0x0FFFFFFF)
    uint64_t calls;
    uint64_t total;
    int32_t firstChild;
    int32_t nextSibling;
    uint32_t frameTime;
};

class CProfiler {
public:
    static bool enabled;

    // gameFile: the game file as given on the command line (first dump line).
    // The per-frame stream for the debugger is kept only without a dump file
    // and for a game file of the first format (format2 false).
    void Init(const char* dumpFile, int32_t intervalSeconds, const char* gameFile = nullptr, bool format2 = false);
    void Push(uint32_t kind, uint32_t id);
    void Pop();
    void BeginStep();
    void EndStep();
    void BeginFrame();
    void EndFrame();
    void AddTime(uint32_t kind, uint32_t id, uint64_t microseconds);
    void SetPaused(bool paused);
    void SetActive(bool active);
    void Reset();
    void WriteToBuffer(IBuffer* buffer);
    void DumpToFile();
    void DumpAtExit();
    void Free();

    // The overhead of the last finished frame, for the frame pacing.
    uint64_t PublishedOverhead() const { return publishedOverhead_; }
    const std::vector<ProfileRecord>& Records() const { return records_; }
    const std::vector<int32_t>& Stream() const { return stream_; }
    int32_t FrameCount() const { return frameCount_; }
    bool IsActive() const { return active_; }
    const char* DumpFileName() const { return dumpFile_.empty() ? nullptr : dumpFile_.c_str(); }

    // The clock the profiler reads (tests may inject one; null restores it).
    using Clock = int64_t (*)();
    static void SetClock(Clock clock);

private:
    uint64_t Now() const;
    uint64_t Adjusted() const { return Now() - overhead_; }
    int32_t FindOrAddChild(uint32_t kind, uint32_t id);
    void AppendRoot();

    uint64_t overhead_ = 0;
    uint64_t publishedOverhead_ = 0;
    std::vector<ProfileSample> samples_;
    std::vector<ProfileRecord> records_;
    bool initialised_ = false;
    bool active_ = false;
    bool paused_ = false;
    bool inFrame_ = false;
    bool streamOn_ = false;
    bool dumpMode_ = false;
    std::string dumpFile_;
    std::string gameFile_;
    uint64_t lastDump_ = 0;
    std::vector<const char*> codeNames_;
    bool codeNamesBuilt_ = false;
    int32_t interval_ = 0;
    int32_t frameCount_ = 0;
    uint64_t frameStart_ = 0;
    uint64_t totalFrame_ = 0;
    uint64_t totalWall_ = 0;
    uint64_t stepStart_ = 0;
    uint64_t totalStep_ = 0;
    uint64_t lastStep_ = 0;
    int32_t current_ = 0;
    std::vector<int32_t> stream_;
};

extern CProfiler g_Profiler;

// Opens a marker section for its lifetime while the profiler is enabled.
class ProfileSection {
public:
    explicit ProfileSection(uint32_t marker) : open_(CProfiler::enabled) {
        if (open_) g_Profiler.Push(ProfileKind::Marker, marker);
    }
    ~ProfileSection() {
        if (open_ && CProfiler::enabled) g_Profiler.Pop();
    }
    ProfileSection(const ProfileSection&) = delete;
    ProfileSection& operator=(const ProfileSection&) = delete;

private:
    bool open_;
};

// Forwards to the global profiler.
void Debug_WriteProfile(IBuffer* buffer);
