// The Ogg layer: sounds whose data is Ogg Vorbis, in a file of their own
// (streamed) or in memory (compressed), decoded on worker threads in blocks
// of 16384 bytes into two mixer buffers per channel that take turns on the
// voice's own source; whole-sound decoding into one buffer; format queries;
// and the sync groups.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

struct AudioAsset;
struct AudioVoice;
struct COggThread;
struct COggSyncGroup;
struct SOggChannel;

// Bytes of one decoded block; a channel keeps two of them queued.
inline constexpr int32_t kOggBlockBytes = 16384;

// Channel commands (bits of the pending command byte).
inline constexpr uint8_t kOggPlay = 0x01;
inline constexpr uint8_t kOggLoop = 0x02;
inline constexpr uint8_t kOggPausePending = 0x04;
inline constexpr uint8_t kOggStop = 0x08;
inline constexpr uint8_t kOggSeek = 0x10;

class COggAudio {
public:
    COggAudio();
    ~COggAudio();
    COggAudio(const COggAudio&) = delete;
    COggAudio& operator=(const COggAudio&) = delete;

    // Thread records for `voices` voices over `threads` threads (not started).
    // Every voice gets a channel: thread t serves voices t, t + threads, ...
    void Init(int32_t threads, int32_t voices);
    // The channel index (voice / thread count), the sync channel index, or -1.
    int32_t PlaySound(int32_t voice, AudioAsset* asset, bool loop, uint32_t listenerMask, int32_t syncGroup,
                      float startSeconds);
    void StopSound(int32_t voice);
    void SetPosition(int32_t voice, float seconds);
    void PauseSound(int32_t voice);
    void ResumeSound(int32_t voice);
    SOggChannel* FindChannel(int32_t voice, int32_t syncGroup);
    // The tick's service: worker messages, finished streamed voices, deleted
    // streams, failed sync groups.
    void Tick(std::vector<AudioVoice*>& voices);
    void Suspend();
    void Resume();
    void Shutdown();
    // Fills in length, sample rate, channels and sample count; false when the
    // data cannot be found or opened.
    bool ReadInfo(AudioAsset* asset);

    // Sync groups.
    int32_t CreateSyncGroup(bool loop);
    void DestroySyncGroup(int32_t index);
    void PlaySyncGroup(int32_t index);
    void StopSyncGroup(int32_t index);
    void PauseSyncGroup(int32_t index);
    void ResumeSyncGroup(int32_t index);
    bool IsSyncGroupPlaying(int32_t index);
    double GetSyncGroupPosition(int32_t index);
    void SetSyncDebugGroup(int32_t index) { m_SyncDebugIndex = index; }
    int32_t SyncDebugGroup() const { return m_SyncDebugIndex; }
    COggSyncGroup* SyncGroup(int32_t index) const;
    int32_t SyncGroupSlots() const { return static_cast<int32_t>(m_SyncGroups.size()); }

    bool IsSuspended() const { return m_Suspended.load(std::memory_order_acquire); }
    int32_t ThreadCount() const { return m_ThreadCount; }
    int32_t ChannelTotal() const { return m_ChannelTotal; }
    // The chunks played, processed buffers and pending position of a voice's
    // channel, for the track position; false without a channel.
    bool ChannelPosition(int32_t voice, int32_t syncGroup, int32_t* chunksPlayed, int32_t* processed,
                         float* pendingPosition);

private:
    COggThread* ThreadOfVoice(int32_t voice, int32_t* channel);
    void DestroyThreads();

    COggThread** m_Threads = nullptr;
    std::vector<COggSyncGroup*> m_SyncGroups;
    int32_t m_ThreadCount = 4;
    int32_t m_ChannelTotal = 0;
    int32_t m_VoiceCount = 0;
    int32_t m_SyncDebugIndex = 0;
    std::atomic<bool> m_Suspended{false};
};

extern COggAudio g_OggAudio;

// A new mixer buffer holding the whole decoded sound (not owning its
// samples), or 0.
uint32_t DecompressOgg(AudioAsset* asset);
