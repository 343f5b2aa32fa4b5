// The older tile builtins on the running room's flat tile list.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/assets/background.h"
#include "engine/foundation/console.h"
#include "engine/room/layer_builtins.h"
#include "engine/room/room.h"
#include "engine/runner/lifecycle.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"

namespace room_tile_builtins_legacy_test {

namespace {

using test_support::CallBuiltin;

// Wraps a number as a real script value, the only argument kind these builtins are given here.
ScriptValue R(double d) { return ScriptValue::Real(d); }

class LegacyTileBuiltinsTest : public EngineTest {
protected:
    // Registers the builtins and adds one background, whose index every tile_add uses. It makes
    // room_ current and routes console output into console_ so reports can be checked. The exit
    // hook ignores its code, so a reported error returns to the test.
    void SetUp() override {
        EngineTest::SetUp();
        LegacyTileBuiltins_Register();
        background_ = Background_Add(CBackground());
        Room_SetCurrent(&room_);
        saved_ = MainConsole;
        MainConsole = &console_;
        Error_SetExitHook([](int) {});
    }
    // Undoes SetUp in reverse order, putting back the console that was saved.
    void TearDown() override {
        Error_SetExitHook(nullptr);
        MainConsole = saved_;
        Room_SetCurrent(nullptr);
        EngineTest::TearDown();
    }
    double Num(const char* name, std::vector<ScriptValue> args) {
        ScriptValue r = CallBuiltin(name, std::move(args));
        // A real passes through; an array reads -100 and any other kind -200, so a wrong result
        // kind fails with a telling value.
        const double v = r.is(ValueKind::Real) ? r.real : (r.is(ValueKind::Array) ? -100.0 : -200.0);
        ScriptValue_Free(&r);
        return v;
    }
    // tile_add(background, 0, 0, w, h, x, y, depth).
    double Add(double x, double y, double w, double h, double depth) {
        return Num("tile_add", {R(background_), R(0), R(0), R(w), R(h), R(x), R(y), R(depth)});
    }
    // Collects row 0 of an array result as reals; an array with no rows gives an empty vector.
    std::vector<double> Ids(const char* name, std::vector<ScriptValue> args) {
        ScriptValue r = CallBuiltin(name, std::move(args));
        std::vector<double> out;
        if (r.is(ValueKind::Array) && r.arr->rowCount > 0)
            for (int32_t i = 0; i < r.arr->rows[0].length; ++i) out.push_back(r.arr->rows[0].values[i].real);
        if (r.is(ValueKind::Undefined)) out.push_back(-999);  // left unset
        ScriptValue_Free(&r);
        return out;
    }

    CRoom room_;
    int32_t background_ = -1;
    tagIConsole* saved_ = nullptr;
    test_support::CaptureConsole console_;
};

TEST_F(LegacyTileBuiltinsTest, AddFindAndDelete) {
    const double a = Add(0, 0, 10, 10, 1000);
    const double b = Add(5, 0, 10, 10, 1000);
    const double c = Add(0, 0, 10, 10, 1000.5);
    // Tile ids are handed out consecutively.
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(Num("tile_get_count", {}), 3);
    // The list is indexed from 0, so index 1 is the second tile added and index 3 is past the end
    // of three.
    EXPECT_EQ(Num("tile_get_id", {R(1)}), b);
    EXPECT_EQ(Num("tile_get_id", {R(3)}), -1);
    // A new tile starts with a white blend.
    EXPECT_EQ(Num("tile_get_blend", {R(a)}), 0xFFFFFF);
    // Covered by both: the nearer centre; the right edge is outside.
    EXPECT_EQ(Num("tile_layer_find", {R(1000), R(9), R(5)}), b);
    EXPECT_EQ(Num("tile_layer_find", {R(1000), R(15), R(5)}), -1);
    // Depth must match exactly: c at 1000.5 stays visible.
    Num("tile_layer_hide", {R(1000)});
    EXPECT_EQ(Num("tile_get_visible", {R(a)}), 0);
    EXPECT_EQ(Num("tile_get_visible", {R(c)}), 1);
    EXPECT_EQ(Ids("tile_get_ids_at_depth", {R(1000)}), (std::vector<double>{a, b}));
    // A depth with no tiles answers a one-element array, unlike the emptied list below.
    EXPECT_EQ(Ids("tile_get_ids_at_depth", {R(7)}), std::vector<double>{0});
    // The last argument sets the height.
    Num("tile_set_region", {R(a), R(1), R(2), R(3), R(4)});
    EXPECT_EQ(Num("tile_get_height", {R(a)}), 4);
    // A deleted tile is reported and reads 0.
    Num("tile_delete", {R(a)});
    // Cleared so Has sees only what the next call reports.
    console_.text.clear();
    EXPECT_EQ(Num("tile_get_x", {R(a)}), 0);
    EXPECT_TRUE(console_.Has("Tile does not exist.")) << console_.text;
    EXPECT_EQ(Num("tile_exists", {R(a)}), 0);
    // Emptied, the list answers no array at all.
    Num("tile_layer_delete", {R(1000)});
    Num("tile_delete", {R(c)});
    EXPECT_EQ(Num("tile_get_count", {}), 0);
    EXPECT_EQ(Ids("tile_get_ids", {}), std::vector<double>{-999});
}

TEST_F(LegacyTileBuiltinsTest, UnknownBackgroundIsRefused) {
    // Background 999 was never added, so the call answers -1 and adds no tile.
    EXPECT_EQ(Num("tile_add", {R(999), R(0), R(0), R(1), R(1), R(0), R(0), R(0)}), -1);
    EXPECT_TRUE(console_.Has("Background does not exist.")) << console_.text;
    EXPECT_EQ(Num("tile_get_count", {}), 0);
}

}  // namespace

}  // namespace room_tile_builtins_legacy_test
