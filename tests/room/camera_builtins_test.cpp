// The camera and view builtins: registration order, count messages, the
// defaults of camera_create_view, matrices through arrays, and the views of
// the running room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/room/camera_manager.h"
#include "engine/room/room.h"
#include "engine/room/view.h"
#include "engine/runner/lifecycle.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/ref_array.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"

namespace room_camera_builtins_test {

namespace {

using test_support::CallBuiltin;

// Every builtin argument in these tests is a real, so R wraps a double as a real script value.
ScriptValue R(double d) { return ScriptValue::Real(d); }

class CameraBuiltinsTest : public EngineTest {
protected:
    // Only the camera family is registered on top of the fixture's setup; the order test expects
    // exactly these entries from index 0. The console is swapped so error messages collect in
    // console_.text.
    void SetUp() override {
        EngineTest::SetUp();
        InitCameraFunctions();
        saved_ = MainConsole;
        MainConsole = &console_;
    }
    // The console goes back before the fixture tears down. The current room is cleared because a
    // test may point it at a stack CRoom that dies when the test ends.
    void TearDown() override {
        MainConsole = saved_;
        Room_SetCurrent(nullptr);
        EngineTest::TearDown();
    }
    // Returns the builtin's real result, or -12345 when the result is not a real, such as a
    // builtin returning nothing, so "no result" can be told apart from -1 or 0.
    double Num(const char* name, std::vector<ScriptValue> args) {
        ScriptValue r = CallBuiltin(name, std::move(args));
        const double v = r.is(ValueKind::Real) ? r.real : -12345.0;
        ScriptValue_Free(&r);
        return v;
    }
    // Collects row 0 of an array result as reals; a non-array or an array with no rows gives an
    // empty vector, which the size asserts catch.
    std::vector<double> Matrix(const char* name, double camera) {
        ScriptValue r = CallBuiltin(name, {R(camera)});
        std::vector<double> out;
        if (r.is(ValueKind::Array) && r.arr->rowCount > 0)
            for (int32_t i = 0; i < r.arr->rows[0].length; ++i) out.push_back(r.arr->rows[0].values[i].real);
        ScriptValue_Free(&r);
        return out;
    }
    // An array value of n reals counting from `first`.
    static ScriptValue Array(int n, double first) {
        // Builds an array value by hand: an undefined value with its payload word zeroed, given a
        // fresh RefArray and then marked as an Array. Element i ends up holding first + i, so
        // Array(16, 1) holds 1 to 16.
        ScriptValue a = ScriptValue::Undefined();
        a.i64 = 0;
        a.arr = RefArray_Create(&a);
        a.kindWord = static_cast<uint32_t>(ValueKind::Array);
        for (int i = n - 1; i >= 0; --i) {
            ScriptValue v = R(first + i);
            RefArray_SetElement(&a, &v, i);
        }
        return a;
    }

    tagIConsole* saved_ = nullptr;
    test_support::CaptureConsole console_;
};

// Names and argument counts are joined as "name/count" so that a failure shows which entry
// differs; kCounts lines up with kNames by index, e.g. camera_set_view_pos/3.
TEST_F(CameraBuiltinsTest, RegistrarListsTheFamilyInOrder) {
    const char* const kNames[] = {
        "camera_create", "camera_create_view", "camera_destroy", "camera_apply", "camera_get_active",
        "camera_get_default", "camera_set_default", "camera_set_view_mat", "camera_set_proj_mat",
        "camera_set_update_script", "camera_set_begin_script", "camera_set_end_script", "camera_set_view_pos",
        "camera_set_view_size", "camera_set_view_speed", "camera_set_view_border", "camera_set_view_angle",
        "camera_set_view_target", "camera_get_view_mat", "camera_get_proj_mat", "camera_get_update_script",
        "camera_get_begin_script", "camera_get_end_script", "camera_get_view_x", "camera_get_view_y",
        "camera_get_view_width", "camera_get_view_height", "camera_get_view_speed_x", "camera_get_view_speed_y",
        "camera_get_view_border_x", "camera_get_view_border_y", "camera_get_view_angle", "camera_get_view_target",
        "view_get_camera", "view_get_visible", "view_get_xport", "view_get_yport", "view_get_wport",
        "view_get_hport", "view_get_surface_id", "view_set_camera", "view_set_visible", "view_set_xport",
        "view_set_yport", "view_set_wport", "view_set_hport", "view_set_surface_id"};
    const int32_t kCounts[] = {0, 4, 1, 1, 0, 0, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 2, 2, 1, 1, 1, 1, 1, 1,
                               1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2};
    std::vector<std::string> got, want;
    for (int32_t i = 0; i < Function_Count(); ++i) {
        BuiltinEntry* e = nullptr;
        int32_t n = 0;
        // The function pointer is not needed here, so nullptr is passed for it.
        Function_GetEntry(i, &e, nullptr, &n);
        got.push_back(std::string(e->name) + "/" + std::to_string(n));
    }
    for (size_t i = 0; i < std::size(kNames); ++i) want.push_back(std::string(kNames[i]) + "/" + std::to_string(kCounts[i]));
    EXPECT_EQ(got, want);
}

TEST_F(CameraBuiltinsTest, CountMessagesAndMissingCameras) {
    // A wrong argument count logs one error and yields -1; the unchanged camera count shows that
    // the refused camera_create made no camera.
    const int before = Camera_Manager().CameraCount();
    EXPECT_EQ(Num("camera_create", {R(5)}), -1);
    EXPECT_EQ(Camera_Manager().CameraCount(), before);
    EXPECT_EQ(Num("camera_create_view", {R(0), R(0), R(10)}), -1);
    EXPECT_EQ(Num("camera_get_view_x", {}), -1);
    EXPECT_EQ(Num("camera_set_view_pos", {R(0), R(1)}), -1);
    EXPECT_EQ(console_.text,
              "ERROR!!! :: camera_create() - doesn't take any arguments\n"
              "ERROR!!! :: camera_create_view() - must have at least 4 arguments\n"
              "ERROR!!! :: camera_get_view_x() - wrong number of arguments\n"
              "ERROR!!! :: camera_set_view_pos() - wrong number of arguments\n");
    // A camera id that names no camera: nothing, the default result.
    console_.text.clear();
    // Ids 999 and -5 name no camera: the getter gives -1, while the setter and destroy do nothing
    // and print nothing, as the empty console confirms.
    EXPECT_EQ(Num("camera_get_view_width", {R(999)}), -1);
    Num("camera_set_view_size", {R(999), R(1), R(1)});
    Num("camera_destroy", {R(-5)});
    EXPECT_EQ(console_.text, "");
}

TEST_F(CameraBuiltinsTest, CreateViewDefaultsAndFields) {
    // With four arguments only x, y, width and height are set; the table lists the defaults of the
    // rest (angle 0, target -1, speeds -1, border 0, update script -1).
    const double four = Num("camera_create_view", {R(10), R(20), R(300), R(200)});
    ASSERT_GE(four, 0);
    const std::pair<const char*, double> fields[] = {
        {"camera_get_view_x", 10},        {"camera_get_view_width", 300}, {"camera_get_view_angle", 0},
        {"camera_get_view_target", -1},   {"camera_get_view_speed_x", -1}, {"camera_get_view_speed_y", -1},
        {"camera_get_view_border_x", 0},  {"camera_get_update_script", -1},
    };
    for (const auto& [name, want] : fields) EXPECT_EQ(Num(name, {R(four)}), want) << name;
    // The fifth and sixth arguments are the angle and the target, so 45 and 100007 are read back
    // unchanged.
    const double six = Num("camera_create_view", {R(0), R(0), R(1), R(1), R(45), R(100007)});
    EXPECT_EQ(Num("camera_get_view_target", {R(six)}), 100007);
    EXPECT_EQ(Num("camera_get_view_angle", {R(six)}), 45);
    Num("camera_set_view_border", {R(six), R(3), R(4)});
    EXPECT_EQ(Num("camera_get_view_border_y", {R(six)}), 4);
    // Destroying the default camera resets camera_get_default to -1.
    Num("camera_set_default", {R(six)});
    EXPECT_EQ(Num("camera_get_default", {}), six);
    Num("camera_destroy", {R(six)});
    EXPECT_EQ(Num("camera_get_default", {}), -1);
}

TEST_F(CameraBuiltinsTest, MatricesThroughArrays) {
    const double cam = Num("camera_create_view", {R(0), R(0), R(100), R(100)});
    const std::vector<double> before = Matrix("camera_get_view_mat", cam);
    ASSERT_EQ(before.size(), 16u);
    // The view follows a moved position once read.
    Num("camera_set_view_pos", {R(cam), R(50), R(0)});
    const std::vector<double> moved = Matrix("camera_get_view_mat", cam);
    EXPECT_NE(moved, before);

    // A 15-entry array and a plain number are refused and change nothing.
    ScriptValue fifteen = Array(15, 1);
    // The 15-entry array gives "must be 16 entries", and the plain number gives "array invalid";
    // neither changes the matrix.
    CallBuiltin("camera_set_view_mat", {R(cam), fifteen});
    CallBuiltin("camera_set_view_mat", {R(cam), R(3)});
    EXPECT_EQ(Matrix("camera_get_view_mat", cam), moved);
    EXPECT_TRUE(console_.Has("ERROR!!! :: camera_set_view_mat() - must be 16 entries in array\n"));
    EXPECT_TRUE(console_.Has("ERROR!!! :: camera_set_view_mat() - array invalid (has it been created properly?)\n"));
    // Sixteen entries are copied in order, so set[0] is 1 and set[15] is 16.
    CallBuiltin("camera_set_view_mat", {R(cam), Array(16, 1)});
    const std::vector<double> set = Matrix("camera_get_view_mat", cam);
    ASSERT_EQ(set.size(), 16u);
    EXPECT_EQ(set[0], 1);
    EXPECT_EQ(set[15], 16);
}

TEST_F(CameraBuiltinsTest, ViewsOfTheRunningRoom) {
    CRoom room;
    Room_SetCurrent(&room);
    // The port is rounded, so 33.6 reads back as 34; index 9 lies outside views 0 to 7 and so
    // reads view 0.
    Num("view_set_xport", {R(0), R(33.6)});
    EXPECT_EQ(Num("view_get_xport", {R(9)}), 34);  // outside 0..7: view 0
    // Visibility is true only above 0.5: 0.6 gives 1 and 0.4 gives 0.
    Num("view_set_visible", {R(0), R(0.6)});
    EXPECT_EQ(Num("view_get_visible", {R(0)}), 1);
    Num("view_set_visible", {R(0), R(0.4)});
    EXPECT_EQ(Num("view_get_visible", {R(0)}), 0);
    // The builtin writes straight into the current room's view, as room.views[3].camera shows.
    Num("view_set_camera", {R(3), R(7)});
    EXPECT_EQ(room.views[3].camera, 7);
    EXPECT_EQ(Num("view_get_camera", {R(3)}), 7);
    // With no current room, a view getter gives 0.
    Room_SetCurrent(nullptr);
    EXPECT_EQ(Num("view_get_wport", {R(0)}), 0);
}

}  // namespace

}  // namespace room_camera_builtins_test
