// The audio engine with sounds read from a game file written by the
// writer library, in a folder of the test's own whose "assets/" is the
// bundle (audio group files and stream files go there).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/groups/audio_group.h"
#include "engine/foundation/game_image.h"
#include "engine/net/async_request.h"
#include "tests/audio/audio_test_support.h"
#include "tools/gamepack/game_writer.h"

namespace audio_test {

class SoundGameTest : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
        const char* base = std::getenv("RUNNER_TEST_TMP");
        folder_ = std::string(base != nullptr ? base : "/tmp") + "/audio_game_XXXXXX";
        ASSERT_NE(mkdtemp(folder_.data()), nullptr);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
        ASSERT_EQ(mkdir("assets", 0755), 0);
        AsyncRequest_FreeAll();
    }
    void TearDown() override {
        AudioGroup_DestroyAll();
        AudioEngineTest::TearDown();
        GameFile_SetImage(nullptr, 0);
        AsyncRequest_FreeAll();
        if (chdir(savedCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << savedCwd_;
        const std::string remove = "rm -rf '" + folder_ + "'";
        if (std::system(remove.c_str()) != 0) ADD_FAILURE() << "cannot remove " << folder_;
    }

    // Writes the game, reads its SOND, AGRP and AUDO chunks and prepares the
    // sounds (the data of group 0 becomes mixer buffers).
    void LoadGame(const gamepack::GameDescription& g) {
        file_ = gamepack::WriteGame(g);
        GameFile_SetImage(file_.data(), static_cast<uint32_t>(file_.size()));
        for (const char* id : {"SOND", "AGRP", "AUDO"}) {
            uint32_t length = 0;
            const uint8_t* chunk = Chunk(id, &length);
            if (chunk == nullptr) continue;
            const std::string name(id);
            bool read = true;
            if (name == "SOND") read = Audio_Load(chunk, length, file_.data());
            if (name == "AGRP") read = AudioGroup_Load(chunk, length, file_.data());
            if (name == "AUDO") read = Audio_WAVs(chunk, length, file_.data());
            ASSERT_TRUE(read) << name;
        }
        Audio_Prepare();
    }

    // Writes the game and gives its SOND and AUDO chunks to the legacy sound
    // layer (the audio-engine flag clear), its preloaded sounds loaded.
    void LoadLegacyGame(const gamepack::GameDescription& g) {
        g_Audio.useNewAudio = false;
        file_ = gamepack::WriteGame(g);
        GameFile_SetImage(file_.data(), static_cast<uint32_t>(file_.size()));
        uint32_t length = 0;
        const uint8_t* sond = Chunk("SOND", &length);
        ASSERT_TRUE(Sound_Init(sond, length, file_.data()));
        const uint8_t* audo = Chunk("AUDO", &length);
        ASSERT_TRUE(Wave_Init(audo, length, file_.data()));
        Sound_PreloadAll();
    }

    // A sound of the legacy layer: `kind` its flags, `preload` its preload
    // flag (kept in the group field).
    static gamepack::SoundDesc LegacySound(const std::string& name, int32_t kind, const std::string& file,
                                           int32_t audioId, int32_t preload = 1) {
        gamepack::SoundDesc s;
        s.name = name;
        s.flags = kind;
        s.fileName = file;
        s.extension = file.substr(file.rfind('.'));
        s.groupId = preload;
        s.audioId = audioId;
        return s;
    }

    // A file of the bundle.
    static void WriteBundleFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out("assets/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static gamepack::SoundDesc Sound(const std::string& name, int32_t audioId, int32_t group, int32_t flags = 0) {
        gamepack::SoundDesc s;
        s.name = name;
        s.flags = flags;
        s.fileName = name + ".wav";
        s.audioId = audioId;
        s.groupId = group;
        return s;
    }

    const uint8_t* Chunk(const char* id, uint32_t* length) {
        for (size_t at = 8; at + 8 <= file_.size();) {
            const uint32_t n = GameFile_U32(file_.data() + at + 4);
            if (std::memcmp(file_.data() + at, id, 4) == 0) {
                *length = n;
                return file_.data() + at + 8;
            }
            at += 8 + n;
        }
        return nullptr;
    }

    std::vector<uint8_t> file_;
    std::string folder_;
    std::string savedCwd_;
};

}  // namespace audio_test
