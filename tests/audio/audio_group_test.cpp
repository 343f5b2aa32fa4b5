// Audio groups: loading a group's file on its thread, the loaded event, the
// sounds of a group refusing to play until it is loaded, unloading once the
// group's sounds are silent, and shut-down while a load runs.
#include "engine/audio/groups/audio_group.h"

#include "engine/audio/ogg/audio_stream.h"
#include "tests/audio/audio_events.h"
#include "tests/audio/sound_game_fixture.h"
#include "tools/gamepack/sound_writer.h"

namespace audio_audio_group_test {

namespace {

using audio_test::SoundGameTest;
using audio_test::SweepEvents;

class AudioGroups : public SoundGameTest {
protected:
    // Sound 0 of group 0 from the game file; `perGroup` sounds of group 1
    // from "audiogroup1.dat"; an empty group 2.
    void LoadGroupedGame(int perGroup = 2, bool writeFile = true) {
        gamepack::GameDescription g;
        g.audioGroups = {{"audiogroup_default"}, {"music"}, {"empty"}};
        g.sounds.push_back(Sound("snd_click", 0, 0));
        g.audioData.push_back(audio_test::WavTone(2, 4410));
        std::vector<std::vector<uint8_t>> entries;
        for (int i = 0; i < perGroup; ++i) {
            g.sounds.push_back(Sound("snd_group_" + std::to_string(i), i, 1));
            entries.push_back(audio_test::WavTone(2, 44100));
        }
        if (writeFile) WriteBundleFile("audiogroup1.dat", gamepack::WriteAudioGroupFile(entries));
        LoadGame(g);
    }

    // Ticks until the group is loaded (the load thread has ended).
    bool TickUntilLoaded(int32_t group) {
        return mixer_test::WaitFor([&] {
            Audio_Tick();
            return AudioGroup_IsLoaded(group);
        });
    }
};

TEST_F(AudioGroups, LoadedGroupPostsItsEventOncePlaysAndUnloadsCleanly) {
    LoadGroupedGame();
    const int32_t grouped = 1;
    EXPECT_EQ(Audio_PlaySimpleSound(grouped, 0, 1.0f), -1) << "not loaded yet";
    EXPECT_TRUE(log.Has("snd_group_0: Audio Group 1 is not loaded\n"));

    ASSERT_TRUE(AudioGroup_StartLoad(1));
    EXPECT_FALSE(AudioGroup_StartLoad(1)) << "a second load while the first runs is refused";
    ASSERT_TRUE(TickUntilLoaded(1));
    EXPECT_EQ(AudioGroup_Progress(1), 100);
    EXPECT_FALSE(AudioGroup_StartLoad(1)) << "and once it is loaded";

    std::vector<audio_test::Delivered> events = SweepEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].number, 72);
    EXPECT_EQ(events[0].load["type"], "audiogroup_load");
    EXPECT_EQ(events[0].load["group_id"], "1");
    Audio_Tick();
    EXPECT_TRUE(SweepEvents().empty()) << "one event per load";

    const int32_t voice = Audio_PlaySimpleSound(grouped, 1, 1.0f);
    ASSERT_GT(voice, 400000);
    device.StepFloat(64);
    EXPECT_TRUE(Audio_IsPlaying(voice));

    // Unloading soft-stops the group's sound at once; the buffers go once
    // nothing of the group plays.
    ASSERT_TRUE(AudioGroup_Unload(1));
    EXPECT_FALSE(AudioGroup_Unload(1));
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_EQ(Audio_PlaySimpleSound(grouped, 0, 1.0f), -1) << "a sound of an unloading group refuses";
    const AudioAsset* asset = Audio_GetAsset(grouped);
    EXPECT_GT(asset->mixerBufferId, 0) << "its buffer stays while the voice fades";
    for (int i = 0; i < 3; ++i) Audio_Tick();
    EXPECT_TRUE(log.Has("Audio group 1 -> Unloaded\n"));
    EXPECT_EQ(asset->mixerBufferId, -1);
    EXPECT_EQ(asset->rawData, nullptr) << "nothing points into the freed file";
    EXPECT_EQ(Audio_PlaySimpleSound(grouped, 0, 1.0f), -1);
    EXPECT_EQ(Audio_SoundLength(grouped), asset->length) << "answers without reading freed bytes";

    // The group loads again from its file.
    ASSERT_TRUE(AudioGroup_StartLoad(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    EXPECT_GT(Audio_PlaySimpleSound(grouped, 0, 1.0f), 400000);
    EXPECT_EQ(SweepEvents().size(), 1u);
}

TEST_F(AudioGroups, RefusalsAndNeutralAnswers) {
    LoadGroupedGame();
    EXPECT_FALSE(AudioGroup_StartLoad(0)) << "the default group comes with the game";
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    EXPECT_EQ(AudioGroup_Progress(0), 100);
    EXPECT_FALSE(AudioGroup_StartLoad(2)) << "a group without sounds";
    EXPECT_FALSE(AudioGroup_StartLoad(3));
    EXPECT_FALSE(AudioGroup_StartLoad(-1));
    EXPECT_FALSE(AudioGroup_IsLoaded(3));
    EXPECT_FALSE(AudioGroup_IsLoaded(-1));
    EXPECT_EQ(AudioGroup_Progress(3), 0);
    EXPECT_EQ(AudioGroup_Progress(1), 0);
    EXPECT_FALSE(AudioGroup_Unload(1)) << "only a loaded group unloads";
    EXPECT_STREQ(AudioGroup_GetName(1), "music");
    EXPECT_STREQ(AudioGroup_GetName(3), "<undefined>");
    EXPECT_STREQ(AudioGroup_GetName(-1), "<undefined>");
    EXPECT_EQ(AudioGroup_AssetCount(1), 2);

    // The group's gain is its sounds' own gain; other groups keep theirs.
    Audio_GroupSetGain(1, 0.25f, 0.0);
    EXPECT_FLOAT_EQ(Audio_GetGain(1), 0.25f);
    EXPECT_FLOAT_EQ(Audio_GetGain(2), 0.25f);
    EXPECT_FLOAT_EQ(Audio_GetGain(0), 1.0f);
}

TEST_F(AudioGroups, MissingOrMalformedFilesLeaveTheGroupUnloaded) {
    LoadGroupedGame(2, false);
    EXPECT_FALSE(AudioGroup_StartLoad(1));
    EXPECT_TRUE(log.Has("Failed to load audiogroup1.dat\n"));

    const std::vector<uint8_t> good = gamepack::WriteAudioGroupFile({audio_test::WavTone(2, 100)});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"no AUDO chunk", good},
        {"chunk length 0", good},
        {"chunk longer than the file", good},
        {"shorter than the chunk header", {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'U'}},
    };
    std::memcpy(cases[0].bytes.data() + 8, "SOND", 4);
    std::memset(cases[1].bytes.data() + 12, 0, 4);
    cases[2].bytes[14] = 0x7f;
    for (const Case& c : cases) {
        log.text.clear();
        WriteBundleFile("audiogroup1.dat", c.bytes);
        EXPECT_FALSE(AudioGroup_StartLoad(1)) << c.what;
        EXPECT_TRUE(log.Has("Format error loading audiogroup1.dat\n")) << c.what;
        Audio_Tick();
        EXPECT_FALSE(AudioGroup_IsLoaded(1)) << c.what;
    }
    EXPECT_TRUE(SweepEvents().empty());
}

TEST_F(AudioGroups, ProgressRisesToAHundredInWholeSteps) {
    LoadGroupedGame(4);
    ASSERT_TRUE(AudioGroup_StartLoad(1));
    std::vector<int32_t> seen;
    mixer_test::WaitFor([&] {
        const int32_t p = AudioGroup_Progress(1);
        if (seen.empty() || seen.back() != p) seen.push_back(p);
        Audio_Tick();
        return AudioGroup_IsLoaded(1);
    });
    ASSERT_TRUE(AudioGroup_IsLoaded(1));
    // The load may finish between a look at the progress and the look at
    // the loaded flag: the progress once loaded is the last step.
    if (seen.back() != AudioGroup_Progress(1)) seen.push_back(AudioGroup_Progress(1));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i] % 25, 0) << "a quarter per sound";
        if (i > 0) {
            EXPECT_GT(seen[i], seen[i - 1]);
        }
    }
    EXPECT_EQ(seen.back(), 100);
}

TEST_F(AudioGroups, UnloadWaitsForASyncGroupThatHoldsTheGroupsSound) {
    gamepack::GameDescription g;
    g.audioGroups = {{"audiogroup_default"}, {"music"}};
    g.sounds.push_back(Sound("snd_click", 0, 0));
    g.audioData.push_back(audio_test::WavTone(2, 441));
    g.sounds.push_back(Sound("mus_layer", 0, 1, 102));  // Ogg data decoded while it plays
    WriteBundleFile("audiogroup1.dat", gamepack::WriteAudioGroupFile({audio_test::OggTone(2, 44100)}));
    LoadGame(g);
    ASSERT_TRUE(AudioGroup_StartLoad(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    const AudioAsset* layer = Audio_GetAsset(1);
    ASSERT_NE(layer->compressedData, nullptr);
    const int32_t sync = Audio_CreateSyncGroup(true);
    ASSERT_GE(Audio_PlayInSyncGroup(sync, 1), 0);

    ASSERT_TRUE(AudioGroup_Unload(1));
    for (int i = 0; i < 4; ++i) Audio_Tick();
    EXPECT_FALSE(log.Has("Audio group 1 -> Unloaded\n")) << "the sync group still reads the group's data";
    EXPECT_NE(layer->compressedData, nullptr);
    g_OggAudio.DestroySyncGroup(sync);
    Audio_Tick();
    EXPECT_TRUE(log.Has("Audio group 1 -> Unloaded\n"));
    EXPECT_EQ(layer->compressedData, nullptr);
}

TEST_F(AudioGroups, ShutDownDuringALoadWaitsForTheThreadAndKeepsNoPointerIntoTheFile) {
    // Enough sounds that the load is still running when the engine ends.
    LoadGroupedGame(64);
    ASSERT_TRUE(AudioGroup_StartLoad(1));
    EXPECT_FALSE(AudioGroup_Unload(1)) << "a group that is still loading does not unload";
    std::vector<const AudioAsset*> grouped(Audio_Assets().sounds.begin() + 1, Audio_Assets().sounds.end());
    AudioGroup_DestroyAll();
    for (const AudioAsset* a : grouped) {
        EXPECT_EQ(a->rawData, nullptr);
        EXPECT_LE(a->mixerBufferId, 0) << "no buffer over the freed file";
    }
    // The engine's own shut-down after it frees the sounds the thread wrote.
    Audio_Shutdown();
    EXPECT_TRUE(Audio_Assets().sounds.empty());
}

}  // namespace

}  // namespace audio_audio_group_test
