#include "engine/gfx/gif_writer.h"

#include <gif_lib.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "engine/data/buffer.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/thread.h"
#include "engine/gfx/gif_builtins.h"
#include "engine/gfx/gif/neu_quant.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture_page.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

// The largest side a GIF's screen can describe.
constexpr int32_t kLargestSide = 65535;
// Frames are held whole in memory (and a copy of them while quantising).
constexpr int64_t kLargestArea = int64_t{1} << 26;
// Frames of this many pixels or fewer are too small to learn a palette from.
constexpr int32_t kSmallestQuantised = 502;

// Where giflib's bytes go: the GIF's buffer in the handle table (looked up
// on every write, as a script may have deleted it), or a buffer of the
// writer thread's own.
struct GifSink {
    int32_t handle = -1;
    Buffer_Standard* own = nullptr;
};

struct OpenGif {
    GifFileType* file;
    GifSink sink;  // the encoder's user data points here
    int32_t background;
};

OpenGif** g_slots = nullptr;
int32_t g_capacity = 0;

int WriteToBuffer(GifFileType* file, const GifByteType* bytes, int length) {
    const auto* sink = static_cast<const GifSink*>(file->UserData);
    Buffer_Standard* b = sink->own != nullptr ? sink->own : Buffer_Get(sink->handle);
    if (b == nullptr || length < 0) return 0;
    b->WriteRaw(bytes, 1, length);
    return length;
}

void FixedPalette(GifColorType out[256]) {
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            for (int k = 0; k < 4; ++k) {
                GifColorType& c = out[i * 32 + j * 4 + k];
                c.Red = static_cast<GifByteType>((i + 0.5) * 255 / 8);
                c.Green = static_cast<GifByteType>((j + 0.5) * 255 / 8);
                c.Blue = static_cast<GifByteType>(31 + 64 * k);
            }
        }
    }
}

OpenGif* Find(int32_t id) { return id >= 0 && id < g_capacity ? g_slots[id] : nullptr; }

// Writes the file (spew) or drops it, then frees the frames: closing the
// encoder frees the file record but leaves the saved images to their maker.
void FinishEncoder(GifFileType* file, bool spew) {
    if (file == nullptr) return;
    GifFileType frames{};
    frames.SavedImages = file->SavedImages;
    frames.ImageCount = file->ImageCount;
    file->SavedImages = nullptr;
    file->ImageCount = 0;
    if (spew) {
        // The spew writes what the record holds: hand the frames back for it.
        file->SavedImages = frames.SavedImages;
        file->ImageCount = frames.ImageCount;
        // Writing the screen description puts a copy of the palette in the
        // record (freed with it) and drops the pointer to ours.
        ColorMapObject* palette = file->SColorMap;
        EGifSpew(file);
        if (palette != nullptr) GifFreeMapObject(palette);
    } else {
        EGifCloseFile(file, nullptr);
    }
    GifFreeSavedImages(&frames);
}

void Close(int32_t id, bool freeBuffer) {
    OpenGif* g = Find(id);
    if (g == nullptr) return;
    FinishEncoder(g->file, false);
    if (freeBuffer && Buffer_Get(g->sink.handle) != nullptr) Buffer_Free(g->sink.handle);
    delete g;
    g_slots[id] = nullptr;
}

// ---- saving on the "GIF Writer" thread --------------------------------------
//
// Encoding a long recording takes seconds; gif_save hands the encoder and
// the file's path (mapped on the caller's thread) to this thread and
// returns, so the game keeps running its frames meanwhile. Saves are
// written one after another in the order they were asked for.

struct GifSave {
    GifFileType* file;
    std::string path;
};

struct GifSaveQueue {
    std::mutex lock;
    std::condition_variable wake;  // a save was queued, released or the thread must end
    std::condition_variable idle;  // a save finished
    std::deque<GifSave> waiting;
    int32_t writing = 0;  // saves taken off the queue and not yet finished
    bool held = false;    // tests: saves stay queued
    bool ending = false;
    Thread thread;
    bool started = false;
};

// Never destroyed: a process may end while the thread waits for work.
GifSaveQueue& Saves() {
    static GifSaveQueue* queue = new GifSaveQueue();
    return *queue;
}

// Encodes the GIF into a buffer of this thread's own and writes the file.
void WriteGifFile(GifSave& save) {
    Buffer_Standard bytes(16384, BufferKind::Grow, 1);
    GifSink sink;
    sink.own = &bytes;
    save.file->UserData = &sink;
    FinishEncoder(save.file, true);
    static const uint8_t kNothing = 0;
    LoadSave_WriteWholeFileAt(save.path.c_str(), bytes.usedSize > 0 ? bytes.data : &kNothing, bytes.usedSize);
}

void GifWriterThread(Thread*) {
    GifSaveQueue& q = Saves();
    std::unique_lock<std::mutex> guard(q.lock);
    for (;;) {
        q.wake.wait(guard, [&q] { return q.ending || (!q.held && !q.waiting.empty()); });
        if (q.held || q.waiting.empty()) return;  // ending with nothing left to write
        GifSave save = std::move(q.waiting.front());
        q.waiting.pop_front();
        ++q.writing;
        guard.unlock();
        WriteGifFile(save);
        guard.lock();
        --q.writing;
        q.idle.notify_all();
    }
}

// Queues a save (taking it over); false when no writer thread can run (the
// caller then writes it itself).
bool QueueSave(GifSave& save) {
    GifSaveQueue& q = Saves();
    std::lock_guard<std::mutex> guard(q.lock);
    if (!q.started) {
        q.ending = false;
        if (!q.thread.Start(GifWriterThread, nullptr, "GIF Writer", 0)) return false;
        q.started = true;
    }
    q.waiting.push_back(std::move(save));
    q.wake.notify_one();
    return true;
}

void EndWriterThread() {
    GifSaveQueue& q = Saves();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (!q.started) return;
        q.ending = true;
        q.held = false;
        q.wake.notify_all();
    }
    q.thread.Join();
    std::lock_guard<std::mutex> guard(q.lock);
    q.started = false;
    q.ending = false;
}

// Adds the loop block and the frame's control block.
bool AddFrameBlocks(GifFileType* file, SavedImage* image, int32_t delay) {
    static const unsigned char kApplication[11] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const unsigned char kLoop[3] = {1, 0, 0};
    if (GifAddExtensionBlock(&image->ExtensionBlockCount, &image->ExtensionBlocks, APPLICATION_EXT_FUNC_CODE, 11,
                             const_cast<unsigned char*>(kApplication)) == GIF_ERROR ||
        GifAddExtensionBlock(&image->ExtensionBlockCount, &image->ExtensionBlocks, CONTINUE_EXT_FUNC_CODE, 3,
                             const_cast<unsigned char*>(kLoop)) == GIF_ERROR) {
        return false;
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    return EGifGCBToSavedExtension(&control, file, file->ImageCount - 1) == GIF_OK;
}

}  // namespace

int32_t Gif_Capacity() { return g_capacity; }

int32_t Gif_Open(int32_t width, int32_t height, int64_t background) {
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide ||
        static_cast<int64_t>(width) * height > kLargestArea) {
        return -1;
    }
    int32_t slot = -1;
    for (int32_t i = 0; i < g_capacity; ++i) {
        if (g_slots[i] == nullptr) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        const int32_t grown = g_capacity == 0 ? 1 : g_capacity * 2;
        auto* slots = static_cast<OpenGif**>(MM_REALLOC(g_slots, sizeof(OpenGif*) * grown));
        if (slots == nullptr) return -1;
        for (int32_t i = g_capacity; i < grown; ++i) slots[i] = nullptr;
        slot = g_capacity;
        g_slots = slots;
        g_capacity = grown;
    }
    const int32_t buffer = Buffer_New(16384, BufferKind::Grow, 1);
    if (buffer < 0) return -1;
    auto* g = new OpenGif{nullptr, GifSink{buffer, nullptr}, 0};
    int error = 0;
    GifFileType* file = EGifOpen(&g->sink, WriteToBuffer, &error);
    if (file == nullptr) {
        delete g;
        Buffer_Free(buffer);
        return -1;
    }
    GifColorType palette[256];
    FixedPalette(palette);
    file->SWidth = width;
    file->SHeight = height;
    file->SColorResolution = 8;
    file->SBackGroundColor = 0;
    file->AspectByte = 0;
    file->SColorMap = GifMakeMapObject(256, palette);
    if (background >= 0) {
        const uint32_t c = static_cast<uint32_t>(background);
        file->SBackGroundColor = Gif_FixedPaletteIndex(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
    g->file = file;
    g->background = file->SBackGroundColor;
    g_slots[slot] = g;
    return slot;
}

int32_t Gif_AddSurface(int32_t id, int32_t surface, int32_t delay, int32_t xOffset, int32_t yOffset, bool quantise) {
    OpenGif* g = Find(id);
    if (g == nullptr || !Surface_Exists(surface)) return -1;
    const int32_t sw = Surface_GetWidth(surface), sh = Surface_GetHeight(surface);
    GLTexture* texture = TexturePage_GetTexture(Surface_GetTexture(surface));
    uint8_t* rgba = texture != nullptr && sw > 0 && sh > 0 ? GLTexture::ReadTargetPixels(texture, 0, 0, sw, sh) : nullptr;
    if (rgba == nullptr) return 0;

    const int32_t w = g->file->SWidth, h = g->file->SHeight;
    const int64_t count = static_cast<int64_t>(w) * h;
    auto* raster = static_cast<GifByteType*>(std::malloc(static_cast<size_t>(count)));  // giflib frees it
    if (raster == nullptr) {
        MM_FREE(rgba);
        return -1;
    }
    std::memset(raster, g->background, static_cast<size_t>(count));
    auto pixelAt = [&](int32_t x, int32_t y, uint32_t* out) {
        const int64_t sx = static_cast<int64_t>(x) + xOffset, sy = static_cast<int64_t>(y) + yOffset;
        if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) return false;
        std::memcpy(out, rgba + (sy * sw + sx) * 4, 4);
        return true;
    };
    ColorMapObject* ownMap = nullptr;
    if (!quantise) {
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                uint32_t p;
                if (pixelAt(x, y, &p)) {
                    raster[static_cast<int64_t>(y) * w + x] =
                        static_cast<GifByteType>(Gif_FixedPaletteIndex(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF));
                }
            }
        }
    } else {
        auto* pixels = static_cast<uint32_t*>(MM_ALLOC_CLEAR(static_cast<uint64_t>(count) * 4));
        if (pixels == nullptr) {
            std::free(raster);
            MM_FREE(rgba);
            return -1;
        }
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) pixelAt(x, y, &pixels[static_cast<int64_t>(y) * w + x]);
        }
        if (count <= kSmallestQuantised) Error_Report("Gif too small", false);
        auto* q = new NeuQuant();
        NeuQuant_Learn(*q, pixels, static_cast<int32_t>(count));
        GifColorType colours[256];
        for (int i = 0; i < 256; ++i) {
            colours[i].Blue = static_cast<GifByteType>(q->network[i][0]);
            colours[i].Green = static_cast<GifByteType>(q->network[i][1]);
            colours[i].Red = static_cast<GifByteType>(q->network[i][2]);
        }
        ownMap = GifMakeMapObject(256, colours);
        NeuQuant_BuildIndex(*q);
        for (int64_t i = 0; i < count; ++i) {
            const uint32_t p = pixels[i];
            raster[i] = static_cast<GifByteType>(
                NeuQuant_Search(*q, static_cast<int32_t>((p >> 16) & 0xFF), static_cast<int32_t>((p >> 8) & 0xFF),
                                static_cast<int32_t>(p & 0xFF)));
        }
        delete q;
        MM_FREE(pixels);
    }
    MM_FREE(rgba);

    SavedImage* image = GifMakeSavedImage(g->file, nullptr);
    if (image == nullptr) {
        std::free(raster);
        if (ownMap != nullptr) GifFreeMapObject(ownMap);
        return -1;
    }
    image->ImageDesc.Left = 0;
    image->ImageDesc.Top = 0;
    image->ImageDesc.Width = w;
    image->ImageDesc.Height = h;
    image->ImageDesc.Interlace = false;
    image->ImageDesc.ColorMap = ownMap;  // none: the global (fixed) palette
    image->RasterBits = raster;
    AddFrameBlocks(g->file, image, delay);
    return 0;
}

int32_t Gif_Finish(int32_t id) {
    OpenGif* g = Find(id);
    if (g == nullptr) return -1;
    const int32_t buffer = g->sink.handle;
    FinishEncoder(g->file, true);
    g->file = nullptr;
    delete g;
    g_slots[id] = nullptr;
    return buffer;
}

int32_t Gif_Save(int32_t id, const char* name) {
    OpenGif* g = Find(id);
    if (g == nullptr) return -1;
    // The GIF's own buffer goes at once, as after a save on this thread.
    if (Buffer_Get(g->sink.handle) != nullptr) Buffer_Free(g->sink.handle);
    GifFileType* file = g->file;
    delete g;
    g_slots[id] = nullptr;
    char path[4096];
    if (name == nullptr || LoadSave_SaveAreaPath(path, sizeof path, name) != 0) {
        FinishEncoder(file, false);
        return 0;
    }
    GifSave save{file, path};
    if (!QueueSave(save)) WriteGifFile(save);
    return 0;
}

void Gif_FinishPendingSaves() {
    GifSaveQueue& q = Saves();
    std::unique_lock<std::mutex> guard(q.lock);
    if (!q.started) return;
    q.held = false;
    q.wake.notify_all();
    q.idle.wait(guard, [&q] { return q.waiting.empty() && q.writing == 0; });
}

void Gif_HoldSaves(bool hold) {
    GifSaveQueue& q = Saves();
    std::lock_guard<std::mutex> guard(q.lock);
    q.held = hold;
    q.wake.notify_all();
}

int32_t Gif_PendingSaves() {
    GifSaveQueue& q = Saves();
    std::lock_guard<std::mutex> guard(q.lock);
    return static_cast<int32_t>(q.waiting.size()) + q.writing;
}

void Gif_FreeAll() {
    Gif_FinishPendingSaves();
    EndWriterThread();
    for (int32_t i = 0; i < g_capacity; ++i) Close(i, true);
    MM_FREE(g_slots);
    g_slots = nullptr;
    g_capacity = 0;
}

namespace {

BUILTIN_FUNCTION(F_GifOpen) {
    result.setReal(-1.0);
    if (argc < 2) {
        Error_Report("gif_open: must specify dimensions for gif", false);
        return;
    }
    const int64_t background = argc >= 3 ? static_cast<int64_t>(DVGU32(args, 2)) : -1;
    result.setReal(Gif_Open(DVGI32(args, 0), DVGI32(args, 1), background));
}

BUILTIN_FUNCTION(F_GifAddSurface) {
    const int32_t xo = argc >= 5 ? DVGI32(args, 3) : 0;
    const int32_t yo = argc >= 5 ? DVGI32(args, 4) : 0;
    const bool quantise = !(argc >= 6 && DVGI32(args, 5) == 0);
    result.setReal(Gif_AddSurface(DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2), xo, yo, quantise));
}

BUILTIN_FUNCTION(F_GifSave) {
    const int32_t gif = DVGI32(args, 0);
    result.setReal(Find(gif) == nullptr ? -1.0 : Gif_Save(gif, DVGS(args, 1)));
}

BUILTIN_FUNCTION(F_GifSaveBuffer) { result.setReal(Gif_Finish(DVGI32(args, 0))); }

}  // namespace

void Gif_RegisterBuiltins() { InitGifFunctions(); }

void InitGifFunctions() {
    Function_Register("gif_open", F_GifOpen, -1);
    Function_Register("gif_add_surface", F_GifAddSurface, 3);
    Function_Register("gif_save", F_GifSave, 2);
    Function_Register("gif_save_buffer", F_GifSaveBuffer, 1);
}
