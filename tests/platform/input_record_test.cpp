/*
 * Records the latched input of each step to a file and plays it back, as the -record and -playback
 * options choose. A pass starts with CommandLine_Parse followed by IO_Init and ends with IO_End.
 * In between, each IO_Update either appends one fixed-size record or replaces the step state with
 * the next record read. The byte layout is checked field by field. The fixture gives every test
 * its own folder and a freshly reset input state, so a file or option left by one test never
 * reaches the next.
 */
#include "engine/runner/input_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/io_input.h"
#include "engine/platform/touch.h"
#include "engine/runner/command_line.h"
#include "tests/engine_fixture.h"

namespace platform_input_record_test {

namespace {

namespace fs = std::filesystem;

// Copies the bytes rather than casting the pointer, because many offsets in the layout, such as
// 4990 or 5078, are not multiples of four; the value is read in host byte order.
int32_t ReadI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

class InputRecordTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // When RUNNER_TEST_TMP is set it replaces the system temporary folder; the process id and
        // test name keep concurrent runs and different tests apart.
        const char* base = std::getenv("RUNNER_TEST_TMP");
        dir_ = fs::path(base ? base : fs::temp_directory_path().string()) /
               ("input_record_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // Options and input state are reset before the first latch, so nothing recorded or held by
        // an earlier test leaks into this test's first step.
        InputRecord_ResetOptions();
        IO_ResetState();
        IO_BeginStep();
        IO_Latch();  // take the process-wide first latch
    }
    void TearDown() override {
        // Any pass a test left open is ended before its folder is deleted; parsing null then drops
        // both options, so the next IO_Init starts neither recording nor playback.
        IO_End();
        CommandLine_Parse(nullptr);
        InputRecord_ResetOptions();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        EngineTest::TearDown();
    }
    std::string PathOf(const char* name) { return (dir_ / name).string(); }
    // Starts a pass with the given command line.
    void InitWith(const std::string& commandLine) {
        // IO_Init takes the recording or playback mode from the parsed options, so the parse must
        // come first; the later test that reparses and then calls IO_Init relies on the same
        // order.
        CommandLine_Parse(commandLine.c_str());
        IO_Init();
    }

    // Steps with scripted live input; what each step latched is kept.
    std::vector<InputStepState> RunScriptedSteps(int steps) {
        std::vector<InputStepState> seen;
        for (int i = 0; i < steps; ++i) {
            // Step 0 presses and types 'a', which gives key 65, and moves the pointer to 100,200.
            // Step 1 presses button 3. Step 2 releases both and presses button 5, which the
            // playback test expects to latch as wheelDown[0].
            if (i == 0) {
                IO_KeyPressSym(0x61, 'a');
                IO_CharTyped('a');
                IO_SetPointer(100, 200);
            }
            if (i == 1) IO_MouseDown(3);
            if (i == 2) {
                IO_KeyReleaseSym(0x61, 'a');
                IO_MouseUp(3);
                IO_MouseDown(5);
            }
            IO_Update();
            seen.push_back(IO_StepState());
        }
        return seen;
    }

    fs::path dir_;
};

// Gives the fields distinct values and encodes them over a buffer prefilled with 0xEE, then reads
// each value back at a fixed offset. This proves the layout is packed with no padding: text holds
// 1025 four-byte slots from offset 4, the three key tables take 256 bytes each, lastButton and
// currentButton hold ten int32 each, and each button table is ten rows of three bytes.
TEST(InputRecordLayout, FieldsSitAtTheirOffsets) {
    InputStepState s{};
    s.lastChar = 0x01020304;
    s.text[0] = 'h';
    s.text[1024] = 0x7777;
    s.lastKey = 0x11223344;
    s.currentKey = 55;
    s.keyHeld[65] = 1;
    s.keyReleased[66] = 1;
    s.keyPressed[67] = 1;
    s.lastButton[9] = 3;
    s.currentButton[0] = 2;
    s.buttonHeld[1][2] = 1;
    s.buttonReleased[0][1] = 1;
    s.buttonPressed[9][0] = 1;
    s.wheelUp[2] = 1;
    s.wheelDown[9] = 1;
    s.stepCounter = 999;  // not part of a record
    s.mouseX = -5;
    s.mouseY = 0x7FFFFFFF;
    std::vector<uint8_t> bytes(INPUT_RECORD_SIZE, 0xEE);
    InputRecord_Encode(s, bytes.data());

    EXPECT_EQ(ReadI32(&bytes[0]), 0x01020304);
    EXPECT_EQ(ReadI32(&bytes[4]), 'h');
    EXPECT_EQ(ReadI32(&bytes[4 + 1024 * 4]), 0x7777);
    EXPECT_EQ(ReadI32(&bytes[4104]), 0x11223344);
    EXPECT_EQ(ReadI32(&bytes[4108]), 55);
    EXPECT_EQ(bytes[4112 + 65], 1);
    EXPECT_EQ(bytes[4368 + 66], 1);
    EXPECT_EQ(bytes[4624 + 67], 1);
    EXPECT_EQ(ReadI32(&bytes[4880 + 36]), 3);
    EXPECT_EQ(ReadI32(&bytes[4920]), 2);
    EXPECT_EQ(bytes[4960 + 3 * 1 + 2], 1);
    EXPECT_EQ(bytes[4990 + 1], 1);
    EXPECT_EQ(bytes[5020 + 27], 1);
    EXPECT_EQ(bytes[5050 + 2], 1);
    EXPECT_EQ(bytes[5060 + 9], 1);
    // The two int32 at 5070 and 5074 were left zero in s, and neither holds stepCounter's 999; the
    // mouse position follows at 5078 and 5082.
    EXPECT_EQ(ReadI32(&bytes[5070]), 0);
    EXPECT_EQ(ReadI32(&bytes[5074]), 0);
    EXPECT_EQ(ReadI32(&bytes[5078]), -5);
    EXPECT_EQ(ReadI32(&bytes[5082]), 0x7FFFFFFF);

    InputStepState back{};
    // Decoding restores the fields but leaves stepCounter at zero, since the record has no place
    // for it.
    InputRecord_Decode(bytes.data(), back);
    EXPECT_EQ(back.lastKey, s.lastKey);
    EXPECT_EQ(back.buttonHeld[1][2], 1);
    EXPECT_EQ(back.mouseY, s.mouseY);
    EXPECT_EQ(back.stepCounter, 0);
    // The last text slot is always the terminator, whatever the record held.
    EXPECT_EQ(back.text[1024], 0);
}

TEST_F(InputRecordTest, RecordingWritesOneRecordPerStep) {
    std::string path = PathOf("rec.bin");
    // The path is quoted so that a folder name with spaces still parses as one argument.
    InitWith("-record \"" + path + "\"");
    EXPECT_TRUE(InputRecord_IsRecording());
    RunScriptedSteps(7);
    IO_End();
    // The size is read only after IO_End ends the pass: seven steps give exactly seven records, 7
    // × INPUT_RECORD_SIZE bytes.
    EXPECT_EQ(fs::file_size(path), 7u * INPUT_RECORD_SIZE);

    // A new pass restarts the file.
    IO_Init();
    // Reopening the same file under a new IO_Init truncates it, so two steps leave two records
    // rather than nine.
    RunScriptedSteps(2);
    IO_End();
    EXPECT_EQ(fs::file_size(path), 2u * INPUT_RECORD_SIZE);
}

TEST_F(InputRecordTest, PlaybackReproducesLatchedInputAndIgnoresLiveInput) {
    std::string path = PathOf("rec.bin");
    InitWith("-record \"" + path + "\"");
    // The latched states are kept so they can be compared, step by step, with what playback
    // produces.
    std::vector<InputStepState> recorded = RunScriptedSteps(4);
    IO_End();
    ASSERT_TRUE(recorded[0].keyPressed[65]);
    // Button 5, pressed in step 2, shows as wheelDown for device 0.
    ASSERT_TRUE(recorded[2].wheelDown[0]);

    InitWith("-playback \"" + path + "\"");
    IO_SetPointer(7, 8);  // live pointer during playback
    for (size_t i = 0; i < recorded.size(); ++i) {
        IO_KeyPress(90);  // live keys are ignored during playback
        IO_CharTyped('z');
        IO_Update();
        const InputStepState& a = recorded[i];
        const InputStepState& b = IO_StepState();
        SCOPED_TRACE(i);
        // Each comparison is made against the record with the same index, so the i-th IO_Update
        // must latch exactly the i-th record.
        EXPECT_EQ(0, std::memcmp(a.keyHeld, b.keyHeld, sizeof a.keyHeld));
        EXPECT_EQ(0, std::memcmp(a.keyPressed, b.keyPressed, sizeof a.keyPressed));
        EXPECT_EQ(0, std::memcmp(a.keyReleased, b.keyReleased, sizeof a.keyReleased));
        EXPECT_EQ(0, std::memcmp(a.buttonHeld, b.buttonHeld, sizeof a.buttonHeld));
        EXPECT_EQ(0, std::memcmp(a.buttonPressed, b.buttonPressed, sizeof a.buttonPressed));
        EXPECT_EQ(0, std::memcmp(a.wheelDown, b.wheelDown, sizeof a.wheelDown));
        EXPECT_EQ(0, std::memcmp(a.text, b.text, sizeof a.text));
        EXPECT_EQ(a.lastKey, b.lastKey);
        EXPECT_EQ(a.mouseX, b.mouseX);
        EXPECT_EQ(a.mouseY, b.mouseY);
        // The mouse's device position (instance mouse events, device_mouse_x)
        // is the recorded one too, not the live pointer nor a stale value.
        EXPECT_EQ(a.deviceX[0], b.deviceX[0]);
        EXPECT_EQ(a.deviceY[0], b.deviceY[0]);
        EXPECT_EQ(Device_MouseRawX(0), a.mouseX);
        EXPECT_EQ(Device_MouseRawY(0), a.mouseY);
        EXPECT_FALSE(Keyboard_Check(90));
    }
    // Only 'a' was typed while recording; the 'z' typed on every playback step never reaches the
    // keyboard string.
    EXPECT_STREQ(IO_GetKeyboardString(), "a");
    EXPECT_EQ(IO_StepState().deviceX[0], 100);
    EXPECT_EQ(IO_StepState().deviceY[0], 200);

    // Past the end: no marks, held state of the last record stays.
    IO_Update();
    // This update runs one past the last record. The last record's held keys and pointer stay, but
    // no press or release fires, so the any-key checks with code 1 are false.
    EXPECT_FALSE(Keyboard_CheckPressed(1));
    EXPECT_FALSE(Keyboard_CheckReleased(1));
    EXPECT_EQ(0, std::memcmp(recorded.back().keyHeld, IO_StepState().keyHeld, sizeof IO_StepState().keyHeld));
    EXPECT_EQ(IO_StepState().mouseX, 100);
}

TEST_F(InputRecordTest, TruncatedLastRecordIsIgnored) {
    std::string path = PathOf("short.bin");
    InputStepState full{};
    full.keyHeld[40] = 1;
    full.lastKey = 40;
    // Key 40 is held in the single whole record; the second IO_Update below runs past it and must
    // keep that held state rather than apply the partial bytes.
    std::vector<uint8_t> bytes(INPUT_RECORD_SIZE);
    InputRecord_Encode(full, bytes.data());
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), INPUT_RECORD_SIZE);
        // Half a record whose first field would overwrite the last character.
        std::vector<uint8_t> partial(INPUT_RECORD_SIZE / 2, 0x41);
        out.write(reinterpret_cast<const char*>(partial.data()), static_cast<std::streamsize>(partial.size()));
    }
    InitWith("-playback \"" + path + "\"");
    IO_Update();
    EXPECT_TRUE(Keyboard_Check(40));
    IO_Update();
    EXPECT_TRUE(Keyboard_Check(40));
    // Last key 40 comes from the whole record, and last char 0 with an empty string shows that the
    // partial record was never decoded.
    EXPECT_EQ(IO_GetLastKey(), 40);
    EXPECT_EQ(IO_GetLastChar(), 0);
    EXPECT_STREQ(IO_GetKeyboardString(), "");
}

TEST_F(InputRecordTest, BothOptionsPlayBackFromTheFileNamedLast) {
    std::string a = PathOf("a.bin"), b = PathOf("b.bin");
    {
        InputStepState s{};
        s.keyHeld[81] = 1;
        std::vector<uint8_t> bytes(INPUT_RECORD_SIZE);
        InputRecord_Encode(s, bytes.data());
        std::ofstream(b, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), INPUT_RECORD_SIZE);
    }
    // With both options given, playback wins and reads from the file named last, b; the file named
    // by -record is neither created nor written.
    InitWith("-record \"" + a + "\" -playback \"" + b + "\"");
    EXPECT_FALSE(InputRecord_IsRecording());
    EXPECT_TRUE(InputRecord_IsPlayingBack());
    IO_Update();
    IO_End();
    EXPECT_TRUE(Keyboard_Check(81));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(fs::file_size(b), INPUT_RECORD_SIZE);  // never written to
}

TEST_F(InputRecordTest, PlaybackGivenBeforeRecordStillWinsWithTheLaterFile) {
    // "-record" named last: its file is the one played back, and nothing is
    // recorded (neither into it nor into the file "-playback" named).
    std::string first = PathOf("first.bin"), last = PathOf("last.bin");
    {
        InputStepState s{};
        s.keyHeld[87] = 1;
        std::vector<uint8_t> bytes(INPUT_RECORD_SIZE);
        InputRecord_Encode(s, bytes.data());
        std::ofstream(last, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), INPUT_RECORD_SIZE);
    }
    InitWith("-playback \"" + first + "\" -record \"" + last + "\"");
    EXPECT_FALSE(InputRecord_IsRecording());
    EXPECT_TRUE(InputRecord_IsPlayingBack());
    // A live press before the update must not show, because playback replaces the step state with
    // the records.
    IO_KeyPress(65);
    IO_Update();
    IO_Update();
    IO_End();
    EXPECT_TRUE(Keyboard_Check(87));
    EXPECT_FALSE(Keyboard_Check(65)) << "live input is ignored";
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(fs::file_size(last), INPUT_RECORD_SIZE) << "the played-back file is never written";

    // The next parse forgets both options.
    CommandLine_Parse("-game game.unx");
    // The flags change only when IO_Init reads the new parse, which names neither option.
    IO_Init();
    EXPECT_FALSE(InputRecord_IsRecording());
    EXPECT_FALSE(InputRecord_IsPlayingBack());
}

TEST_F(InputRecordTest, MissingPlaybackFileMeansNoInputAtAll) {
    std::string path = PathOf("missing.bin");
    // With no file to read, live input is still ignored and no file is created in its place.
    InitWith("-playback \"" + path + "\"");
    IO_KeyPress(65);
    IO_Update();
    EXPECT_FALSE(Keyboard_Check(65));
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace

}  // namespace platform_input_record_test
