// The controller's start-up in the real first room: the globals' defaults,
// the log and the key-map file, the window limits, the random list growing
// over 250 steps, and the room and audio-group events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "tests/game/controller/controller_support.h"

namespace game_startup_test {

using ctltest::Controller;
using ctltest::Num;
using gs::Val;
using harness::GameHarness;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

TEST(ControllerStartUp, GlobalsHaveTheirDefaults) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    struct Default {
        gs::GameVar var;
        double value;
    };
    const Default defaults[] = {
        {v::set_audio, 1},          {v::set_musicvolume, 0.7},  {v::set_sfxvolume, 0.7}, {v::set_cursor, 1},
        {v::set_unlock_all, 0},     {v::darkmode, 1},           {v::showids, 1},         {v::diffmultiplier, 1.25},
        {v::zoompercentage, 0},     {v::brightness, 0},         {v::debug, 0},           {v::compatiblescale, 0},
        {v::gamepad, 1},            {v::fartmode, 0},           {v::ui, 1},              {v::temphideids, 0},
        {v::inputmethod, 0},        {v::buttoncount, 24},       {v::promptstodisplay, 1}, {v::level, 1},
        {v::points, 0},             {v::won, 0},                {v::pointstowin, 25},    {v::pointsperhit, 5},
        {v::pointspermiss, -1},     {v::diffjusttoggled, -1},   {v::endlessunlocked, 10}, {v::side_b_unlocked, 33},
        {v::shufflemode, 0},        {v::shuffletype, -4},       {v::endlessmode, 0},     {v::lastenteredroom, 4},
        {v::scale, 1},              {v::minimumscale, 0.75},    {v::minwidth, 960},      {v::minheight, 540},
        {v::savedseed, -1},         {v::savedprev, -1},         {v::prevrandom, -1},     {v::randompointer, 0},
        {v::tri_pie_surface, -1},   {v::square_pie_surface, -1}, {v::visitedsettings, 0},
    };
    for (const Default& d : defaults) EXPECT_DOUBLE_EQ(Num(h.Global(d.var)), d.value) << "slot " << d.var.slot;
    for (int32_t i = 0; i < 24; ++i) {
        EXPECT_EQ(Num(h.Global(v::buttonspressed)[i]), -1);
        EXPECT_EQ(Num(h.Global(v::prevbuttonspressed)[i]), -1);
    }
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(Num(h.Global(v::distractions)[i]), 0);
    for (const gs::GameVar grid : {v::levelset, v::altlevelset}) {
        EXPECT_EQ(Num(h.Call("ds_grid_width", {h.Global(grid)})), 7);
        EXPECT_EQ(Num(h.Call("ds_grid_height", {h.Global(grid)})), 6);
    }

    DVObjectBase* ctrl = Controller(h);
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(Num(libtest::InstanceVar(ctrl, v::targetwidth)), 1280);
    EXPECT_EQ(Num(libtest::InstanceVar(ctrl, v::targetheight)), 720);
    EXPECT_EQ(Num(libtest::InstanceVar(ctrl, v::audioplay)), -4);
    EXPECT_EQ(Num(libtest::InstanceVar(ctrl, v::audionext)), 0) << "track 0 is queued";
    EXPECT_EQ(ctltest::Alarm(ctrl, 10), 10);
    EXPECT_EQ(ctltest::Alarm(ctrl, 11), 6) << "a fade of 0.1 s";
    EXPECT_EQ(Num(ctltest::BuiltinOf(ctrl, bv::cursor_sprite)), spr::spr_cursor);

    const std::string log = h.Log();
    EXPECT_THAT(log, HasSubstr("Keymaps saved\n"));
    EXPECT_THAT(log, HasSubstr("Shaders supported: 1\n"));
    EXPECT_THAT(log, HasSubstr("STARTING ROOM: Startup 0\n"));
    EXPECT_TRUE(h.SaveFile("user-default/keymap.ini").exists);
    EXPECT_EQ(libtest::Text(h.Global(v::l_languagename)), "English");

    // The window may shrink to 960 x 540 and has no maximum.
    const auto minW = h.Calls().Named("window_set_min_width");
    const auto minH = h.Calls().Named("window_set_min_height");
    ASSERT_EQ(minW.size(), 1u);
    ASSERT_EQ(minH.size(), 1u);
    EXPECT_EQ(minW[0].Num(0), 960);
    EXPECT_EQ(minH[0].Num(0), 540);
    EXPECT_EQ(h.Calls().Count("window_set_max_width"), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(ControllerStartUp, TheRandomListFillsOverTwoHundredFiftySteps) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    const auto size = [&h] { return Num(h.Call("ds_list_size", {h.Global(v::randomlist)})); };
    EXPECT_EQ(size(), 0);
    h.Step(1);
    EXPECT_EQ(size(), 200);
    h.Step(248);
    EXPECT_EQ(size(), 49800);
    h.Step(1);
    EXPECT_EQ(size(), 50000);
    h.Step(3);
    EXPECT_EQ(size(), 50000) << "never more";
    for (const int32_t i : {0, 199, 25000, 49999}) {
        const double r = Num(h.Call("ds_list_find_value", {h.Global(v::randomlist), i}));
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 1);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(ControllerRooms, RoomStartAndEndKeepTheRandomPositionAndTheCamera) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    h.Step(2);
    DVObjectBase* ctrl = Controller(h);
    ASSERT_NE(ctrl, nullptr);
    h.SetGlobal(v::randompointer, 12);
    h.SetGlobal(v::prevrandom, 3);
    h.SetGlobal(v::camx, 40);
    h.SetGlobal(v::camy, -8);
    libtest::SetInstanceVar(ctrl, v::audioinst, -4);
    ctltest::SetBuiltinOf(ctrl, bv::image_alpha, 1.5);
    h.SetGlobal(v::ui, 0);
    h.SetGlobal(v::temphideids, 1);
    h.Goto(rm::MullerLyer);
    ctrl = Controller(h);  // the persistent instance is carried into the new room
    ASSERT_NE(ctrl, nullptr);
    // The pointer goes on from 12 through the room's seeded draws in Create:
    // the controller's one and three for each of its nine lines.
    EXPECT_THAT(h.Log(), HasSubstr("ENDING ROOM: Startup 12\nSTARTING ROOM: MullerLyer 40\n"));
    EXPECT_EQ(Num(h.Global(v::savedseed)), 12);
    EXPECT_EQ(Num(h.Global(v::savedprev)), 3);
    EXPECT_EQ(Num(h.Global(v::camx)), 0);
    EXPECT_EQ(Num(h.Global(v::camy)), 0);
    EXPECT_EQ(Num(h.Global(v::prevroom)), rm::Startup);
    EXPECT_EQ(Num(h.Global(v::ui)), 1);
    EXPECT_EQ(Num(h.Global(v::temphideids)), 0);
    EXPECT_EQ(Num(ctltest::BuiltinOf(ctrl, bv::image_alpha)), 0);
    EXPECT_EQ(ctltest::Alarm(ctrl, 9), 1) << "the camera stage next step";
    EXPECT_EQ(h.Count(obj::o_backbutton), 1);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The controller gives rooms 0 to 3 no back button (the level select and the
// key map place their own); puzzle rooms in endless play get one
// toggle per difficulty but the last (always five in shuffle play).
TEST(ControllerRooms, BackButtonAndEndlessToggles) {
    struct Case {
        int32_t room;
        double endless, shuffle, difficulties;
        int backButtons, toggles;
    };
    const Case cases[] = {
        {rm::LevelSelect, 1, 0, 3, 1, 0}, {rm::KeyMap, 1, 0, 3, 1, 0},   {rm::EndScreen, 1, 0, 3, 0, 0},
        {rm::Ponzo, 0, 0, 4, 1, 0},       {rm::Ponzo, 1, 0, 4, 1, 3},    {rm::Ponzo, 1, 1, 4, 1, 5},
        {rm::Ponzo, 1, 0, 1, 1, 0},       {rm::Ponzo, 1, 0, 2.5, 1, 2},  {rm::Ponzo, 1, 0, -3, 1, 0},
    };
    GameHarness h;
    ASSERT_TRUE(h.Started());
    for (const Case& c : cases) {
        Val table = h.Global(v::difficulties);
        table.at(c.room) = c.difficulties;
        h.SetGlobal(v::difficulties, table);
        h.SetGlobal(v::endlessmode, c.endless);
        h.SetGlobal(v::shufflemode, c.shuffle);
        h.Goto(c.room);
        SCOPED_TRACE(testing::Message() << "room " << c.room << " endless " << c.endless << " shuffle " << c.shuffle
                                        << " difficulties " << c.difficulties);
        EXPECT_EQ(h.Count(obj::o_backbutton), c.backButtons);
        ASSERT_EQ(h.Count(obj::o_difficultytoggle), c.toggles);
        for (int i = 0; i < c.toggles; ++i) {
            DVObjectBase* t = libtest::Instance(gs::Val(h.Find(obj::o_difficultytoggle, i)));
            EXPECT_EQ(Num(libtest::InstanceVar(t, v::diff)), i);
        }
        if (c.toggles > 0 && c.difficulties == static_cast<int>(c.difficulties)) {
            const Val first = gs::Val(h.Find(obj::o_difficultytoggle, 0));
            const Val last = gs::Val(h.Find(obj::o_difficultytoggle, c.toggles - 1));
            EXPECT_EQ(Num(libtest::InstanceVar(libtest::Instance(first), v::downoverwrite)), Num(last));
            EXPECT_EQ(Num(libtest::InstanceVar(libtest::Instance(last), v::upoverwrite)), Num(first));
        }
    }
}

// The distraction of the shuffle of type 24 by level, outside endless play.
TEST(ControllerRooms, TheUltimateShufflePlacesItsLevelsDistraction) {
    struct Case {
        double level;
        int32_t room;
        int32_t object;  // -1: none of them
    };
    const Case cases[] = {
        {1, rm::Ponzo, obj::o_movingring}, {2, rm::Ponzo, obj::o_blockerorb}, {3, rm::Ponzo, obj::o_flashlight},
        {4, rm::Ponzo, obj::o_jailbars},   {5, rm::Ponzo, obj::o_difftoggler}, {6, rm::Ponzo, -1},
        {1, rm::EndScreen, -1},
    };
    const int32_t objects[] = {obj::o_movingring, obj::o_blockerorb, obj::o_flashlight, obj::o_jailbars,
                               obj::o_difftoggler};
    GameHarness h;
    ASSERT_TRUE(h.Started());
    h.Step(1);  // the seeded list the distractions draw from is filled
    for (const Case& c : cases) {
        h.SetGlobal(v::shufflemode, 1);
        h.SetGlobal(v::shuffletype, 24);
        h.SetGlobal(v::level, c.level);
        h.Goto(c.room);
        for (const int32_t o : objects) {
            const int expected = o != c.object ? 0 : (o == obj::o_movingring ? 2 : 1);
            EXPECT_EQ(h.Count(o), expected) << "level " << c.level << " object " << o;
        }
    }
    // In endless play one seeded draw chooses, when the distraction flag 4 is on.
    h.SetGlobal(v::endlessmode, 1);
    Val flags = h.Global(v::distractions);
    flags.at(4) = 1;
    h.SetGlobal(v::distractions, flags);
    h.SetGlobal(v::randompointer, 0);
    h.Step(2);
    // The room's own Creates draw first: the Ponzo controller's start turn
    // and the two label offsets of each of its ten bars.
    const int roomDraws = 1 + 2 * 10;
    const double u = Num(h.Call("ds_list_find_value", {h.Global(v::randomlist), 1 + roomDraws}));
    const int d = static_cast<int>(std::floor(u * 5)) + 1;
    h.Goto(rm::Ponzo);
    // The distraction's own Create draws on from the same sequence: the
    // rings one each, the flashlight, the bars and the switcher one.
    const int draws[] = {2, 0, 1, 1, 1};
    EXPECT_EQ(Num(h.Global(v::randompointer)), 1 + roomDraws + draws[d - 1]) << "distraction " << d;
    EXPECT_EQ(h.Count(objects[d - 1]), d == 1 ? 2 : 1) << "distraction " << d;
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(ControllerRooms, AudioGroupLoadsAreLoggedOnce) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    h.Step(30);
    const std::string log = h.Log();
    for (const char* line : {"Successfully loaded audio group 1\n", "Successfully loaded audio group 2\n"}) {
        const size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << line;
    }
}

}  // namespace

namespace {

// Every room of the game starts, sets up its camera and draws its display
// without an error from the controller.
TEST(ControllerRooms, EveryRoomRunsItsFirstStepsCleanly) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    for (int32_t room = 0; room <= rm::UltimateShuffle; ++room) {
        h.Goto(room);
        h.Step(3);
        ASSERT_TRUE(h.Running()) << room;
        // The shuffle rooms hand over at once to a level they pick; on a new
        // save nothing can be picked, and they fall back to the first room.
        const bool shuffle = room == rm::Shuffle || room == rm::UltimateShuffle;
        EXPECT_EQ(h.Room(), shuffle ? rm::Startup : room);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace

}  // namespace game_startup_test
