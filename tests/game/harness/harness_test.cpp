// The harness itself: the real game loads and runs, every room is reachable
// with the layers its code looks up, a fixture room takes one room's place,
// input reaches the engine, the seed fixes random, each harness starts from
// a clean engine and an empty save area, and the call observer counts.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/script/builtin_registry.h"
#include "tests/game/harness/game_harness.h"
#include "tools/gamepack/sources/json_source.h"
#include "tools/gamepack/sources/rules.h"

namespace game_harness_test {

using harness::GameHarness;
using harness::HarnessOptions;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

double Num(const gs::Val& v) { return v.num().value(); }

// The layers of a room: those its source gives it (gamepack refuses a name
// the identity lists do not hold) and those the rule table requires there
// (the layers the game's code looks up by name).
std::set<std::string> RoomLayers(const std::string& room) {
    std::set<std::string> layers;
    const std::string file = std::string(GAMEDATA_DIR) + "/rooms/" + room + ".json";
    const gamepack::src::JsonFile source = gamepack::src::JsonFile::Load(file, file);
    gamepack::src::Fields fields = source.Root().Object();
    for (const gamepack::src::Value& layer : fields.Required("layers").Array(1))
        layers.insert(layer.Object().Required("name").String());
    for (const gamepack::src::Rule& rule : gamepack::src::GameRules()) {
        if (rule.kind != gamepack::src::RuleKind::RoomHasLayer) continue;
        for (const std::string& r : rule.rooms)
            if (r == room) layers.insert(rule.layer);
    }
    return layers;
}

bool Listed(const std::string& layer) {
    for (const char* name : lay::kName)
        if (layer == name) return true;
    return false;
}

}  // namespace

TEST(GameHarness, RealGameRunsInItsFirstRoomWithoutAnError) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    EXPECT_EQ(h.Room(), rm::Startup);
    EXPECT_EQ(h.Step(120), 120);
    EXPECT_TRUE(h.Running());
    EXPECT_EQ(h.Room(), rm::Startup);
    EXPECT_THAT(h.Errors(), ::testing::IsEmpty());
    EXPECT_THAT(h.ExitRequests(), ::testing::IsEmpty());
    EXPECT_THAT(h.Log(), HasSubstr("Entering main loop."));
    EXPECT_THAT(h.Log(), Not(HasSubstr("ERROR"))) << "no error line, fatal or not";
    // The room's placed instances are there, and every frame drew.
    EXPECT_EQ(h.Count(obj::o_KESTRAVO), 1);
    EXPECT_EQ(h.Count(obj::o_loading), 1);
    EXPECT_GE(h.GL().drawCalls, 120u) << "the room's background is drawn every frame";
}

// Every room of the room order, in turn, with its layers.
TEST(GameHarness, EveryShippedBuiltinResolvesInTheRealGame) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    const char* const shippedBuiltins[] = {
#define BUILTIN(name) #name,
#define BUILTIN_NAMED(ident, text) text,
#include "game/identity/builtins.def"
#undef BUILTIN
#undef BUILTIN_NAMED
        nullptr,
    };
    for (const char* const* name = shippedBuiltins; *name; ++name) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(*name, &id) && id >= 0) << *name;
    }
}

TEST(GameHarness, GotoReachesEveryRoomAndItsLayersExist) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    ASSERT_EQ(rm::kCount, 25);
    for (int32_t room = 0; room < rm::kCount; ++room) {
        SCOPED_TRACE(rm::kName[room]);
        h.Goto(room);
        ASSERT_EQ(h.Room(), room);
        const gs::Val name = h.Call("room_get_name", {room});
        ASSERT_NE(name.text(), nullptr);
        EXPECT_STREQ(name.text(), rm::kName[room]);
        const std::set<std::string> layers = RoomLayers(rm::kName[room]);
        EXPECT_FALSE(layers.empty());
        for (const std::string& layer : layers) {
            EXPECT_TRUE(Listed(layer)) << layer;
            EXPECT_GE(Num(h.Call("layer_get_id", {layer.c_str()})), 0) << "layer " << layer;
        }
        // A name the code only makes at run time is no layer of the source
        // (Ultimate Shuffle's first stage makes it at once).
        if (room != rm::UltimateShuffle) {
            EXPECT_EQ(Num(h.Call("layer_get_id", {lay::TEMP_LAYER_RINGS})), -1);
        }
        // (The shuffle rooms hand over to a level, or to the first room, after
        // this step.)
        EXPECT_EQ(h.Step(1), 1);
    }
    EXPECT_THAT(h.Errors(), ::testing::IsEmpty());
    // Rooms the rule table names are the identity list's rooms.
    std::set<std::string> names(std::begin(rm::kName), std::end(rm::kName));
    for (const gamepack::src::Rule& rule : gamepack::src::GameRules())
        for (const std::string& r : rule.rooms) EXPECT_TRUE(names.count(r)) << r;
}

// A room that does not exist is the engine's fatal error; the harness
// records it and the game stops, as the runner would.
TEST(GameHarness, AnErrorIsRecordedAndStopsTheGame) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    h.Goto(99);
    EXPECT_FALSE(h.Running());
    ASSERT_EQ(h.Errors().size(), 1u);
    EXPECT_THAT(h.Errors()[0], HasSubstr("Unexisting room number: 99"));
    EXPECT_THAT(h.ExitRequests(), ::testing::IsEmpty()) << "a stopped game does not end the process";
    EXPECT_EQ(h.Step(5), 0);
}

TEST(GameHarness, FixtureRoomReplacesOneRoomKeepingTheRealGame) {
    gamepack::RoomDesc room = harness::NewFixtureRoom();
    harness::PlaceInstance(room, obj::o_ebbinghauscontroller, 0, 0, 7);
    harness::PlaceInstance(room, obj::o_loading, 300, 200, 8);
    harness::PlaceInstance(room, obj::o_loading, 500, 400, 9).xscale = 2.0f;
    harness::PlaceInstance(room, obj::o_ebbinghaus, 640, 600, 11);  // the controller's one figure
    GameHarness h({.room = harness::FixtureRoom{rm::Ebbinghaus, room}});
    ASSERT_TRUE(h.Started());
    h.Step(1);  // the seeded list the Ponzo room draws from is filled
    // The other rooms are the packed ones.
    h.Goto(rm::Ponzo);
    h.Step(1);
    EXPECT_EQ(h.Count(obj::o_ponzocontroller), 1);
    EXPECT_GE(Num(h.Call("layer_get_id", {lay::Background})), 0);

    h.Goto(rm::Ebbinghaus);
    h.Step(2);
    ASSERT_EQ(h.Room(), rm::Ebbinghaus);
    EXPECT_STREQ(h.Call("room_get_name", {rm::Ebbinghaus}).text(), "Ebbinghaus") << "the room keeps its name";
    EXPECT_EQ(h.Count(obj::o_ebbinghauscontroller), 1);
    EXPECT_EQ(h.Count(obj::o_loading), 2);
    EXPECT_EQ(Num(h.Call("layer_get_id", {lay::Background})), -1) << "the fixture has only its instances layer";
    EXPECT_GE(Num(h.Call("layer_get_id", {lay::Instances})), 0);

    // Fresh ids above the game's, in placement order; the positions and
    // settings are the fixture's.
    const int32_t a = h.FixtureId(8), b = h.FixtureId(9);
    EXPECT_EQ(h.FixtureId(7) + 1, a);
    EXPECT_EQ(a + 1, b);
    EXPECT_EQ(h.FixtureId(10), -1);
    DVObjectBase* self = nullptr;
    DVObjectBase* other = nullptr;
    gs::Frame F("harness_test", __LINE__, self, other);
    EXPECT_EQ(F.on(a).get(bv::x), 300);
    EXPECT_EQ(F.on(b).get(bv::y), 400);
    EXPECT_EQ(Num(gs::Val(h.Find(obj::o_loading, 0))), a) << "placement order";
    EXPECT_THAT(h.Errors(), ::testing::IsEmpty());
    // Instances the game makes later get ids above the fixture's.
    const gs::Val made = h.Call("instance_create_depth", {10, 10, 0, obj::o_loading});
    EXPECT_GT(Num(made), b);
}

HarnessOptions FixtureNamingAMissingInstance() {
    gamepack::RoomDesc room = harness::NewFixtureRoom();
    room.layers[0].instances.push_back(42);
    return {.room = harness::FixtureRoom{rm::Ponzo, room}};
}

HarnessOptions FixtureForARoomThatDoesNotExist() {
    return {.room = harness::FixtureRoom{rm::kCount, harness::NewFixtureRoom()}};
}

void StartAndStop(HarnessOptions options) { GameHarness h(std::move(options)); }

TEST(GameHarness, AFixtureRoomThatCannotBeBuiltFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(StartAndStop(FixtureNamingAMissingInstance()),
                            "lists instance 42, which the room does not place");
    EXPECT_NONFATAL_FAILURE(StartAndStop(FixtureForARoomThatDoesNotExist()), "no room 25 to replace");
}

TEST(GameHarness, KeysAndMouseReachTheEngineState) {
    // Without the controller, whose switch of input method clears the input.
    GameHarness h(harness::WithoutController());
    ASSERT_TRUE(h.Started());
    using harness::vk::Space;
    struct Expect {
        double held, pressed, released;
    };
    auto keys = [&h](int key) {
        return Expect{Num(h.Call("keyboard_check", {key})), Num(h.Call("keyboard_check_pressed", {key})),
                      Num(h.Call("keyboard_check_released", {key}))};
    };
    h.Press(Space);
    h.Step(1);
    Expect k = keys(Space);
    EXPECT_EQ(k.held, 1);
    EXPECT_EQ(k.pressed, 1);
    h.Step(1);
    k = keys(Space);
    EXPECT_EQ(k.held, 1);
    EXPECT_EQ(k.pressed, 0) << "a press shows in one step";
    h.Release(Space);
    h.Step(1);
    k = keys(Space);
    EXPECT_EQ(k.held, 0);
    EXPECT_EQ(k.released, 1);
    EXPECT_EQ(Num(h.Call("keyboard_check", {harness::vk::Key('a')})), 0);

    h.MouseTo(640, 360);
    h.MouseDown(harness::mb::Left);
    h.Step(1);
    EXPECT_EQ(Num(h.Call("window_mouse_get_x")), 640);
    EXPECT_EQ(Num(h.Call("window_mouse_get_y")), 360);
    EXPECT_EQ(Num(h.Call("mouse_check_button_pressed", {harness::mb::Left})), 1);
    EXPECT_EQ(Num(h.Call("mouse_check_button", {harness::mb::Right})), 0);
    h.MouseUp(harness::mb::Left);
    h.Step(1);
    EXPECT_EQ(Num(h.Call("mouse_check_button_released", {harness::mb::Left})), 1);
    h.Wheel(true);
    h.Step(1);
    EXPECT_EQ(Num(h.Call("mouse_wheel_up")), 1);
    // Click: down for one frame, then up.
    h.Click(harness::mb::Right);
    EXPECT_EQ(Num(h.Call("mouse_check_button", {harness::mb::Right})), 0);
    EXPECT_EQ(Num(h.Call("mouse_check_button_released", {harness::mb::Right})), 1);
}

// Each gp_ button of the pad reads held while it is down and nothing else
// does; sticks read their value.
TEST(GameHarness, GamepadInputReachesTheEngineState) {
    GameHarness h({.gamepad = true});
    ASSERT_TRUE(h.Started());
    h.Step(1);
    ASSERT_EQ(Num(h.Call("gamepad_is_connected", {0})), 1);
    EXPECT_EQ(Num(h.Call("gamepad_is_connected", {1})), 0);
    const int first = static_cast<int>(k::gp_face1), last = static_cast<int>(k::gp_padr);
    for (int button = first; button <= last; ++button) {
        SCOPED_TRACE(button);
        h.PadDown(button);
        h.Step(1);
        EXPECT_EQ(Num(h.Call("gamepad_button_check_pressed", {0, button})), 1);
        for (int other = first; other <= last; ++other)
            if (other != button) {
                EXPECT_EQ(Num(h.Call("gamepad_button_check", {0, other})), 0) << other;
            }
        h.PadUp(button);
        h.Step(1);
        EXPECT_EQ(Num(h.Call("gamepad_button_check_released", {0, button})), 1);
        EXPECT_EQ(Num(h.Call("gamepad_button_check", {0, button})), 0);
    }
    const struct {
        int axis;
        double value;
    } sticks[] = {{static_cast<int>(k::gp_axislh), -1.0},
                  {static_cast<int>(k::gp_axislv), 0.5},
                  {static_cast<int>(k::gp_axisrh), 1.0},
                  {static_cast<int>(k::gp_axisrv), -0.25}};
    for (const auto& s : sticks) h.PadAxis(s.axis, s.value);
    h.Step(1);
    for (const auto& s : sticks) EXPECT_NEAR(Num(h.Call("gamepad_axis_value", {0, s.axis})), s.value, 0.001) << s.axis;
}

TEST(GameHarness, WithoutAPadNoGamepadIsConnected) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    h.Step(40);  // every slot is retried within 32 steps
    for (int pad = 0; pad < 4; ++pad) EXPECT_EQ(Num(h.Call("gamepad_is_connected", {pad})), 0) << pad;
}

// The same seed gives the same draws, randomize() included; another seed
// other draws.
TEST(GameHarness, TheSeedFixesRandom) {
    auto draws = [](int64_t seed) {
        GameHarness h({.seed = seed});
        h.Step(1);
        std::vector<double> out;
        for (int i = 0; i < 4; ++i) out.push_back(Num(h.Call("irandom", {1000000})));
        h.Call("randomize");
        for (int i = 0; i < 4; ++i) out.push_back(Num(h.Call("irandom", {1000000})));
        out.push_back(Num(h.Call("random_get_seed")));
        return out;
    };
    const std::vector<double> a = draws(7);
    EXPECT_EQ(draws(7), a);
    EXPECT_NE(draws(8), a);
}

// The first ds_map index a harness's code gets; the engine's start makes
// the same maps every time, so a map left by an earlier harness moves it.
double g_FirstFreeMap = -1;

// Both tests do the same: check that nothing of an earlier harness is left
// (globals, instances, data structures, the save area), then leave some of
// each behind. Whichever runs second checks the first's reset; run them
// with --gtest_shuffle and --gtest_repeat.
void ExpectCleanThenLeaveState() {
    {
        GameHarness h;
        ASSERT_TRUE(h.Started());
        EXPECT_EQ(h.Global(v::faker).raw()->kind(), ValueKind::Unset) << "a global of an earlier harness";
        EXPECT_EQ(h.Count(obj::o_KESTRAVO), 1);
        EXPECT_FALSE(h.SaveFile("left.ini").exists);
        const double map = Num(h.Call("ds_map_create"));
        if (g_FirstFreeMap < 0) g_FirstFreeMap = map;
        EXPECT_EQ(map, g_FirstFreeMap) << "a ds_map of an earlier harness";

        h.SetGlobal(v::faker, 42);
        EXPECT_EQ(h.Global(v::faker), 42);
        h.Call("instance_create_depth", {0, 0, 0, obj::o_KESTRAVO});  // persistent
        h.Call("ds_map_create");
        h.Call("ini_open", {"left.ini"});
        h.Call("ini_write_real", {"Left", "value", 1});
        h.Call("ini_close");
        h.Goto(rm::LevelSelect);
        h.Step(1);
        EXPECT_EQ(h.Count(obj::o_KESTRAVO), 2) << "both persistent instances came along";
        EXPECT_TRUE(h.SaveFile("left.ini").exists);
    }
}

TEST(GameHarnessReset, NothingOfAnEarlierHarnessIsLeftA) { ExpectCleanThenLeaveState(); }
TEST(GameHarnessReset, NothingOfAnEarlierHarnessIsLeftB) {
    ExpectCleanThenLeaveState();
    ExpectCleanThenLeaveState();
}

TEST(GameHarness, FilesGoToAFreshSaveAreaUnderATemporaryHome) {
    const char* before = std::getenv("HOME");
    const std::string realHome = before ? before : "";
    std::string home;
    {
        GameHarness h;
        ASSERT_TRUE(h.Started());
        home = h.Home();
        EXPECT_STRNE(home.c_str(), realHome.c_str());
        ASSERT_STREQ(std::getenv("HOME"), home.c_str());
        h.Call("ini_open", {"user-default/save.ini"});
        h.Call("ini_write_string", {"Progress", "level", "3"});
        h.Call("ini_close");
        const harness::SavedFile f = h.SaveFile("user-default/save.ini");
        ASSERT_TRUE(f.exists);
        EXPECT_TRUE(f.Contains("[Progress]"));
        EXPECT_TRUE(f.Contains("level=\"3\""));
        EXPECT_FALSE(h.SaveFile("user-default/other.ini").exists);
        // The file is in the save area below the temporary HOME.
        const std::string expected = home + "/.config/Quevora/user-default/save.ini";
        EXPECT_EQ(std::system(("test -f '" + expected + "'").c_str()), 0) << expected;
        // The game reads it back through the engine as well.
        h.Call("ini_open", {"user-default/save.ini"});
        EXPECT_STREQ(h.Call("ini_read_string", {"Progress", "level", ""}).text(), "3");
        h.Call("ini_close");
    }
    EXPECT_STREQ(std::getenv("HOME") ? std::getenv("HOME") : "", realHome.c_str()) << "HOME is given back";
    EXPECT_NE(std::system(("test -e '" + home + "'").c_str()), 0) << "the temporary folder is gone";
}

// Dialogs are answered with the harness's answer, without a window.
TEST(GameHarness, DialogsTakeTheHarnessAnswer) {
    for (int answer : {0, 1}) {
        GameHarness h({.dialogAnswer = answer});
        ASSERT_TRUE(h.Started());
        EXPECT_EQ(Num(h.Call("show_question", {"Quit?"})), answer);
        EXPECT_THAT(h.Log(), HasSubstr("answered " + std::to_string(answer)));
    }
}

// What game code calls through gs is seen by the observer, in order, with
// its arguments; it stops seeing when the harness ends.
TEST(GameHarness, TheCallObserverCountsGameCalls) {
    {
        GameHarness h;
        ASSERT_TRUE(h.Started());
        h.Calls().Clear();  // what the game's own start-up code called
        DVObjectBase* self = nullptr;
        DVObjectBase* other = nullptr;
        gs::Frame F("harness_test", __LINE__, self, other);
        EXPECT_EQ(gs::min(F, 4, 2, 9), 2);
        gs::draw_set_colour(F, k::c_red);
        EXPECT_EQ(gs::max(F, 1, 5), 5);
        EXPECT_EQ(gs::min(F, 3, 8), 3);
        EXPECT_EQ(h.Calls().Count("min"), 2);
        EXPECT_EQ(h.Calls().Count("draw_sprite_ext"), 0);
        EXPECT_EQ(h.Calls().Names(), (std::vector<std::string>{"min", "draw_set_colour", "max", "min"}));
        const std::vector<harness::BuiltinCall> mins = h.Calls().Named("min");
        ASSERT_EQ(mins.size(), 2u);
        ASSERT_EQ(mins[0].args.size(), 3u);
        EXPECT_EQ(mins[0].Num(2), 9);
        EXPECT_EQ(h.Calls().Named("draw_set_colour")[0].Num(0), k::c_red);
        h.Calls().Clear();
        EXPECT_EQ(h.Calls().Count("min"), 0);
    }
    EXPECT_EQ(gs::g_CallObserver, nullptr);
}

// The frame limit: a run stops after the limit and the game goes on with
// the next step; a game that ends stops the run.
TEST(GameHarness, RunUntilEndStopsAtTheLimitOrAtTheGamesEnd) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    EXPECT_EQ(h.RunUntilEnd(5), 5);
    EXPECT_TRUE(h.Running());
    EXPECT_EQ(h.Step(2), 2);
    h.Call("game_end");
    EXPECT_EQ(h.RunUntilEnd(100), 1);
    EXPECT_FALSE(h.Running());
    EXPECT_THAT(h.Errors(), ::testing::IsEmpty());
}

}  // namespace game_harness_test
