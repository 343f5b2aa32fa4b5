// The sound chunks: SOND into assets and names, AUDO attaching checked
// sample data by group, AGRP before it, WAV reading, and the load step.
#include "engine/audio/audio.h"
#include "engine/audio/groups/audio_group.h"
#include "engine/foundation/game_image.h"
#include "tests/audio/audio_test_support.h"
#include "tools/gamepack/game_writer.h"

namespace audio_sound_chunks_test {

namespace {

using audio_test::AudioEngineTest;

// The data of chunk `id` inside a written game file, or null.
const uint8_t* FindChunk(std::vector<uint8_t>& file, const char* id, uint32_t* length) {
    // Each chunk is a 4-byte id, a 4-byte length and then its data, so the walk starts past the
    // file's own 8-byte header and steps by 8 plus the length. For example, a chunk at 8 whose
    // length is 20 puts the next chunk at 36. The loop stops when fewer than 8 bytes remain.
    for (size_t at = 8; at + 8 <= file.size();) {
        const uint32_t n = GameFile_U32(file.data() + at + 4);
        if (std::memcmp(file.data() + at, id, 4) == 0) {
            *length = n;
            return file.data() + at + 8;
        }
        at += 8 + n;
    }
    return nullptr;
}

class SoundChunks : public AudioEngineTest {
protected:
    // Groups and engine state go first. The image is cleared last because it points into file_,
    // which is destroyed with the fixture.
    void TearDown() override {
        AudioGroup_DestroyAll();
        AudioEngineTest::TearDown();
        GameFile_SetImage(nullptr, 0);
    }

    // Writes the game and reads its SOND, AGRP and AUDO chunks in `order`.
    bool Load(const gamepack::GameDescription& g, const char* order = "SOND AGRP AUDO") {
        // Every chunk is read straight from file_ through the image set just below, so file_ has
        // to stay alive and unmoved while the assets are in use.
        file_ = gamepack::WriteGame(g);
        GameFile_SetImage(file_.data(), static_cast<uint32_t>(file_.size()));
        bool ok = true;
        // `order` holds 4-letter ids separated by single spaces. The step is 5 when a space
        // follows and 4 otherwise. For "SOND AGRP AUDO" the ids start at 0, 5 and 10, and at 10
        // the character at[4] is the terminator.
        for (const char* at = order; *at; at += (at[4] == ' ' ? 5 : 4)) {
            const std::string id(at, 4);
            uint32_t length = 0;
            const uint8_t* chunk = FindChunk(file_, id.c_str(), &length);
            // A chunk the file lacks is skipped and does not count as a failure. The step of 4
            // then lands on the terminator and ends the loop.
            if (chunk == nullptr) continue;
            // The call comes before `&& ok`, so every later chunk is still read after a failure,
            // and the result is the AND of all the reads.
            if (id == "SOND") ok = Audio_Load(chunk, length, file_.data()) && ok;
            if (id == "AGRP") ok = AudioGroup_Load(chunk, length, file_.data()) && ok;
            if (id == "AUDO") ok = Audio_WAVs(chunk, length, file_.data()) && ok;
            if (at[4] == '\0') break;
        }
        return ok;
    }

    // Sound i becomes asset i, entry i of `data` becomes AUDO entry i, and each group name becomes
    // one AGRP group, in order.
    static gamepack::GameDescription Game(const std::vector<gamepack::SoundDesc>& sounds,
                                          const std::vector<std::vector<uint8_t>>& data,
                                          const std::vector<std::string>& groups = {}) {
        gamepack::GameDescription g;
        g.sounds = sounds;
        g.audioData = data;
        for (const std::string& name : groups) g.audioGroups.push_back({name});
        return g;
    }

    // Every sound gets gain 0.75, which the tests check as the asset's gain. Its file name is
    // always `name` plus ".ogg", whatever its data holds.
    static gamepack::SoundDesc Sound(const std::string& name, int32_t flags, int32_t audioId, int32_t group = 0) {
        gamepack::SoundDesc s;
        s.name = name;
        s.flags = flags;
        s.fileName = name + ".ogg";
        s.audioId = audioId;
        s.groupId = group;
        s.volume = 0.75f;
        return s;
    }

    std::vector<uint8_t> file_;
};

TEST_F(SoundChunks, FlagsChooseHowEachSoundIsKept) {
    const std::vector<uint8_t> ogg = audio_test::OggTone(2, 2000);
    const std::vector<uint8_t> wav = audio_test::WavTone(2, 2000);
    // Each row gives a flags value and what the asset must show. 1, 99 and 100 are streamed and
    // compressed (type 1). 102 stays compressed in memory. 103 is decoded at load into a plain
    // buffer. 0, 101, 104 and -5 are kept as plain buffers.
    const struct {
        int32_t flags;
        bool streamed, compressed, decompress;
        int32_t type;
        bool plainBuffer;
    } cases[] = {
        {0, false, false, false, 0, true},     {1, true, true, false, 1, false},
        {99, true, true, false, 1, false},     {100, true, true, false, 1, false},
        {101, false, false, false, 0, true},   {102, false, true, false, 0, false},
        {103, false, false, true, 0, true},    {104, false, false, false, 0, true},
        {-5, false, false, false, 0, true},
    };
    std::vector<gamepack::SoundDesc> sounds;
    for (const auto& c : cases) {
        // Only rows expected compressed or decoded get the OGG entry (audio id 1); all the others
        // get the WAV (audio id 0).
        const bool oggData = c.compressed || c.decompress;
        sounds.push_back(Sound("s" + std::to_string(c.flags), c.flags, oggData ? 1 : 0));
    }
    ASSERT_TRUE(Load(Game(sounds, {wav, ogg})));
    // Audio_Prepare is what turns group-0 data into mixer buffers, so the buffer checks below only
    // hold after it.
    Audio_Prepare();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const AudioAsset* a = Audio_GetAsset(static_cast<int32_t>(i));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->streamed, c.streamed) << c.flags;
        EXPECT_EQ(a->compressed, c.compressed) << c.flags;
        EXPECT_EQ(a->decompressOnLoad, c.decompress) << c.flags;
        EXPECT_EQ(Audio_GetType(static_cast<int32_t>(i)), c.type) << c.flags;
        // A mixer buffer id above zero marks a sound held as a plain buffer rather than a stream
        // or compressed data.
        EXPECT_EQ(a->mixerBufferId > 0, c.plainBuffer) << c.flags;
        EXPECT_FLOAT_EQ(a->gain, 0.75f);
        EXPECT_STREQ(Audio_GetName(static_cast<int32_t>(i)), ("s" + std::to_string(c.flags)).c_str());
    }
    // A sound decoded at load plays through its plain buffer.
    const int32_t id = Audio_PlaySimpleSound(6, 0, 1.0f);
    // Index 6 is the row with flags 103.
    EXPECT_GT(id, 0);
    EXPECT_FALSE(g_Audio.voices[0]->streamed);
}

TEST_F(SoundChunks, NamesEmptySlotsAndTheLaterOfTwoEqualNames) {
    gamepack::SoundDesc empty;
    empty.empty = true;
    // Slot 1 is empty and slots 0 and 2 share a name, so the lookup shows which of two equal names
    // wins.
    ASSERT_TRUE(Load(Game({Sound("twin", 0, 0), empty, Sound("twin", 0, 0)}, {audio_test::WavTone(1, 10)})));
    EXPECT_EQ(Audio_FindByName("twin"), 2);
    EXPECT_EQ(Audio_FindByName("nobody"), -1);
    EXPECT_EQ(Audio_GetAsset(1), nullptr);
    EXPECT_FALSE(Audio_Exists(1));
    EXPECT_EQ(Audio_GetName(1), nullptr);
    // Past the end of the table the name is "<undefined>", while an empty slot inside the table
    // gives null.
    EXPECT_STREQ(Audio_GetName(3), "<undefined>");
    EXPECT_EQ(Audio_PlaySimpleSound(1, 0, 1.0f), -1);
}

TEST_F(SoundChunks, AudoBeforeAgrpPutsEverySoundInGroupZero) {
    const auto g = Game({Sound("a", 0, 0, 1), Sound("b", 0, 0, 0)}, {audio_test::WavTone(1, 10)}, {"default", "music"});
    // AUDO is read while no group table exists yet, so sound "a", declared in group 1, is treated
    // as group 0 and gets its data and buffer.
    ASSERT_TRUE(Load(g, "SOND AUDO AGRP"));
    Audio_Prepare();
    EXPECT_EQ(Audio_GetAsset(0)->groupId, 0);
    EXPECT_NE(Audio_GetAsset(0)->rawData, nullptr);
    EXPECT_GT(Audio_GetAsset(0)->mixerBufferId, 0);
    EXPECT_EQ(AudioGroup_AssetCount(1), 0);
    EXPECT_EQ(AudioGroup_AssetCount(0), 2);
}

TEST_F(SoundChunks, GroupOfAnotherFileKeepsItsSoundsUnloaded) {
    const auto g = Game({Sound("a", 0, 0, 1), Sound("b", 0, 0, 0)}, {audio_test::WavTone(1, 10)}, {"default", "music"});
    ASSERT_TRUE(Load(g));
    Audio_Prepare();
    // Under the default order, group 1 is known when AUDO is read, so its sound is left without
    // data.
    EXPECT_EQ(Audio_GetAsset(0)->rawData, nullptr) << "group 1's data is in its own file";
    EXPECT_EQ(AudioGroup_AssetCount(1), 1);
    EXPECT_STREQ(AudioGroup_GetName(1), "music");
    // Playing a sound of an unloaded group returns -1 and logs the sound's name with its group. A
    // group-0 sound still plays.
    EXPECT_EQ(Audio_PlaySimpleSound(0, 0, 1.0f), -1);
    EXPECT_TRUE(log.Has("a: Audio Group 1 is not loaded\n"));
    EXPECT_GT(Audio_PlaySimpleSound(1, 0, 1.0f), 0);
}

TEST_F(SoundChunks, OffsetsIdsAndLengthsAreCheckedAgainstTheTableAndTheFile) {
    // An audio id past the AUDO table leaves the sound without data.
    ASSERT_TRUE(Load(Game({Sound("a", 0, 5), Sound("b", 0, -1), Sound("c", 0, 0)}, {audio_test::WavTone(1, 10)})));
    // The table holds one entry, so audio id 5 is past it and -1 is below it. Only id 0 gets data.
    EXPECT_EQ(Audio_GetAsset(0)->rawData, nullptr);
    EXPECT_EQ(Audio_GetAsset(1)->rawData, nullptr);
    EXPECT_NE(Audio_GetAsset(2)->rawData, nullptr);

    uint32_t length = 0;
    uint8_t* audo = const_cast<uint8_t*>(FindChunk(file_, "AUDO", &length));
    ASSERT_NE(audo, nullptr);
    // The AUDO body is a count followed by file offsets of entries, so this word is where entry 0
    // starts in the file.
    const uint32_t entry = GameFile_U32(audo + 4);
    // An entry whose length runs past the file.
    const uint32_t huge = static_cast<uint32_t>(file_.size());
    // The entry's length word now claims the whole file size. The read still succeeds, but the
    // entry's data is dropped.
    std::memcpy(file_.data() + entry, &huge, 4);
    EXPECT_TRUE(Audio_WAVs(audo, length, file_.data()));
    EXPECT_EQ(Audio_GetAsset(2)->rawData, nullptr);
    // An entry offset outside the file.
    const uint32_t outside = static_cast<uint32_t>(file_.size()) - 2;
    // An offset 2 bytes before the end leaves no room for the entry's 4-byte length word.
    std::memcpy(audo + 4, &outside, 4);
    EXPECT_TRUE(Audio_WAVs(audo, length, file_.data()));
    EXPECT_EQ(Audio_GetAsset(2)->rawData, nullptr);
    // A count the chunk cannot hold.
    const uint32_t many = 1000000;
    // A count of 1000000 needs 4000000 bytes of offsets, more than the chunk holds, so the whole
    // read fails.
    std::memcpy(audo, &many, 4);
    EXPECT_FALSE(Audio_WAVs(audo, length, file_.data()));

    uint8_t* sond = const_cast<uint8_t*>(FindChunk(file_, "SOND", &length));
    const uint32_t badEntry = static_cast<uint32_t>(file_.size()) - 8;  // 36 bytes would run off
    std::memcpy(sond + 4, &badEntry, 4);
    // A SOND entry must fit whole in the file, or Audio_Load fails.
    EXPECT_FALSE(Audio_Load(sond, length, file_.data()));
    std::memcpy(sond, &many, 4);
    EXPECT_FALSE(Audio_Load(sond, length, file_.data()));
}

TEST_F(SoundChunks, SondEntryLayoutByHand) {
    ASSERT_TRUE(Load(Game({Sound("hand", 102, 0, 0)}, {{1, 2, 3}})));
    uint32_t length = 0;
    const uint8_t* sond = FindChunk(file_, "SOND", &length);
    // The SOND body is a count and then file offsets of entries.
    ASSERT_EQ(GameFile_U32(sond), 1u);
    const uint8_t* e = file_.data() + GameFile_U32(sond + 4);
    // An entry holds string offsets at +0 (name), +8 (extension) and +12 (file name), the flags at
    // +4, and the volume as a float at +20.
    EXPECT_STREQ(GameFile_String(GameFile_U32(e)), "hand");
    EXPECT_EQ(GameFile_U32(e + 4), 102u);
    EXPECT_STREQ(GameFile_String(GameFile_U32(e + 8)), ".wav");
    EXPECT_STREQ(GameFile_String(GameFile_U32(e + 12)), "hand.ogg");
    float volume;
    std::memcpy(&volume, e + 20, 4);
    EXPECT_FLOAT_EQ(volume, 0.75f);
    EXPECT_EQ(GameFile_U32(e + 32), 0u);
    const uint8_t* audo = FindChunk(file_, "AUDO", &length);
    const uint8_t* entry = file_.data() + GameFile_U32(audo + 4);
    // An AUDO entry is a 4-byte length followed by the bytes.
    EXPECT_EQ(GameFile_U32(entry), 3u);
    EXPECT_EQ(entry[4], 1);
    // The asset's data points into file_ itself, right after the length word, so it lives only as
    // long as file_.
    EXPECT_EQ(Audio_GetAsset(0)->rawData, entry + 4);
    EXPECT_EQ(Audio_GetAsset(0)->rawLength, 3u);
}

TEST_F(SoundChunks, AudioGroupFileHoldsOneAudoChunkWithFileOffsets) {
    const std::vector<uint8_t> group = gamepack::WriteAudioGroupFile({{9, 8, 7}, {6}});
    ASSERT_GE(group.size(), 16u);
    // A group file has an 8-byte header and then one AUDO chunk, whose length word at 12 covers
    // everything after byte 16.
    EXPECT_EQ(std::memcmp(group.data() + 8, "AUDO", 4), 0);
    EXPECT_EQ(GameFile_U32(group.data() + 12), group.size() - 16);
    const uint8_t* body = group.data() + 16;
    EXPECT_EQ(GameFile_U32(body), 2u);
    // The offsets in a group file count from the start of that file, not from the chunk.
    const uint32_t second = GameFile_U32(body + 8);
    EXPECT_EQ(GameFile_U32(group.data() + second), 1u);
    EXPECT_EQ(group[second + 4], 6);
}

TEST(WavReader, AcceptsPcmMonoAndStereoOf8And16BitsOnly) {
    mixer_test::MemoryDevice device;
    ALCcontext* context = alcCreateContext(&device, nullptr);
    // Audio_ReadWav creates OpenAL buffers, so a current context on the in-memory device is needed
    // first.
    ASSERT_EQ(alcMakeContextCurrent(context), ALC_TRUE);
    const std::vector<uint8_t> four(4, 0);
    std::vector<uint8_t> notRiff = audio_test::Wav(1, 16, 8000, four);
    notRiff[0] = 'X';
    std::vector<uint8_t> notWave = audio_test::Wav(1, 16, 8000, four);
    // Byte 8 is where the "WAVE" tag starts.
    notWave[8] = 'X';
    std::vector<uint8_t> cut = audio_test::Wav(1, 16, 8000, four);
    cut.resize(cut.size() - 2);  // the data chunk runs past the end
    std::vector<uint8_t> dataFirst = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 4, 0, 0, 0, 0, 0, 0, 0};
    // The LIST chunk has 3 data bytes and a pad byte. The reader must skip 4 bytes to find the
    // chunk after it.
    std::vector<uint8_t> oddChunk = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'L', 'I', 'S', 'T', 3, 0, 0, 0, 1, 2, 3, 0};
    const std::vector<uint8_t> rest = audio_test::Wav(1, 16, 8000, four);
    // Skipping 12 bytes leaves out the second file's RIFF header, so only its fmt and data chunks
    // are appended.
    oddChunk.insert(oddChunk.end(), rest.begin() + 12, rest.end());
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
    } cases[] = {
        {"mono 8", audio_test::Wav(1, 8, 8000, four), true},
        {"mono 16", audio_test::Wav(1, 16, 8000, four), true},
        {"stereo 8", audio_test::Wav(2, 8, 8000, four), true},
        {"stereo 16", audio_test::Wav(2, 16, 8000, four), true},
        {"fmt of 18 bytes", audio_test::Wav(2, 16, 8000, four, 18), true},
        {"odd-sized chunk before fmt, with its pad byte", oddChunk, true},
        {"fmt of 14 bytes", audio_test::Wav(2, 16, 8000, four, 14), false},
        {"not PCM", audio_test::Wav(2, 16, 8000, four, 16, 3), false},
        {"24 bits", audio_test::Wav(1, 24, 8000, {0, 0, 0}), false},
        {"three channels", audio_test::Wav(3, 16, 8000, {0, 0, 0, 0, 0, 0}), false},
        {"not whole frames", audio_test::Wav(2, 16, 8000, {0, 0}), false},
        {"not RIFF", notRiff, false},
        {"not WAVE", notWave, false},
        {"cut short", cut, false},
        {"data before fmt", dataFirst, false},
        {"too short", {'R', 'I', 'F'}, false},
    };
    for (const auto& c : cases) {
        // The result is an OpenAL buffer name, and 0 means the bytes were refused.
        const uint32_t buffer = Audio_ReadWav(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_EQ(buffer != 0, c.loads) << c.what;
        if (buffer != 0) alDeleteBuffers(1, &buffer);
        // Reading the OpenAL error state clears it, so no error from one case carries into the
        // next.
        alGetError();
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
}

}  // namespace

}  // namespace audio_sound_chunks_test
