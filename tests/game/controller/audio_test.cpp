// Audio settings reach the engine clamped; the cursor follows the input
// method and the setting; the music queue fades, switches and picks its
// random tracks; interface sounds play at the pointer; and a run without
// audio ("-noaudio") keeps stepping without errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_off.h"
#include "game/library/game_constants.h"
#include "tests/game/controller/controller_support.h"
#include "tests/hang_guard.h"

namespace game_audio_test {

using ctltest::Controller;
using ctltest::Num;
using gs::Val;
using harness::GameHarness;
using libtest::Script;
using libtest::ScriptOn;
using ::testing::IsEmpty;

namespace {

// Gives each test a started harness and the controller instance; Var and SetVar read and write the
// controller's own variables as numbers.
class ControllerAudio : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        ctrl = Controller(h);
        ASSERT_NE(ctrl, nullptr);
    }
    double Var(gs::GameVar var) { return Num(libtest::InstanceVar(ctrl, var)); }
    void SetVar(gs::GameVar var, double value) { libtest::SetInstanceVar(ctrl, var, value); }

    GameHarness h;
    DVObjectBase* ctrl = nullptr;
};

// Each apply script must make exactly one audio_group_set_gain call with the group, the volume
// clamped to 0..1 and time 0: 1.5 becomes 1 and -0.2 becomes 0; the bright script uses group 2
// like the sfx one.
TEST_F(ControllerAudio, VolumesAndMuteReachTheEngineClamped) {
    struct Volume {
        CompiledScriptFunction script;
        double volume;
        double group, gain;
    };
    const Volume volumes[] = {
        {krl_Script_apply_music, 1.5, 1, 1},  {krl_Script_apply_music, -0.2, 1, 0},
        {krl_Script_apply_music, 0.4, 1, 0.4}, {krl_Script_apply_sfx, 2, 2, 1},
        {krl_Script_apply_sfx, 0.3, 2, 0.3},   {krl_Script_apply_bright, -1, 2, 0},
    };
    for (const Volume& c : volumes) {
        h.Calls().Clear();
        Script(c.script, c.volume);
        const auto calls = h.Calls().Named("audio_group_set_gain");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(libtest::Args(calls[0]), (std::vector<double>{c.group, c.gain, 0})) << c.volume;
    }
    struct Mute {
        double setting, gain;
    };
    // Mute turns the set_audio setting into master gain 0 or 1: settings 1 and 0.6 give 1, and 0.5
    // and 0 give 0.
    for (const Mute c : {Mute{1, 1}, Mute{0.5, 0}, Mute{0, 0}, Mute{0.6, 1}}) {
        h.SetGlobal(v::set_audio, c.setting);
        h.Calls().Clear();
        Script(krl_Script_apply_mute);
        const auto calls = h.Calls().Named("audio_master_gain");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Num(0), c.gain) << c.setting;
    }
}

TEST_F(ControllerAudio, TheCursorFollowsTheInputMethodAndTheSetting) {
    struct Case {
        double inputmethod, setCursor, hover;
        double sprite;
        std::vector<double> systemCursors;  // window_set_cursor calls, in order
    };
    // With inputmethod 0 and the cursor setting on, the system cursor is hidden and the sprite
    // follows hover (2 gives the hand, 0 the arrow); with it off the sprite is -1 and the system
    // cursor is the default, then the hand pointer when hover is 1; inputmethod 1 hides it either
    // way.
    const Case cases[] = {
        {0, 1, 0, spr::spr_cursor, {k::cr_none}},
        {0, 1, 2, spr::spr_cursorhand, {k::cr_none}},
        {0, 0, 0, -1, {k::cr_default}},
        {0, 0, 1, -1, {k::cr_default, k::cr_handpoint}},
        {1, 1, 1, -1, {k::cr_none}},
        {1, 0, 0, -1, {k::cr_none}},
    };
    for (const Case& c : cases) {
        h.SetGlobal(v::inputmethod, c.inputmethod);
        h.SetGlobal(v::set_cursor, c.setCursor);
        h.SetGlobal(v::cursorhover, c.hover);
        h.Calls().Clear();
        ScriptOn(ctrl, krl_Script_apply_cursor);
        EXPECT_EQ(Num(ctltest::BuiltinOf(ctrl, bv::cursor_sprite)), c.sprite);
        std::vector<double> cursors;
        for (const auto& call : h.Calls().Named("window_set_cursor")) cursors.push_back(call.Num(0));
        EXPECT_EQ(cursors, c.systemCursors) << c.inputmethod << " " << c.setCursor << " " << c.hover;
    }
}

TEST_F(ControllerAudio, TheFirstTrackStartsAfterTheStartUpFade) {
    // Six steps cover the start-up fade: track 0 plays once with 0, 1, 0, its gain goes to 0 and
    // then to 1 over 5000 ms, and audionext is back at -4, the value these tests use for an empty
    // queue.
    h.Step(6);
    EXPECT_EQ(Var(v::audioplay), 0);
    EXPECT_EQ(Var(v::audionext), -4);
    const auto plays = h.Calls().Named("audio_play_sound");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(libtest::Args(plays[0]), (std::vector<double>{0, 1, 0}));
    const auto gains = h.Calls().Named("audio_sound_gain");
    ASSERT_GE(gains.size(), 2u);
    EXPECT_EQ(gains[gains.size() - 2].Num(1), 0);
    EXPECT_EQ(gains.back().Num(1), 1);
    EXPECT_EQ(gains.back().Num(2), 5000) << "a five-second fade-in";
    EXPECT_NE(Var(v::audioinst), -4);
}

TEST_F(ControllerAudio, QueueCallsDuringAFadeOnlyChangeTheQueuedTrack) {
    h.Step(6);
    // Alarm 11 times the fade; -1 lets the first call start one, 1.5 s giving 90 steps at 60 steps
    // a second, while a second call ten steps later only swaps the queued track and the alarm
    // keeps counting down to 80.
    ctltest::SetAlarm(ctrl, 11, -1);
    Script(krl_Script_scr_queuemusic, 1.5, 13);
    EXPECT_EQ(Var(v::audionext), 13);
    EXPECT_EQ(ctltest::Alarm(ctrl, 11), 90);
    h.Step(10);
    Script(krl_Script_scr_queuemusic, 5, 7);
    EXPECT_EQ(Var(v::audionext), 7);
    EXPECT_EQ(ctltest::Alarm(ctrl, 11), 80) << "the running fade is left alone";
    // A queued track 0 does not count as queued: the next call fades again.
    Script(krl_Script_scr_queuemusic, 2, 0);
    // Track 0 counted as nothing queued, so this call starts a fresh 3 s fade of 180 steps, after
    // which track 4 plays and the queue is empty again.
    Script(krl_Script_scr_queuemusic, 3, 4);
    EXPECT_EQ(ctltest::Alarm(ctrl, 11), 180);
    h.Step(180);
    EXPECT_EQ(Var(v::audioplay), 4);
    EXPECT_EQ(Var(v::audionext), -4);
}

TEST_F(ControllerAudio, RandomTracksNeverPickThirteen) {
    std::set<double> seen;
    for (int i = 0; i < 300; ++i) {
        // With track 3 playing and nothing queued, a call without a track draws one at random; 300
        // draws must avoid 13 and 0, stay within 1..15, and show at least 10 distinct values.
        SetVar(v::audionext, -4);
        SetVar(v::audioplay, 3);
        Script(krl_Script_scr_queuemusic, 1);
        seen.insert(Var(v::audionext));
    }
    EXPECT_EQ(seen.count(13), 0u);
    EXPECT_EQ(seen.count(0), 0u);
    for (const double t : seen) {
        EXPECT_GE(t, 1);
        EXPECT_LE(t, 15);
    }
    EXPECT_GE(seen.size(), 10u) << "the tracks 1 to 12, 14 and 15 come up";
}

TEST_F(ControllerAudio, TheNextTrackIsQueuedNearTheEndOfTheCurrent) {
    // The music group loads on a thread of its own: until it is loaded the
    // first track's length is unknown and the controller queues the next one
    // at once. Wait for it (a step notices it), then start the first track
    // afresh, six frames on.
    ASSERT_TRUE(test_support::WaitUntil([this] {
        h.Step(1);
        return Num(h.Call("audio_group_is_loaded", {Val(agroup::Music)})) != 0;
    }));
    // Clearing the queue and queuing track 0 with a 0.1 s fade restarts the first track now that
    // its length can be read.
    SetVar(v::audionext, gk::noone);
    Script(krl_Script_scr_queuemusic, 0.1, 0);
    h.Step(6);
    ASSERT_EQ(Var(v::audioplay), 0);
    const double length = Num(h.Call("audio_sound_length", {Val(Var(v::audioinst))}));
    ASSERT_GT(length, 6);
    const Val voice = Var(v::audioinst);
    // 6.5 s before the end nothing may be queued yet; 5.5 s before, the next track must be queued
    // with a 300-step (5 s) fade.
    h.Call("audio_sound_set_track_position", {voice, length - 6.5});
    h.Step(1);
    EXPECT_EQ(Var(v::audionext), -4) << "six and a half seconds left";
    h.Call("audio_sound_set_track_position", {voice, length - 5.5});
    h.Step(1);
    const double queued = Var(v::audionext);
    EXPECT_NE(queued, -4) << "queued in the last six seconds";
    EXPECT_EQ(ctltest::Alarm(ctrl, 11), 300) << "a five-second fade";
    // One more step must neither queue again nor restart the running fade.
    h.Step(1);
    EXPECT_EQ(Var(v::audionext), queued) << "queued once";
    EXPECT_EQ(ctltest::Alarm(ctrl, 11) > 0, true);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Mended: under "-noaudio" the play position and length are undefined;
// the step must not add 6 to them.
// The same for the track's name in the debug caption.
TEST_F(ControllerAudio, WithoutAudioTheStepKeepsRunning) {
    h.Step(6);
    // Audio_Off is a global, so it is set only after start-up and put back before the checks; in
    // between queuing, forty steps of fading and a click must run without errors, create no
    // spatial instances and end with nothing queued.
    Audio_Off = true;
    SetVar(v::audioinst, 5);
    SetVar(v::audionext, -4);
    h.SetGlobal(v::debug, 1);
    h.Step(3);
    Script(krl_Script_scr_queuemusic, 0.5, 3);
    h.Step(40);
    Script(krl_Script_sound_pitch, snd::snd_click, 0);
    h.Step(2);
    Audio_Off = false;
    EXPECT_EQ(h.Count(obj::o_spatialAudio), 0);
    EXPECT_TRUE(h.Running());
    EXPECT_EQ(Var(v::audionext), -4);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(ControllerAudio, InterfaceSoundsPlayAtThePointer) {
    h.MouseTo(300, 200);
    h.Step(1);
    h.SetGlobal(v::fartmode, 0);
    h.Calls().Clear();
    // The click gets one o_spatialAudio instance whose emitter sits at the pointer (300, 200); the
    // play call carries the sound and, as argument 3, the -1 given to the script, and pitch 1.05
    // and gain 0.5 reach the played sound.
    Script(krl_Script_sound_pitch, snd::snd_click, -1, 1.05, 0.5);
    ASSERT_EQ(h.Count(obj::o_spatialAudio), 1);
    const auto plays = h.Calls().Named("audio_play_sound_on");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].Num(1), snd::snd_click);
    EXPECT_EQ(plays[0].Num(3), -1);
    const auto at = h.Calls().Named("audio_emitter_position");
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0].Num(1), 300);
    EXPECT_EQ(at[0].Num(2), 200);
    EXPECT_EQ(h.Calls().Named("audio_sound_pitch").at(0).Num(1), 1.05);
    EXPECT_EQ(h.Calls().Named("audio_sound_gain").at(0).Num(1), 0.5);

    // The alternative clicks replace whatever was asked for.
    h.SetGlobal(v::fartmode, 1);
    h.Calls().Clear();
    // Eight calls ask for snd_win, and every sound played must be one of the four alternative
    // clicks.
    for (int i = 0; i < 8; ++i) Script(krl_Script_sound_pitch, snd::snd_win, 0);
    for (const auto& c : h.Calls().Named("audio_play_sound_on")) {
        EXPECT_GE(c.Num(1), snd::snd_altclick1);
        EXPECT_LE(c.Num(1), snd::snd_altclick4);
    }
    // Each sound's instance ends with it and frees its emitter.
    h.Call("audio_stop_all");
    // One step after stopping everything each instance has seen its sound end, so 1 + 8 = 9
    // emitters are freed and none are left.
    h.Step(1);
    EXPECT_EQ(h.Count(obj::o_spatialAudio), 0);
    EXPECT_EQ(h.Calls().Count("audio_emitter_free"), 9);
}

}  // namespace

}  // namespace game_audio_test
