// Shared pieces of the audio engine's tests: tones written as WAV and
// encoded as Ogg Vorbis in code, an engine started on the stepped memory
// device, and chunks found in a written game file.
#pragma once

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/audio_asset.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_off.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/ogg/ogg_audio.h"
#include "engine/foundation/memory_manager.h"
#include "tests/audio/mixer_test_support.h"

namespace audio_test {

// Interleaved 16-bit samples of a sine tone.
inline std::vector<int16_t> Tone(int channels, int frames, int rate = 44100, double hz = 440.0) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out[static_cast<size_t>(f) * channels + c] =
                static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * hz * f / rate + c));
    return out;
}

inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
inline void PutId(std::vector<uint8_t>& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

// A RIFF/WAVE file: "fmt " (fmtSize bytes, the extra ones zero) and "data".
inline std::vector<uint8_t> Wav(int channels, int bits, int rate, const std::vector<uint8_t>& data, int fmtSize = 16,
                                int formatTag = 1) {
    std::vector<uint8_t> b;
    PutId(b, "RIFF");
    Put32(b, 0);
    PutId(b, "WAVE");
    PutId(b, "fmt ");
    Put32(b, static_cast<uint32_t>(fmtSize));
    Put16(b, static_cast<uint32_t>(formatTag));
    Put16(b, static_cast<uint32_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    Put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(b, static_cast<uint32_t>(channels * bits / 8));
    Put16(b, static_cast<uint32_t>(bits));
    for (int i = 16; i < fmtSize; ++i) b.push_back(0);
    PutId(b, "data");
    Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() % 2) b.push_back(0);
    return b;
}

inline std::vector<uint8_t> Bytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out(samples.size() * 2);
    std::memcpy(out.data(), samples.data(), out.size());
    return out;
}

inline std::vector<uint8_t> WavTone(int channels, int frames, int rate = 44100) {
    return Wav(channels, 16, rate, Bytes(Tone(channels, frames, rate)));
}

// A tone encoded as Ogg Vorbis with the library's encoder.
inline std::vector<uint8_t> OggTone(int channels, int frames, int rate = 44100) {
    const std::vector<int16_t> pcm = Tone(channels, frames, rate);
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, channels, rate, 0.3f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    auto emit = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    while (ogg_stream_flush(&os, &page) != 0) emit();
    int done = 0;
    bool eos = false;
    while (!eos) {
        const int n = std::min(1024, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, n);
            for (int f = 0; f < n; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[c][f] = pcm[static_cast<size_t>(done + f) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&vd, n);
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    emit();
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n <= 0 && !eos) {
            while (ogg_stream_flush(&os, &page) != 0) {
                emit();
                if (ogg_page_eos(&page)) eos = true;
            }
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// The whole stream decoded with the library (16-bit interleaved).
inline std::vector<int16_t> DecodeAll(const std::string& path) {
    std::vector<int16_t> out;
    OggVorbis_File vf;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr || ov_open(f, &vf, nullptr, 0) != 0) return out;
    char block[4096];
    int section = 0;
    long n;
    while ((n = ov_read(&vf, block, sizeof block, 0, 2, 1, &section)) > 0) {
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(n) / 2);
        std::memcpy(out.data() + at, block, static_cast<size_t>(n));
    }
    ov_clear(&vf);
    return out;
}

// A file under the test folder, written now and removed with the object.
class TempFile {
public:
    TempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        const char* base = std::getenv("RUNNER_TEST_TMP");
        path = std::string(base != nullptr ? base : "/tmp") + "/audio_" + std::to_string(getpid()) + "_" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};

// Owned text from the memory manager, as assets keep it.
inline char* OwnedText(const std::string& text) {
    char* out = static_cast<char*>(MM_ALLOC(text.size() + 1));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// The audio engine started on a memory device that the test steps, with the
// mixer's clock in the test's hands and the log kept.
class AudioEngineTest : public mixer_test::MixerTest {
protected:
    void SetUp() override {
        mixer_test::MixerTest::SetUp();
        savedConsole_ = MainConsole;
        MainConsole = &log;
        Audio_Off = false;
        Audio_ResetEngineState();
        g_Audio.useNewAudio = true;
        Audio_Init(&master_);
    }
    void TearDown() override {
        Audio_Shutdown();
        Audio_ResetEngineState();
        Audio_Off = false;
        MainConsole = savedConsole_;
        mixer_test::MixerTest::TearDown();
    }

    // Appends a sound asset (slot = the returned index) and its name.
    int32_t AddSound(AudioAsset* a, const std::string& name = "snd") {
        Audio_Assets().sounds.push_back(a);
        Audio_Assets().names.push_back(OwnedText(name));
        return static_cast<int32_t>(Audio_Assets().sounds.size()) - 1;
    }

    // A plain sound of `frames` frames of a stereo tone at 44100 Hz.
    int32_t AddWavSound(int frames, const std::string& name = "snd") {
        wavs_.push_back(WavTone(2, frames));
        AudioAsset* a = new AudioAsset();
        a->fileName = OwnedText(name + ".wav");
        a->mixerBufferId = static_cast<int32_t>(Audio_ReadWav(wavs_.back().data(), wavs_.back().size()));
        return AddSound(a, name);
    }

    // An Ogg sound kept in memory (flags 102).
    int32_t AddCompressedSound(const std::vector<uint8_t>& ogg, const std::string& name = "ogg") {
        oggs_.push_back(ogg);
        AudioAsset* a = new AudioAsset();
        a->fileName = OwnedText(name + ".ogg");
        a->compressed = true;
        a->compressedData = oggs_.back().data();
        a->compressedLength = static_cast<int32_t>(oggs_.back().size());
        return AddSound(a, name);
    }

    // Steps the device n frames at a time, with a tick between steps, until
    // the condition holds or `frames` frames were mixed; the waits give the
    // Ogg threads time to refill. True when it held.
    bool StepUntil(const std::function<bool()>& condition, int frames, int step = 2048) {
        for (int done = 0; done < frames; done += step) {
            if (condition()) return true;
            // Let a stream thread take its commands and refill what played
            // (generous: under ThreadSanitizer on a loaded machine the thread
            // can take seconds; a settled stream returns at once).
            mixer_test::WaitFor([&] { return StreamsSettled(); });
            device.StepFloat(step);
            Audio_Tick();
        }
        return condition();
    }

    // True when no Ogg channel has a played buffer waiting for its refill.
    bool StreamsSettled() {
        for (AudioVoice* v : g_Audio.voices) {
            if (!v->active || !v->streamed) continue;
            if (mixer_test::Geti(Audio_VoiceSource(v), AL_BUFFERS_PROCESSED) > 0) return false;
            const ALint state = mixer_test::Geti(Audio_VoiceSource(v), AL_SOURCE_STATE);
            if (state == AL_INITIAL) return false;
        }
        return true;
    }

    float master_ = 1.0f;
    test_support::CaptureConsole log;
    std::deque<std::vector<uint8_t>> wavs_;
    std::deque<std::vector<uint8_t>> oggs_;

private:
    tagIConsole* savedConsole_ = nullptr;
};

}  // namespace audio_test
