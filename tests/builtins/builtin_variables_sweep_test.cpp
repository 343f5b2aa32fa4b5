// Every writable built-in variable, instance and global, set to the numbers
// no script means but any script can write: 1e20 and -1e20, NaN, the
// infinities, 2^31, -2^31, 1e-300 and 2^32 + 1, one after another on a fresh
// game, each followed by a step of the room, a draw of the room on the
// recording GL table and the collision queries over ordinary, huge and
// not-a-number corners, with the collision tree in use. The variables come
// from the registry itself, so one added later is swept too. Nothing may
// crash, reach memory it does not own or convert an out-of-range real to an
// integer (the sanitizer step runs this under ASan and UBSan with
// float-cast-overflow). Two games: one in the second format (the tree,
// rounded coordinates, a physics world) and an older one with the tree
// option (truncated coordinates, the room's own backgrounds).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/gfx/surface.h"
#include "engine/instance/collision.h"
#include "engine/instance/object.h"
#include "engine/room/draw_room.h"
#include "engine/runner/builtin_variable_table.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/runtime_error.h"
#include "tests/call_watchdog.h"
#include "tests/capture_console.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/runner/step_fixture.h"
#include "tools/gamepack/texture_packer.h"

namespace builtins_builtin_variables_sweep_test {

using namespace step_test;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Odd {
    const char* name;
    double value;
};
// 2^32 + 1 also: its nearest integer's low 32 bits are 1, so a check made on
// them passes it.
const Odd kOdd[] = {
    {"1e20", 1e20},         {"-1e20", -1e20},         {"NaN", kNaN},      {"+inf", kInf},           {"-inf", -kInf},
    {"2^31", 2147483648.0}, {"-2^31", -2147483648.0}, {"1e-300", 1e-300}, {"2^32+1", 4294967297.0},
};

// The corners the queries take (x1, y1, x2, y2; a circle's radius is x2):
// an ordinary rectangle over the instances, then huge, infinite and
// not-a-number ones.
const double kCorners[][4] = {
    {10, 10, 120, 90}, {-1e20, -1e20, 1e20, 1e20}, {-kInf, 5, kInf, 5}, {kNaN, kNaN, 50, 50}, {30, 20, kNaN, 1e20},
};

// The queries, each with its arguments: x and y the first corner, X and Y
// the second, r the radius (x2), o the object (or all), p precise, n not
// me, l the list, d ordered.
struct Query {
    const char* name;
    const char* arguments;
};
const Query kQueries[] = {
    {"collision_point", "xyopn"},
    {"collision_point_list", "xyopnld"},
    {"collision_rectangle", "xyXYopn"},
    {"collision_rectangle_list", "xyXYopnld"},
    {"collision_circle", "xyropn"},
    {"collision_circle_list", "xyropnld"},
    {"collision_ellipse", "xyXYopn"},
    {"collision_ellipse_list", "xyXYopnld"},
    {"collision_line", "xyXYopn"},
    {"collision_line_list", "xyXYopnld"},
    {"place_meeting", "xyo"},
    {"place_free", "xy"},
    {"place_empty", "xyo"},
    {"instance_place", "xyo"},
    {"instance_place_list", "xyold"},
    {"position_meeting", "xyo"},
    {"position_empty", "xy"},
    {"instance_position", "xyo"},
    {"instance_position_list", "xyold"},
    {"instance_nearest", "xyo"},
    {"instance_furthest", "xyo"},
    {"distance_to_point", "xy"},
    {"distance_to_object", "o"},
};

// Every instance (all), and each object.
const double kTargets[] = {-3, 0, 1};

// The value of a query's argument of that letter.
double Argument(char letter, const double corners[4], double target, double precise, double list) {
    switch (letter) {
        case 'x': return corners[0];
        case 'y': return corners[1];
        case 'X':
        case 'r': return corners[2];
        case 'Y': return corners[3];
        case 'o': return target;
        case 'p': return precise;
        case 'l': return list;
        default: return 1;  // n, d
    }
}

// The instance the variables are written on, another of its object and one
// of the other object.
constexpr int32_t kSelf = 100001;

// An opaque square of `size` pixels in `colour` (RGBA bytes).
gamepack::RgbaImage Square(int32_t size, uint32_t colour) {
    gamepack::RgbaImage image;
    image.width = image.height = size;
    for (int32_t i = 0; i < size * size; ++i)
        for (int b = 0; b < 4; ++b) image.pixels.push_back(static_cast<uint8_t>(colour >> (8 * b)));
    return image;
}

// Sprites: spr_a, two 16 x 16 frames about their centre with a precise mask
// with holes; spr_b, 8 x 8 with a rotated-rectangle mask. obj_a (spr_a)
// draws itself in its Draw event as a script would (kHook), runs its alarm
// and a collision event with obj_b; obj_b (spr_b) draws by default. A view
// follows obj_a; a path and a timeline are there for the swept instance.
// In the second format the room has a physics world.
gamepack::GameDescription SweptGame(bool secondFormat) {
    gamepack::GameDescription g = BaseGame();
    g.header.majorVersion = secondFormat ? 2 : 1;
    g.header.roomOrder = {0};
    g.header.lastInstanceId = 100010;
    if (!secondFormat) {
        g.options.emplace();
        g.options->flags = uint64_t{1} << 26;  // the collision tree, coordinates truncated
    }
    const std::vector<int32_t> entries = gamepack::PackImages(
        {Square(16, 0xFF0000FFu), Square(16, 0xFF00FF00u), Square(8, 0xFFFF0000u), Square(16, 0xFF808080u)}, 64,
        &g.textures);
    gamepack::SpriteDesc a;
    a.name = "spr_a";
    a.width = a.height = 16;
    a.xOrigin = a.yOrigin = 8;
    a.bboxRight = a.bboxBottom = 15;
    a.frames = {entries[0], entries[1]};
    std::vector<uint8_t> mask(16 * 16);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = (i % 3) != 0;
    a.masks = {mask, mask};
    gamepack::SpriteDesc b;
    b.name = "spr_b";
    b.width = b.height = 8;
    b.bboxRight = b.bboxBottom = 7;
    b.collisionKind = 2;
    b.frames = {entries[2]};
    g.sprites = {a, b};
    gamepack::BackgroundDesc back;
    back.name = "bg_grey";
    back.entry = entries[3];
    g.backgrounds = {back};
    gamepack::PathDesc path;
    path.name = "pth";
    path.points = {{10, 10, 100}, {200, 40, 100}, {90, 160, 50}};
    g.paths = {path};
    gamepack::TimelineDesc timeline;
    timeline.name = "tl";
    timeline.moments = {{0, {}, kLog}, {5, {}, kLog}, {40, {}, kLog}};
    g.timelines = {timeline};

    gamepack::ObjectDesc objA;
    objA.name = "obj_a";
    objA.sprite = 0;
    objA.events = {Ev(8, 0, kHook), Ev(2, 0), Ev(4, 1), Ev(3, 0)};
    gamepack::ObjectDesc objB;
    objB.name = "obj_b";
    objB.sprite = 1;
    objB.solid = true;
    g.objects = {objA, objB};

    gamepack::RoomDesc r;
    r.name = "room0";
    r.flags = 1;  // views enabled
    r.physicsWorld = secondFormat;
    gamepack::RoomViewDesc view;
    view.visible = true;
    view.wview = 320;
    view.hview = 240;
    view.object = 0;
    r.views = {view};
    const struct {
        int32_t object, id, x, y;
    } placed[] = {{0, kSelf, 40, 30}, {0, kSelf + 1, 60, 40}, {1, kSelf + 2, 100, 80}};
    for (const auto& p : placed) {
        gamepack::RoomInstanceDesc d;
        d.object = p.object;
        d.id = p.id;
        d.x = p.x;
        d.y = p.y;
        r.instances.push_back(d);
    }
    if (secondFormat) {
        gamepack::RoomLayerDesc backLayer;
        backLayer.name = "Back";
        backLayer.id = 1;
        backLayer.type = 1;
        backLayer.depth = 100;
        backLayer.bgSprite = 0;
        backLayer.htiled = backLayer.vtiled = true;
        gamepack::RoomLayerDesc instances;
        instances.name = "Instances";
        instances.id = 2;
        instances.instances = {kSelf, kSelf + 1, kSelf + 2};
        gamepack::RoomLayerDesc assets;
        assets.name = "Assets";
        assets.id = 3;
        assets.type = 3;
        assets.depth = -10;
        gamepack::LayerSpriteDesc element;
        element.name = "s";
        element.sprite = 1;
        element.x = 4;
        assets.sprites = {element};
        r.layers = {backLayer, instances, assets};
    } else {
        gamepack::RoomBackgroundDesc background;
        background.visible = true;
        background.index = 0;
        background.hspeed = 1;
        r.backgrounds = {background};
    }
    g.rooms = {r};
    return g;
}

class VariableSweep : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        RecordingDevice_StartCounting();
        Quiet();
    }
    void TearDown() override {
        EndGame();
        Loud();
        RecordingDevice_StopCounting();
        StepTest::TearDown();
    }

    // Reports, fatal ones included, go nowhere: a sweep asks for all of them.
    void Quiet() {
        savedMain_ = MainConsole;
        savedDebug_ = DebugConsole;
        MainConsole = &quiet_;
        DebugConsole = &quiet_;
        Error_SetCaptureHook([](const char*) {});
        Error_SetExitHook([](int) {});
    }
    void Loud() {
        Error_SetExitHook(nullptr);
        Error_SetCaptureHook(nullptr);
        Error_ResetState();
        MainConsole = savedMain_;
        DebugConsole = savedDebug_;
    }

    // A fresh start of the game: the room started, the built-in variables
    // registered, the swept instance on the path and running the timeline,
    // and a list for the queries' list forms; in a room with a physics world
    // the swept instance is given a body, as a script gives one, so that the
    // physics variables reach it.
    void StartFresh(const std::vector<uint8_t>& image) {
        TearDown();
        SetUp();
        file_ = image;
        GameFile_SetDescriptor(desc_.d);
        Code_Load(file_.data(), static_cast<uint32_t>(file_.size()));
        ASSERT_TRUE(LoadGameData());
        Variable_Init();
        BuiltinVariables_RegisterAll();
        g_RunState.running = true;
        Run_GameStart();
        // The Draw event draws the instance as a script would: its sprite at
        // the image index (-1), then itself.
        g_Hook = [this](CInstance* self) {
            Call(self, "draw_sprite", {static_cast<double>(self->spriteIndex), -1, self->x, self->y});
            Call(self, "draw_self", {});
        };
        CInstance* self = Instance_FindById(kSelf);
        ASSERT_NE(self, nullptr);
        if (Room_Current()->physicsWorld != nullptr) {
            const double fixture = Call(nullptr, "physics_fixture_create", {});
            Call(nullptr, "physics_fixture_set_box_shape", {fixture, 8, 8});
            Call(nullptr, "physics_fixture_set_density", {fixture, 0.5});
            Call(self, "physics_fixture_bind", {fixture, kSelf});
            Call(nullptr, "physics_fixture_delete", {fixture});
        }
        Call(self, "path_start", {0, 2, 1, 0});
        Set(self, "timeline_index", 0);
        Set(self, "timeline_running", 1);
        list_ = Call(nullptr, "ds_list_create", {});
    }
    static void EndGame() {
        Run_GameEnd();
        AppSurface_Free();
        Background_Free();
    }

    double Call(CInstance* self, const char* name, const std::vector<double>& reals) {
        int32_t id = -1;
        if (!Function_Find(name, &id)) {
            ADD_FAILURE() << "no builtin " << name;
            return 0;
        }
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t count = 0;
        Function_GetEntry(id, &entry, &fn, &count);
        EXPECT_TRUE(count < 0 || static_cast<int32_t>(reals.size()) >= count) << name;
        std::vector<ScriptValue> args;
        for (double d : reals) args.push_back(ScriptValue::Real(d));
        ScriptValue result = ScriptValue::Undefined();
        const char* saved = Function_SetCurrentBuiltinName(name);
        fn(result, self, self, static_cast<int>(args.size()), args.empty() ? nullptr : args.data());
        Function_SetCurrentBuiltinName(saved);
        const double answer = result.is(ValueKind::Real) ? result.real : 0;
        ScriptValue_Free(&result);
        return answer;
    }
    static void Set(CInstance* self, const char* name, double value) {
        const int32_t id = Variable_FindBuiltin(name);
        ASSERT_GE(id, 0) << name;
        ScriptValue v = ScriptValue::Real(value);
        Variable_SetBuiltinValue(self, id, 0, &v);
    }

    // Every query at every corner set, for every target, precise or not.
    // Runs on the swept instance, or on another when that one is gone.
    void QueryAll() {
        CInstance* self = Instance_FindById(kSelf);
        if (self == nullptr && Room_Current() != nullptr) self = Room_Current()->activeFirst;
        if (self == nullptr) return;
        for (const auto& corners : kCorners) {
            for (const Query& q : kQueries) {
                for (double target : kTargets) {
                    for (double precise : {0.0, 1.0}) {
                        std::vector<double> args;
                        for (const char* a = q.arguments; *a != '\0'; ++a)
                            args.push_back(Argument(*a, corners, target, precise, list_));
                        Call(self, q.name, args);
                    }
                }
            }
        }
    }

    // One step, one drawn frame and the queries.
    void StepDrawAndQuery() {
        DoAStep();
        DrawRoom();
        QueryAll();
        quiet_.text.clear();
        Error_ResetState();
    }

    test_support::CaptureConsole quiet_;
    tagIConsole* savedMain_ = nullptr;
    tagIConsole* savedDebug_ = nullptr;
    double list_ = -1;
};

// The game the sweep runs on steps, draws its instances and backgrounds,
// and its queries meet instances through the tree: otherwise the sweep
// would reach little.
TEST_F(VariableSweep, TheSweptGamesDrawAndCollideThroughTheTree) {
    for (bool secondFormat : {true, false}) {
        SCOPED_TRACE(secondFormat ? "second format" : "older format");
        StartFresh(gamepack::WriteGame(SweptGame(secondFormat)));
        ASSERT_NE(Room_Current(), nullptr);
        const uint64_t before = Recorder().drawCalls;
        DoAStep();
        DrawRoom();
        EXPECT_GT(Recorder().drawCalls, before);
        CInstance* self = Instance_FindById(kSelf);
        ASSERT_NE(self, nullptr);
        EXPECT_EQ(self->physicsObject != nullptr, secondFormat);
        EXPECT_EQ(Call(self, "collision_rectangle", {90, 70, 200, 200, -3, 1, 1}), kSelf + 2);
        EXPECT_TRUE(Collision_AllIndexed) << "the query went through the tree";
        EXPECT_EQ(Call(self, "collision_point", {60, 40, 0, 0, 1}), kSelf + 1);
    }
}

TEST_F(VariableSweep, EveryWritableVariableTakesOddNumbersThroughStepDrawAndQueries) {
    // VARIABLE_SWEEP_TRACE names each variable and number before its step.
    const bool trace = std::getenv("VARIABLE_SWEEP_TRACE") != nullptr;
    // A step, draw or query that has not returned after
    // VARIABLE_SWEEP_HANG_SECONDS (300 when unset) is named and ends the run.
    test_support::CallWatchdog watchdog(test_support::WatchdogSeconds("VARIABLE_SWEEP_HANG_SECONDS"));
    for (bool secondFormat : {true, false}) {
        const std::vector<uint8_t> image = gamepack::WriteGame(SweptGame(secondFormat));
        StartFresh(image);
        std::vector<std::string> instanceNames, globalNames;
        for (int32_t id = 0; id < Variable_BuiltinCount(); ++id) {
            // The reset of each fresh start refills the registry in the same
            // order: `name` is a copy.
            const BuiltinVariableEntry* entry = Variable_GetBuiltin(id);
            if (entry == nullptr || !entry->settable || entry->setter == nullptr) continue;
            const std::string name = entry->name;
            (id < Variable_FirstGlobalBuiltin() ? instanceNames : globalNames).push_back(name);
            StartFresh(image);
            ASSERT_EQ(Variable_FindBuiltin(name.c_str()), id) << name;
            for (const Odd& odd : kOdd) {
                const std::string label = name + " = " + odd.name + (secondFormat ? "" : " (older format)");
                if (trace) std::fprintf(stderr, "sweep %s\n", label.c_str());
                watchdog.Enter(label.c_str());
                ScriptValue v = ScriptValue::Real(odd.value);
                // The swept instance can be gone (a room restart makes it
                // again); the global variables need none.
                Variable_SetBuiltinValue(Instance_FindById(kSelf), id, 0, &v);
                StepDrawAndQuery();
                watchdog.Leave();
            }
        }
        // The registry was read: both kinds of variable were swept.
        EXPECT_FALSE(instanceNames.empty());
        EXPECT_FALSE(globalNames.empty());
    }
}

}  // namespace

}  // namespace builtins_builtin_variables_sweep_test
