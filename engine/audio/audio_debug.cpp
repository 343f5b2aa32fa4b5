// The audio debug displays: the mixer's sources with their queues (overlay
// bit 0x10) and one sync group's state (bit 0x20).
#include <cinttypes>
#include <cstdio>

#include "engine/audio/audio.h"
#include "engine/audio/audio_asset.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_overlay.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/mixer/al_functions.h"
#include "engine/audio/mixer/alc_context.h"
#include "engine/audio/mixer/mixer_buffer.h"
#include "engine/audio/mixer/mixer_source.h"
#include "engine/audio/ogg/ogg_audio.h"
#include "engine/audio/ogg/ogg_channel.h"

namespace {

// Null until Audio_SetOverlay installs one; both displays return at once without it, and Text
// relies on that check having been made.
const AudioOverlay* g_Overlay = nullptr;
constexpr uint32_t kOutline = 0xff000000u;

// Answers the drawn text's width, which the row layout adds to x for the name and position
// columns.
int Text(uint32_t colour, int x, int y, const char* text) { return g_Overlay->text(kOutline, colour, x, y, text); }

// Source ids are one above their voice index; an id of 0 wraps to the largest uint32_t and so
// counts as inactive, like any index past the voice list.
bool VoiceActive(uint32_t sourceIndex) {
    return sourceIndex < g_Audio.voices.size() && g_Audio.voices[sourceIndex]->active;
}

}  // namespace

void Audio_SetOverlay(const AudioOverlay* overlay) { g_Overlay = overlay; }

void Audio_SetOverlayFlags(uint32_t flags) {
    if (g_Overlay != nullptr && g_Overlay->setFlags != nullptr) g_Overlay->setFlags(flags);
}

void Audio_DrawDebug() {
    if (g_Overlay == nullptr) return;
    // Rows come from the mixer context's source list, so nothing is drawn when no context is
    // current.
    zezurava::ContextScope context;
    if (!context) return;
    const int h = g_Overlay->lineHeight();
    // Column widths are measured from runs of M so they follow the overlay's font.
    const int idWidth = g_Overlay->textWidth("MMM");
    const int countWidth = g_Overlay->textWidth("MMMMM");
    const int wideWidth = g_Overlay->textWidth("MMMMMMMM");
    int y = 100;
    Text(0xffffffffu, 10, y, "Audio Debug!");
    y += h;
    Text(0xffffffffu, 10, y, "Active Sources");
    y += h;
    char text[64];
    for (const zezurava::MixerSource* s = context->sourceHead; s != nullptr; s = s->next) {
        uint32_t colour;
        // Only playing, paused and stopped sources get a row, each in its own colour; others are
        // skipped without moving y.
        switch (s->state) {
            case AL_PLAYING: colour = 0xffffffffu; break;
            case AL_PAUSED: colour = 0xff00ffffu; break;
            case AL_STOPPED: colour = 0xff0000ffu; break;
            default: continue;
        }
        const bool voiceActive = VoiceActive(s->id - 1);
        const zezurava::MixerBuffer* current = s->currentBuffer;
        int x = 10;
        std::snprintf(text, sizeof text, "%d", static_cast<int>(s->id));
        Text(colour, x, y, text);
        x += idWidth;
        // The current buffer id and name are shown only while the source's voice is active;
        // otherwise -1 and none.
        std::snprintf(text, sizeof text, "%d", voiceActive && current != nullptr ? static_cast<int>(current->id) : -1);
        Text(colour, x, y, text);
        x += countWidth;
        std::snprintf(text, sizeof text, "%d", s->buffersProcessed);
        Text(colour, x, y, text);
        x += idWidth;
        std::snprintf(text, sizeof text, "%d", s->buffersQueued);
        Text(colour, x, y, text);
        x += idWidth;
        // Gain as 16.16 fixed point: 0.5 prints as 32768.
        std::snprintf(text, sizeof text, "%d", static_cast<int>(s->appliedGain * 65536.0f));
        Text(colour, x, y, text);
        x += wideWidth;
        std::snprintf(text, sizeof text, "%-10s",
                      voiceActive && current != nullptr && current->name != nullptr ? current->name : "none");
        x += Text(colour, x, y, text) + idWidth;
        std::snprintf(text, sizeof text, "%08x", s->samplePosition);
        x += Text(colour, x, y, text) + idWidth;
        int bar = 0;
        // One 100-pixel box per queued buffer, 105 pixels apart, starting after the text columns.
        for (const zezurava::MixerBuffer* b = s->queueHead; b != nullptr; b = b->queueNext, ++bar) {
            const float bx = static_cast<float>(x + 105 * bar);
            g_Overlay->rect(colour, bx, static_cast<float>(y), 100.0f, static_cast<float>(h));
            std::snprintf(text, sizeof text, "%d", static_cast<int>(b->id));
            Text(kOutline | 0x00ffffffu, static_cast<int>(bx) + 2, y, text);
            if (b == current && b->loopEnd > 0) {
                // The mark sits at the play position's share of the loop end: position 2205 with
                // loopEnd 4410 puts it 50 pixels into the box.
                const float mark = bx + static_cast<float>(s->samplePosition) * 100.0f / static_cast<float>(b->loopEnd);
                g_Overlay->rect(0xff0000ffu, mark, static_cast<float>(y), 1.0f, static_cast<float>(h));
            }
        }
        y += h;
    }
}

void Audio_DrawSyncDebug() {
    if (g_Overlay == nullptr) return;
    const int32_t index = g_OggAudio.SyncDebugGroup();
    if (index == -1) return;
    int32_t used = 0;
    // Counts occupied sync-group slots; with the debug group's slot empty only this count is
    // shown.
    for (int32_t i = 0; i < g_OggAudio.SyncGroupSlots(); ++i) used += g_OggAudio.SyncGroup(i) != nullptr ? 1 : 0;
    char text[512];
    COggSyncGroup* g = g_OggAudio.SyncGroup(index);
    if (g == nullptr) {
        std::snprintf(text, sizeof text, "Audio Sync Count %d", used);
        Text(0xffffffffu, 10, 100, text);
        return;
    }
    const int h = g_Overlay->lineHeight();
    std::snprintf(text, sizeof text, "Audio Sync Count %d Debug %d, %d channels, %d fails", used, index, g->soundsAdded,
                  g->underruns.load());
    Text(0xffffffffu, 10, 100, text);
    int y = 100 + 2 * h;
    ALint queued = 0, offset = 0, state = AL_INITIAL;
    alGetSourcei(g->source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(g->source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(g->source, AL_SOURCE_STATE, &state);
    AudioAsset* first;
    {
        MutexGuard guard(g->lock);
        // The lock is held only while reading the pending asset; the first channel's asset
        // supplies the channel count for the play mark, defaulting to 1.
        first = g->capacity > 0 ? g->channels[0].pendingAsset : nullptr;
    }
    const int channels = first != nullptr && first->channels > 0 ? first->channels : 1;
    for (ALint i = 0; i < queued; ++i) {
        g_Overlay->rect(0xffffffffu, static_cast<float>(10 + 105 * i), static_cast<float>(y), 100.0f,
                        static_cast<float>(h));
        if (i == 0) {
            // With 2 channels and a sample offset of 4096 the mark lands at 10 + 2 × 4096 × 200 /
            // 16384 = 110.
            const float mark = 10.0f + static_cast<float>(channels) * static_cast<float>(offset) * 200.0f / 16384.0f;
            g_Overlay->rect(0xff0000ffu, mark, static_cast<float>(y), 1.0f, static_cast<float>(h));
        }
    }
    std::snprintf(text, sizeof text, "%d buffers queued", queued);
    Text(0xffffffffu, 10, y, text);
    y += 2 * h;
    const int64_t mixPosition = g->mixPosition.load();
    // One line per added sound, capped at the group's capacity, all read against one snapshot of
    // the mix position.
    for (int32_t slot = 0; slot < g->soundsAdded && slot < g->capacity; ++slot) {
        AudioAsset* a;
        {
            MutexGuard guard(g->lock);
            a = g->channels[slot].pendingAsset;
        }
        int32_t rate = 44100, streamChannels = 1;
        int64_t length = 0;
        if (a != nullptr) {
            // A sample rate below 1 means the asset's information has not been read yet, so it is
            // read before use; without an asset the line shows 44100 Hz, one channel and length 0.
            if (a->sampleRate < 1) g_OggAudio.ReadInfo(a);
            rate = a->sampleRate;
            streamChannels = a->channels;
            length = a->sampleCount;
        }
        // The totals come from the asset's information, not from the decoder
        // the worker is using.
        const long long total = state == AL_INITIAL ? 0 : static_cast<long long>(length);
        std::snprintf(text, sizeof text, "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", slot,
                      a != nullptr && a->fileName != nullptr ? a->fileName : "NULL", total, streamChannels, rate,
                      static_cast<long long>(length), static_cast<long long>(length > 0 ? mixPosition % length : 0));
        uint32_t colour = a != nullptr && AudioAsset_Gain(a) > 0.01f ? 0xff00ff00u : 0xff0000ffu;
        // The source state overrides the gain colour, which marks assets above 0.01 gain.
        if (state == AL_INITIAL) colour = 0xff00ffffu;
        if (state == AL_PAUSED) colour = 0xffff0000u;
        if (state == AL_STOPPED) colour = 0xffff00ffu;
        Text(colour, 10, y, text);
        y += h;
    }
}
