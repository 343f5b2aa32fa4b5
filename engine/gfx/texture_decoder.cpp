/*
 * Decodes PNG images on worker threads ahead of their first upload. TextureDecoder_Start queues
 * the images that pass a header size check and fit a byte budget. It then starts up to four
 * workers; each claims the next Waiting job under the shared lock and decodes it without the lock.
 * TextureDecoder_Take hands a job's pixels to the caller once, waiting if a worker is still
 * decoding it. Every change to the job list happens under one mutex. The list is never resized
 * while workers run, because Reset joins them before clearing it.
 */
#include "engine/gfx/texture_decoder.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/thread.h"
#include "engine/gfx/image_codecs.h"

namespace {

// Decoded pixels waiting for their first upload stay below this.
constexpr int64_t kDecodeAheadBudget = int64_t{256} << 20;
constexpr int kMostDecoders = 4;

enum class DecodeState : uint8_t {
    Waiting,   // no worker has it yet
    Decoding,  // a worker decodes it
    Done,      // decoded (pixels, or null when it failed), or handed out
};

struct DecodeJob {
    const uint8_t* image;
    int32_t length;
    DecodeState state;
    // Set once Take has looked at the job, so a second Take for the same image gets null and
    // Pending stops counting it.
    bool handedOut;
    uint32_t* pixels;
    int32_t width, height;
};

struct TextureDecoderState {
    std::mutex lock;
    std::condition_variable finished;  // a decode ended
    // Fixed while workers run: they keep pointers into it.
    std::vector<DecodeJob> jobs;
    size_t next = 0;  // the first job no worker has looked at
    bool ending = false;
    Thread workers[kMostDecoders];
    bool enabled = false;
    bool evenWhenBusy = false;
};

// Never destroyed: its threads are joined by TextureDecoder_Reset, and a
// process may end without one.
TextureDecoderState& Decoder() {
    static TextureDecoderState* state = new TextureDecoderState();
    return *state;
}

void DecodeWorker(Thread*) {
    TextureDecoderState& d = Decoder();
    std::unique_lock<std::mutex> guard(d.lock);
    for (;;) {
        while (d.next < d.jobs.size() && d.jobs[d.next].state != DecodeState::Waiting) ++d.next;
        // ending is checked only between jobs, so Reset waits for decodes already running.
        if (d.ending || d.next >= d.jobs.size()) return;
        DecodeJob& job = d.jobs[d.next++];
        job.state = DecodeState::Decoding;
        // The lock is dropped for the decode; job stays valid because jobs is not resized while
        // workers run.
        guard.unlock();
        int width = 0, height = 0;
        uint32_t* pixels = PNG_DecodeQuietly(job.image, job.length, &width, &height);
        guard.lock();
        job.pixels = pixels;
        job.width = width;
        job.height = height;
        job.state = DecodeState::Done;
        d.finished.notify_all();
    }
}

// The size a PNG's header gives, without decoding; false for no PNG.
bool PngSize(const uint8_t* image, int32_t length, int64_t* pixels) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes is the 8-byte signature plus the IHDR chunk's length, type, 13 data bytes and CRC,
    // the least a PNG can hold.
    if (image == nullptr || length < 33 || std::memcmp(image, kSignature, 8) != 0 ||
        std::memcmp(image + 12, "IHDR", 4) != 0)
        return false;
    auto big32 = [](const uint8_t* p) {
        return static_cast<int64_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                                    static_cast<uint32_t>(p[2]) << 8 | p[3]);
    };
    // Width and height are the first two big-endian words of the IHDR data, at bytes 16 and 20.
    const int64_t w = big32(image + 16), h = big32(image + 20);
    if (w <= 0 || h <= 0 || w > kImageMaxSide || h > kImageMaxSide) return false;
    *pixels = w * h;
    return true;
}

}  // namespace

void TextureDecoder_SetEnabled(bool enabled, bool evenWhenBusy) {
    Decoder().enabled = enabled;
    Decoder().evenWhenBusy = evenWhenBusy;
}
bool TextureDecoder_Enabled() { return Decoder().enabled; }

void TextureDecoder_Start(const uint8_t* const* images, const int32_t* lengths, int32_t count) {
    TextureDecoder_Reset();
    TextureDecoderState& d = Decoder();
    if (!d.enabled || count <= 0) return;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    double load = 0.0;
    // getloadavg must report one sample; with 4 cores, a load of 4.0 or more starts nothing.
    if (!d.evenWhenBusy && getloadavg(&load, 1) == 1 && load >= cores) return;
    {
        std::lock_guard<std::mutex> guard(d.lock);
        int64_t bytes = 0;
        for (int32_t i = 0; i < count; ++i) {
            int64_t pixels = 0;
            // An image that would overrun the budget is skipped, yet smaller ones after it may
            // still fit. At 4 bytes a pixel, 256 MiB holds sixteen 2048 x 2048 pages.
            if (!PngSize(images[i], lengths[i], &pixels) || bytes + pixels * 4 > kDecodeAheadBudget) continue;
            bytes += pixels * 4;
            d.jobs.push_back(DecodeJob{images[i], lengths[i], DecodeState::Waiting, false, nullptr, 0, 0});
        }
    }
    // One core stays with the main thread, which uploads what the workers decode.
    int workers = cores > 2 ? cores - 1 : 1;
    // With 8 cores this gives 7, capped to 4; with 2 cores it gives 1. There are never more
    // workers than jobs.
    if (workers > kMostDecoders) workers = kMostDecoders;
    if (workers > static_cast<int>(d.jobs.size())) workers = static_cast<int>(d.jobs.size());
    for (int i = 0; i < workers; ++i) d.workers[i].Start(DecodeWorker, nullptr, "Texture Decoder", 0);
}

uint32_t* TextureDecoder_Take(const uint8_t* image, int32_t* width, int32_t* height) {
    TextureDecoderState& d = Decoder();
    std::unique_lock<std::mutex> guard(d.lock);
    for (DecodeJob& job : d.jobs) {
        if (job.image != image || job.handedOut) continue;
        job.handedOut = true;
        // A job no worker has claimed is marked Done here, so the workers skip it and the caller
        // decodes it itself.
        if (job.state == DecodeState::Waiting) {
            // Decoding it here is no slower than waiting for a worker to start it.
            job.state = DecodeState::Done;
            return nullptr;
        }
        d.finished.wait(guard, [&job] { return job.state == DecodeState::Done; });
        uint32_t* pixels = job.pixels;
        // Ownership passes to the caller, and clearing the field keeps Reset from freeing it.
        // Width and height are written only when pixels came back.
        job.pixels = nullptr;
        if (pixels != nullptr) {
            *width = job.width;
            *height = job.height;
        }
        return pixels;
    }
    return nullptr;
}

void TextureDecoder_Finish() {
    // No ending flag is set, so each worker returns only once no Waiting job remains.
    for (Thread& worker : Decoder().workers) worker.Join();
}

int32_t TextureDecoder_Pending() {
    TextureDecoderState& d = Decoder();
    std::lock_guard<std::mutex> guard(d.lock);
    int32_t pending = 0;
    for (const DecodeJob& job : d.jobs) pending += job.handedOut ? 0 : 1;
    return pending;
}

void TextureDecoder_Reset() {
    TextureDecoderState& d = Decoder();
    {
        std::lock_guard<std::mutex> guard(d.lock);
        // Set under the lock so that each worker sees it before claiming another job.
        d.ending = true;
    }
    // Joined without the lock, since a finishing worker must reacquire it to store its result.
    for (Thread& worker : d.workers) worker.Join();
    std::lock_guard<std::mutex> guard(d.lock);
    for (DecodeJob& job : d.jobs) {
        if (job.pixels != nullptr) MemoryManager::Free(job.pixels);
    }
    d.jobs.clear();
    d.next = 0;
    d.ending = false;
}
