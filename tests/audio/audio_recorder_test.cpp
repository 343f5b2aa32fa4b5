// Recorders on the stand-in system library's capture devices, and streams.
#include "engine/audio/buffers/audio_recorder.h"

#include <map>

#include "engine/audio/buffers/audio_byte_buffers.h"
#include "engine/audio/ogg/audio_stream.h"
#include "engine/foundation/file_locations.h"
#include "tests/audio/audio_events.h"
#include "tests/audio/audio_test_support.h"

namespace audio_audio_recorder_test {

namespace {

using audio_test::AudioEngineTest;
using audio_test::SweepEvents;
using mixer_test::FakeOpenAl;
using mixer_test::SystemLibraryScope;

// Bytes of the buffers the engine creates while recording, keyed by handle.
std::map<int32_t, std::vector<uint8_t>> g_Delivered;
// Used size the engine last set for each created handle.
std::map<int32_t, int32_t> g_Used;

// Only the create and set-used callbacks do anything: lookups fail and use counts answer -1.
const AudioByteBuffers kRecordBuffers = {
    [](int32_t, const uint8_t**, int32_t*) { return false; },
    [](int32_t, int32_t) { return -1; },
    [](int32_t size, uint8_t** data) {
        // Handles start at 10 and rise by one per buffer, since no entry is ever removed.
        const int32_t handle = static_cast<int32_t>(g_Delivered.size()) + 10;
        g_Delivered[handle].assign(static_cast<size_t>(size), 0xEE);
        *data = g_Delivered[handle].data();
        return handle;
    },
    [](int32_t handle, int32_t used) { g_Used[handle] = used; },
};

class Recorders : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        g_Delivered.clear();
        g_Used.clear();
        Audio_SetByteBuffers(&kRecordBuffers);
        AsyncRequest_FreeAll();
        // The device list comes through the stand-in system library.
        library_ = std::make_unique<SystemLibraryScope>(SystemLibraryScope::kFake);
        MainConsole = &log;
    }
    void TearDown() override {
        AudioRecorder_StopAll();
        library_.reset();
        AudioEngineTest::TearDown();
        Audio_SetByteBuffers(nullptr);
        AsyncRequest_FreeAll();
    }

    std::unique_ptr<SystemLibraryScope> library_;
};

TEST_F(Recorders, RecordingDeliversSamplesInNewBuffersThroughEvents) {
    const int32_t count = Audio_EnumerateRecorders();
    ASSERT_GE(count, 1);
    const int32_t info = Audio_GetRecorderInfo(0);
    ASSERT_GE(info, 0);
    // An index equal to the count is past the list, and its message says the device is no longer
    // attached.
    EXPECT_EQ(Audio_GetRecorderInfo(count), -1);
    EXPECT_TRUE(log.Has("audio_get_recorder_info: device " + std::to_string(count) + " no longer attached\n"));
    EXPECT_EQ(Audio_GetRecorderInfo(-1), -1);
    EXPECT_TRUE(log.Has("audio_get_recorder_info: device -1 not available\n"));

    const int32_t recorder = Audio_StartRecording(0);
    ASSERT_EQ(recorder, 0);
    // A device that already records refuses a second start.
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_TRUE(log.Has("audio_start_recording: device 0 already recording\n"));

    // 1600 samples are not yet more than a tenth of a second; 3200 are.
    std::vector<int16_t> samples(3200);
    // A rising ramp that wraps in 16 bits, so order mismatches show in the compared bytes.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 7);
    std::vector<char> name(256);
    FakeOpenAl& fake = FakeOpenAl::Get();
    ASSERT_NE(fake.PushCapture, nullptr);
    fake.PushCapture("Fake Microphone", samples.data(), 1600);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Audio_Tick();
    EXPECT_TRUE(SweepEvents().empty()) << "a tenth of a second or less waits";
    // The second half takes the capture past a tenth of a second, so a buffer event must follow.
    fake.PushCapture("Fake Microphone", samples.data() + 1600, 1600);
    std::vector<audio_test::Delivered> events;
    mixer_test::WaitFor([&] {
        Audio_Tick();
        for (const auto& e : SweepEvents()) events.push_back(e);
        return !events.empty();
    });
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].number, 73);
    EXPECT_EQ(events[0].load["channel_index"], "0");
    // The handle in the event is one the create callback handed out, so the test can read its
    // bytes back.
    const int32_t handle = std::stoi(events[0].load["buffer_id"]);
    const int32_t bytes = std::stoi(events[0].load["data_len"]);
    EXPECT_GE(bytes, 3200);
    // The used size set on the buffer equals the event's length, and the buffer was created at
    // exactly that size.
    EXPECT_EQ(g_Used[handle], bytes);
    ASSERT_EQ(g_Delivered[handle].size(), static_cast<size_t>(bytes));
    // 64 bytes are the first 32 captured samples.
    EXPECT_EQ(std::memcmp(g_Delivered[handle].data(), samples.data(), 64), 0) << "the captured samples, in order";

    EXPECT_EQ(Audio_StopRecording(recorder), 0);
    EXPECT_EQ(Audio_StopRecording(recorder), -1);
    EXPECT_TRUE(log.Has("audio_stop_recording : recorder 0 is not currently recording\n"));
}

TEST_F(Recorders, DeviceThatDoesNotOpenReportsFailureAndLeavesNoRecorder) {
    ASSERT_GE(Audio_EnumerateRecorders(), 1);
    // Makes opening the device fail for the next start.
    FakeOpenAl::Get().SetFailures(0, 1);
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_TRUE(log.Has("audio_start_recording : Unable to open recording device '"));
    EXPECT_EQ(Audio_StopRecording(0), -1) << "no recorder was left behind";
    FakeOpenAl::Get().SetFailures(0, 0);
    // The failed start left device 0 free, so it now gives recorder 0.
    EXPECT_EQ(Audio_StartRecording(0), 0) << "the slot is free for the next start";
    EXPECT_EQ(Audio_StartRecording(7), -1);
    EXPECT_TRUE(log.Has("audio_start_recording: device 7 out of range\n"));
}

TEST_F(Recorders, WithoutASystemLibraryNoRecordingStarts) {
    // The working scope is dropped first, so only the missing library is in place.
    library_.reset();
    SystemLibraryScope missing(SystemLibraryScope::kMissing);
    MainConsole = &log;
    EXPECT_EQ(Audio_EnumerateRecorders(), 0);
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_TRUE(log.Has("audio_start_recording: device 0 not available\n"));
}

using Streams = AudioEngineTest;

TEST_F(Streams, DestroyedStreamStopsItsVoicesAndNoLongerCountsAsAnAsset) {
    audio_test::TempFile ogg("stream.ogg", audio_test::OggTone(2, 44100));
    // The file is named by its whole path, outside any save area (an earlier
    // test's game may have set one): only the stream functions are tested here.
    LoadSave_SetUnrestrictedFiles(true);
    // Restores restricted file access when the test ends, even if an ASSERT returns early.
    struct Restrict {
        ~Restrict() { LoadSave_SetUnrestrictedFiles(false); }
    } restrict;
    log.text.clear();
    const int32_t stream = Audio_CreateStream(ogg.path.c_str());
    ASSERT_EQ(stream, 300000);
    EXPECT_TRUE(log.Has("create stream 300000\n"));
    EXPECT_EQ(Audio_GetType(stream), 1);
    EXPECT_NEAR(Audio_SoundLength(stream), 1.0f, 0.01f);
    const int32_t voice = Audio_PlaySimpleSound(stream, 1, 1.0f);
    ASSERT_GT(voice, 400000);
    // Destroying returns 1 and stops the voice. The number still exists, but its length is -1 and
    // it no longer plays.
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    EXPECT_FALSE(Audio_IsPlaying(voice));
    EXPECT_TRUE(Audio_Exists(stream));
    EXPECT_FLOAT_EQ(Audio_SoundLength(stream), -1.0f);
    EXPECT_EQ(Audio_PlaySimpleSound(stream, 0, 1.0f), -1);

    // Both numbers lie outside the stream range, and each is refused with its own number in the
    // message.
    for (int32_t bad : {299999, 400000}) {
        EXPECT_EQ(Audio_DestroyStream(bad), -1);
        EXPECT_TRUE(log.Has("audio_destroy_stream : Invalid stream id: " + std::to_string(bad) + "\n"));
    }
    // Inside the range, but no stream was created there.
    EXPECT_EQ(Audio_DestroyStream(300001), -1);
    EXPECT_EQ(Audio_CreateStream("no_such_file.ogg"), -1);
    EXPECT_TRUE(log.Has("audio_create_stream : could not file file 'no_such_file.ogg'\n"));
}

TEST_F(Streams, OnlyOggSoundsJoinASyncGroup) {
    const int32_t wav = AddWavSound(4800);
    const int32_t group = Audio_CreateSyncGroup(false);
    // A WAV sound is refused by the sync group, while the compressed sound below is accepted.
    EXPECT_EQ(Audio_PlayInSyncGroup(group, wav), -1);
    EXPECT_TRUE(log.Has("Error: cannot play uncompressed sounds in a sync group\n"));
    EXPECT_EQ(Audio_PlayInSyncGroup(group, 55), -1);
    EXPECT_TRUE(log.Has("Error: no sound exists for soundid 55\n"));
    const int32_t ogg = AddCompressedSound(audio_test::OggTone(2, 4410));
    EXPECT_GE(Audio_PlayInSyncGroup(group, ogg), 0);
    // Destroyed here, so no sync group outlives the test.
    g_OggAudio.DestroySyncGroup(group);
}

}  // namespace

}  // namespace audio_audio_recorder_test
