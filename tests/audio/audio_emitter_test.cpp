// Emitters and the listener: the emitter table, falloff models against the
// attenuation they should give, gains, pitches and listener masks of voices
// on emitters, the listener's data, and plays at a point.
#include "engine/audio/emitters/audio_emitter.h"

#include <cmath>

#include "engine/audio/mixer/alc_context.h"
#include "engine/audio/mixer/mixer_source.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "tests/audio/audio_events.h"
#include "tests/audio/audio_test_support.h"

namespace audio_audio_emitter_test {

namespace {

using audio_test::AudioEngineTest;
using mixer_test::Getf;
using mixer_test::Geti;

// Exercises emitters, the listener and falloff against the mixer. Tests play sounds on emitters
// and compare either the source properties read back through Getf and Geti or the gains the mixer
// computes. MixedGain sums a voice source's per-speaker gains, so a ratio between two voices
// isolates the distance attenuation. Several checks depend on Audio_Tick: some setters only store
// values that reach playing sources at the next tick, and ended or soft-stopped voices are let go
// over ticks.
class Emitters : public AudioEngineTest {
protected:
    // The sum of the gains the mixer gives the voice's source now.
    float MixedGain(int32_t voiceId) {
        const AudioVoice* v = Audio_FindVoice(voiceId);
        EXPECT_NE(v, nullptr);
        // An unknown voice records a failure and gives -1, so any ratio built from it fails
        // visibly.
        if (v == nullptr) return -1.0f;
        const zezurava::MixerSource* s = context->FindSource(Audio_VoiceSource(v));
        // The buffer has room for ten speakers; only the first speakerCount gains are summed.
        float gains[10];
        zezurava::ALu_SourceGains(s, context, &device, gains);
        float sum = 0.0f;
        for (int i = 0; i < device.speakerCount; ++i) sum += gains[i];
        return sum;
    }

    // The values of a ds map, by key.
    static std::map<std::string, std::string> MapText(int32_t handle) {
        // Keys and values are rendered as text so a map compares with a literal std::map; an
        // unknown handle gives an empty map.
        std::map<std::string, std::string> out;
        if (CDS_Map* map = DsMap_Table().Get(handle))
            map->ForEach([&](const MapEntry* e) {
                out[audio_test::ValueText(e->key)] = audio_test::ValueText(e->value);
            });
        return out;
    }
};

TEST_F(Emitters, CreateReusesTheLowestFreeSlotAndGrowsByEight) {
    EXPECT_EQ(Audio_EmitterCreate(), 0);
    EXPECT_EQ(Audio_EmitterCreate(), 1);
    // Freeing 0 makes it the lowest free slot, so the next create reuses it before taking 2.
    Audio_EmitterFree(0);
    EXPECT_FALSE(Audio_EmitterExists(0));
    EXPECT_EQ(Audio_EmitterCreate(), 0);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(Audio_EmitterCreate(), i);
    EXPECT_EQ(AudioEmitter_Table().size(), 8u);
    // The ninth create finds the table of 8 full and grows it to 16.
    EXPECT_EQ(Audio_EmitterCreate(), 8);
    EXPECT_EQ(AudioEmitter_Table().size(), 16u);
    EXPECT_EQ(AudioEmitter_CountUsed(), 9);

    // A reused emitter starts from the defaults again.
    Audio_EmitterSetGain(3, 0.25f);
    Audio_EmitterSetPosition(3, 1.0f, 2.0f, 3.0f);
    Audio_EmitterFree(3);
    EXPECT_EQ(Audio_EmitterCreate(), 3);
    EXPECT_FLOAT_EQ(Audio_EmitterGetGain(3), 1.0f);
    EXPECT_FLOAT_EQ(Audio_EmitterGetCoordinate(3, 0), 0.0f);

    // Numbers that name no emitter answer the neutral values.
    for (int32_t bad : {-1, 16, 1000}) {
        EXPECT_FALSE(Audio_EmitterExists(bad));
        EXPECT_FLOAT_EQ(Audio_EmitterGetGain(bad), 0.0f);
        EXPECT_FLOAT_EQ(Audio_EmitterGetPitch(bad), 1.0f);
        EXPECT_EQ(Audio_EmitterGetListenerMask(bad), 1u);
        EXPECT_FLOAT_EQ(Audio_EmitterGetCoordinate(bad, 4), 0.0f);
        Audio_EmitterSetPosition(bad, 1.0f, 1.0f, 1.0f);
        EXPECT_EQ(Audio_PlaySound(bad, 0, 0, 1.0f), -1);
    }
}

TEST_F(Emitters, FalloffModelsAttenuateAsTheirFormulas) {
    const int32_t snd = AddWavSound(48000);
    // Reference 100, maximum 1000; the voice at the reference distance is
    // the unattenuated comparison.
    const struct {
        int32_t model;
        float factor;
        float distance;
        float attenuation;
    } cases[] = {
        {0, 1.0f, 500.0f, 1.0f},                     // none
        {1, 1.0f, 500.0f, 100.0f / 500.0f},          // inverse
        {1, 1.0f, 2000.0f, 100.0f / 2000.0f},        // inverse, not clamped past the maximum
        {2, 1.0f, 2000.0f, 100.0f / 1000.0f},        // inverse, clamped
        {3, 1.0f, 550.0f, 0.5f},                     // linear
        {3, 1.0f, 2000.0f, 0.0f},                    // linear, silent past the maximum
        {4, 0.5f, 550.0f, 0.75f},                    // linear clamped, half the roll-off
        {5, 2.0f, 200.0f, 0.25f},                    // exponent
        {6, 1.0f, 2000.0f, 0.1f},                    // exponent, clamped
    };
    for (const auto& c : cases) {
        Audio_SetFalloffModel(c.model);
        const int32_t near = Audio_EmitterCreate();
        const int32_t far = Audio_EmitterCreate();
        for (int32_t e : {near, far}) Audio_EmitterSetFalloff(e, 100.0f, 1000.0f, c.factor);
        Audio_EmitterSetPosition(near, 0.0f, 0.0f, 100.0f);
        Audio_EmitterSetPosition(far, 0.0f, 0.0f, c.distance);
        const int32_t a = Audio_PlaySound(near, snd, 1, 1.0f);
        const int32_t b = Audio_PlaySound(far, snd, 1, 1.0f);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        const ALuint source = Audio_VoiceSource(Audio_FindVoice(b));
        EXPECT_FLOAT_EQ(Getf(source, AL_REFERENCE_DISTANCE), 100.0f);
        EXPECT_FLOAT_EQ(Getf(source, AL_MAX_DISTANCE), 1000.0f);
        EXPECT_FLOAT_EQ(Getf(source, AL_ROLLOFF_FACTOR), c.factor);
        EXPECT_EQ(Geti(source, AL_SOURCE_RELATIVE), 0);
        // The near voice at the reference distance is the baseline, so the ratio is the model's
        // attenuation. Inverse at 500 gives 100/500 = 0.2. Linear at 550 gives 1 - 450/900 = 0.5,
        // or 0.75 with factor 0.5. Exponent with factor 2 at 200 gives (200/100)^-2 = 0.25.
        EXPECT_NEAR(MixedGain(b) / MixedGain(a), c.attenuation, 1e-5) << "model " << c.model << " at " << c.distance;
        Audio_EmitterFree(near);
        Audio_EmitterFree(far);
        // Three ticks let both emitters' soft-stopped voices go before the next case, as the
        // freeing test shows.
        Audio_Tick();
        Audio_Tick();
        Audio_Tick();
    }
    // The last case leaves model 6 set, which maps to AL_EXPONENT_DISTANCE_CLAMPED.
    EXPECT_EQ(Audio_FalloffDistanceModel(), AL_EXPONENT_DISTANCE_CLAMPED);
}

TEST_F(Emitters, TheListenerMovesAtTheNextTickAndAnswersItsData) {
    const int32_t snd = AddWavSound(48000);
    Audio_SetFalloffModel(1);
    const int32_t e = Audio_EmitterCreate();
    Audio_EmitterSetFalloff(e, 100.0f, 100000.0f, 1.0f);
    Audio_EmitterSetPosition(e, 0.0f, 0.0f, 100.0f);
    const int32_t voice = Audio_PlaySound(e, snd, 1, 1.0f);
    ASSERT_GT(voice, 0);
    const float atReference = MixedGain(voice);
    // With the listener at z=-300 the emitter is 400 away, so after the tick the inverse model
    // gives 100/400 = 0.25 of the reference gain.
    Audio_ListenerSetPosition(0, 0.0f, 0.0f, -300.0f);
    EXPECT_FLOAT_EQ(MixedGain(voice), atReference) << "the setter only stores";
    Audio_Tick();
    EXPECT_NEAR(MixedGain(voice) / atReference, 100.0f / 400.0f, 1e-5);
    Audio_ListenerSetPosition(1, 0.0f, 0.0f, 0.0f);  // only listener 0 exists
    Audio_Tick();
    EXPECT_NEAR(MixedGain(voice) / atReference, 100.0f / 400.0f, 1e-5);

    // Listener 1 does not exist, so both queries answer -1 instead of a map handle.
    EXPECT_EQ(Audio_ListenerGetData(1), -1);
    EXPECT_EQ(Audio_GetListenerInfo(1), -1);
    // Listener 0 is moved back to the origin so its data matches the start-up values.
    Audio_ListenerSetPosition(0, 0.0f, 0.0f, 0.0f);
    std::map<std::string, std::string> data = MapText(Audio_ListenerGetData(0));
    const std::map<std::string, std::string> startUp = {
        {"x", "0"},        {"y", "0"},        {"z", "0"},        {"vx", "0"},   {"vy", "0"},   {"vz", "0"},
        {"lookat_x", "0"}, {"lookat_y", "0"}, {"lookat_z", "1"}, {"up_x", "0"}, {"up_y", "1"}, {"up_z", "0"}};
    EXPECT_EQ(data, startUp);
    const std::map<std::string, std::string> info = {{"name", "default"}, {"mask", "1"}, {"index", "0"}};
    EXPECT_EQ(MapText(Audio_GetListenerInfo(0)), info);

    // A negative master gain is stored as 0, and the stored value reaches the context's listener
    // gain.
    Audio_SetMasterGain(-2.0f);
    EXPECT_FLOAT_EQ(Audio_GetMasterGain(), 0.0f);
    EXPECT_FLOAT_EQ(context->listenerGain, 0.0f);
    Audio_SetMasterGain(0.5f);
    EXPECT_FLOAT_EQ(context->listenerGain, 0.5f);
}

TEST_F(Emitters, GainPitchAndMaskOfVoicesOnAnEmitter) {
    const int32_t snd = AddWavSound(48000);
    Audio_SetPitch(snd, 0.5f);
    Audio_SetGain(snd, 0.5f, 0.0);
    const int32_t e = Audio_EmitterCreate();
    Audio_EmitterSetListenerMask(e, 2);
    Audio_EmitterSetGain(e, 0.5f);
    const int32_t voice = Audio_PlaySound(e, snd, 1, 1.0f);
    ASSERT_GT(voice, 0);
    const ALuint source = Audio_VoiceSource(Audio_FindVoice(voice));
    EXPECT_FLOAT_EQ(context->FindSource(source)->gain, 0.25f) << "sound gain x emitter gain";
    EXPECT_FLOAT_EQ(Getf(source, AL_PITCH), 0.5f);

    Audio_EmitterSetFalloff(e, 10.0f, 20.0f, 3.0f);
    EXPECT_FLOAT_EQ(Getf(source, AL_REFERENCE_DISTANCE), 10.0f) << "a playing voice takes the new falloff";
    EXPECT_FLOAT_EQ(Getf(source, AL_MAX_DISTANCE), 20.0f);
    EXPECT_FLOAT_EQ(Getf(source, AL_ROLLOFF_FACTOR), 3.0f);

    Audio_EmitterSetPitch(e, 2.0f);
    EXPECT_FLOAT_EQ(Getf(source, AL_PITCH), 1.0f) << "sound pitch x emitter pitch";
    // A negative pitch is ignored, leaving the previous 2; a negative gain below is ignored the
    // same way.
    Audio_EmitterSetPitch(e, -1.0f);
    EXPECT_FLOAT_EQ(Audio_EmitterGetPitch(e), 2.0f);

    Audio_EmitterSetListenerMask(e, 4);
    EXPECT_EQ(Audio_GetSoundListenerMask(voice), 2u) << "a playing voice keeps its mask";
    EXPECT_EQ(Audio_EmitterGetListenerMask(e), 4u);

    Audio_EmitterSetGain(e, -1.0f);
    EXPECT_FLOAT_EQ(Audio_EmitterGetGain(e), 0.5f);
    Audio_EmitterSetGain(e, 0.0f);
    EXPECT_FLOAT_EQ(context->FindSource(source)->gain, 0.25f) << "until the tick";
    Audio_Tick();
    EXPECT_FLOAT_EQ(context->FindSource(source)->gain, 0.0f);

    // The tick moves the voice with its emitter.
    Audio_EmitterSetPosition(e, 5.0f, 6.0f, 7.0f);
    Audio_EmitterSetVelocity(e, 1.0f, 0.0f, 0.0f);
    Audio_Tick();
    const zezurava::MixerSource* s = context->FindSource(source);
    EXPECT_FLOAT_EQ(s->position[0], 5.0f);
    EXPECT_FLOAT_EQ(s->position[2], 7.0f);
    EXPECT_FLOAT_EQ(s->velocity[0], 1.0f);
}

TEST_F(Emitters, FreeingSoftStopsItsVoicesAndTheEndedOnesAreLetGo) {
    const int32_t snd = AddWavSound(48000);
    const int32_t shortSnd = AddWavSound(480, "short");
    const int32_t e = Audio_EmitterCreate();
    const int32_t looping = Audio_PlaySound(e, snd, 1, 1.0f);
    const int32_t ends = Audio_PlaySound(e, shortSnd, 0, 1.0f);
    ASSERT_GT(looping, 0);
    ASSERT_GT(ends, 0);
    AudioVoice* endsVoice = Audio_FindVoice(ends);
    // Mixing 4800 frames runs past the 480-sample short sound, so the next tick finds it ended.
    device.StepFloat(4800);
    Audio_Tick();
    EXPECT_FALSE(endsVoice->active) << "the emitter pass lets an ended voice go";
    EXPECT_EQ(endsVoice->emitter, nullptr);

    AudioVoice* loopingVoice = Audio_FindVoice(looping);
    // Freeing the emitter soft-stops the looping voice instead of ending it. Three ticks later the
    // voice is inactive and detached, and playing on the freed id is refused and logged.
    Audio_EmitterFree(e);
    EXPECT_EQ(loopingVoice->stopping, 1);
    EXPECT_FALSE(Audio_EmitterExists(e));
    EXPECT_EQ(Audio_PlaySound(e, snd, 0, 1.0f), -1);
    EXPECT_TRUE(log.Has("Audio_PlaySound Attempting to play sound on inactive emitter 0\n"));
    for (int i = 0; i < 3; ++i) Audio_Tick();
    EXPECT_FALSE(loopingVoice->active);
    EXPECT_EQ(loopingVoice->emitter, nullptr);
}

TEST_F(Emitters, UnknownFalloffModelIsKeptAndLoggedAtEveryPlay) {
    const int32_t snd = AddWavSound(48000);
    // Model 7 is unknown: setting it logs once and it is kept. Every later play logs again,
    // whether on an emitter or at a point, and the source's distance model reads -1.
    Audio_SetFalloffModel(7);
    EXPECT_TRUE(log.Has("Attempting to set audio falloff to unknown model\n"));
    const int32_t e = Audio_EmitterCreate();
    log.text.clear();
    const int32_t voice = Audio_PlaySound(e, snd, 0, 1.0f);
    ASSERT_GT(voice, 0);
    EXPECT_TRUE(log.Has("Audio falloff is an unknown model\n"));
    EXPECT_EQ(Geti(Audio_VoiceSource(Audio_FindVoice(voice)), AL_DISTANCE_MODEL), -1);
    log.text.clear();
    ASSERT_GT(Audio_PlaySoundAt(snd, 0, 0, 0, 1, 2, 1, 0, 1.0f), 0);
    EXPECT_TRUE(log.Has("Audio falloff is an unknown model\n"));
}

TEST_F(Emitters, PlayAtAPointUsesItsOwnFalloffAndNoEmitter) {
    const int32_t snd = AddWavSound(48000);
    Audio_SetFalloffModel(2);
    // The fifth to seventh numbers become the source's reference distance, maximum distance and
    // roll-off factor, and model 2 gives inverse clamped.
    const int32_t voice = Audio_PlaySoundAt(snd, 10.0f, 20.0f, 30.0f, 50.0f, 500.0f, 1.5f, 0, 1.0f);
    ASSERT_GT(voice, 0);
    const AudioVoice* v = Audio_FindVoice(voice);
    EXPECT_EQ(v->emitter, nullptr);
    const ALuint source = Audio_VoiceSource(v);
    EXPECT_FLOAT_EQ(Getf(source, AL_REFERENCE_DISTANCE), 50.0f);
    EXPECT_FLOAT_EQ(Getf(source, AL_MAX_DISTANCE), 500.0f);
    EXPECT_FLOAT_EQ(Getf(source, AL_ROLLOFF_FACTOR), 1.5f);
    EXPECT_EQ(Geti(source, AL_DISTANCE_MODEL), AL_INVERSE_DISTANCE_CLAMPED);
    EXPECT_FLOAT_EQ(context->FindSource(source)->position[1], 20.0f);
    // A missing sound is refused with -1, never a number that names sound 0.
    EXPECT_EQ(Audio_PlaySoundAt(77, 0, 0, 0, 1, 2, 1, 0, 1.0f), -1);
    EXPECT_TRUE(log.Has("Error: no sound exists for soundid 77\n"));
}

}  // namespace

}  // namespace audio_audio_emitter_test
