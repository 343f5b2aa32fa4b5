// The path resource builtins on the path table: queries of present and
// missing paths, the settings' ranges, point edits, the transforms of the
// points, and the table's additions, copies, assignments and deletions with
// their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/draw/path_drawer.h"
#include "engine/foundation/console.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/path.h"
#include "engine/sim/path_resource_builtins.h"
#include "engine/sim/simulation.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"

namespace sim_path_resource_builtins_test {

namespace {

using test_support::CallBuiltin;

// Calls the path builtins by name through CallBuiltin and checks the path table they act on. The
// tests cover what each query returns for a present path and for a missing index, how precision,
// kind and closed are held in range, point inserts, changes and deletes, transforms about the
// centre of the points, and duplicate, assign, append and delete together with the console reports
// they make. The fixture registers the path builtins if they are not registered yet, empties the
// table and the error state, and points MainConsole at a capturing console. Reports then picks the
// known messages out of the captured text, and TearDown puts the console back. R, Real and Text
// turn doubles into script values and unwrap the results, and a last test checks that Draw_Path
// sees the table through the installed view.
ScriptValue R(double d) { return ScriptValue::Real(d); }

// A result that is not a real becomes NaN, which compares unequal to every number, so such a
// result fails any EXPECT_EQ. The result is cleared only after the double is copied out.
double Real(const char* name, std::vector<double> args = {}) {
    std::vector<ScriptValue> values;
    for (double a : args) values.push_back(R(a));
    ScriptValue r = CallBuiltin(name, values);
    const double d = r.is(ValueKind::Real) ? r.real : std::nan("");
    ScriptValue_Clear(&r);
    return d;
}

std::string Text(const char* name, double index) {
    ScriptValue r = CallBuiltin(name, {R(index)});
    // A result that is not a string, or has no text, becomes "?", so a check against a real name
    // fails rather than crashing.
    std::string s = r.is(ValueKind::String) && r.str != nullptr && r.str->text != nullptr ? r.str->text : "?";
    ScriptValue_Clear(&r);
    return s;
}

class PathBuiltinTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        int32_t id = -1;
        // Registering only when path_exists is missing keeps repeated SetUp calls from adding the
        // builtins twice.
        if (!Function_Find("path_exists", &id)) InitPathResourceFunctions();
        // Emptying the table makes the first path_add in each test return index 0, which the tests
        // rely on.
        PathResource_FreeAll();
        Error_ResetState();
        // saved_ keeps the engine's console so that TearDown can put it back after the captured
        // one.
        saved_ = MainConsole;
        MainConsole = &console_;
    }
    void TearDown() override {
        MainConsole = saved_;
        EngineTest::TearDown();
    }
    // The reports made since the last call, in order.
    std::vector<std::string> Reports() {
        // For each "ERROR!!! :: " marker, Reports records a known message if its first occurrence
        // at or after the marker comes before the next marker. For the last marker the next find
        // is npos, so any later occurrence counts. Messages under one marker come out in kMessages
        // order, and text that matches no known message is dropped.
        std::vector<std::string> out;
        const std::string marker = "ERROR!!! :: ";
        for (size_t at = console_.text.find(marker); at != std::string::npos;
             at = console_.text.find(marker, at + 1)) {
            for (const char* m : kMessages)
                if (console_.text.find(m, at) != std::string::npos &&
                    console_.text.find(m, at) < console_.text.find(marker, at + 1))
                    out.emplace_back(m);
        }
        // Clearing the text and the error state makes each call return only the reports made since
        // the previous call.
        console_.text.clear();
        Error_ResetState();
        return out;
    }
    // Points of a path as (x, y, speed) triples.
    static std::vector<std::vector<float>> Points(int32_t path) {
        // A missing path gives an empty list.
        std::vector<std::vector<float>> out;
        const CPath* p = PathResource_Get(path);
        for (int32_t i = 0; p != nullptr && i < p->GetCount(); ++i)
            out.push_back({p->GetPoint(i).x, p->GetPoint(i).y, p->GetPoint(i).speed});
        return out;
    }

    static constexpr const char* kMessages[] = {
        "ERROR: Can not assign a path to itself!", "Error assigning a path.", "Appending to non-existing path.",
        "Appending a non-existing path.",          "Trying to delete non-existing path.",
        "Trying to duplicate non-existing path."};
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

// A new path takes the next index and is named "__newpath" followed by it. Index 7 is missing. For
// it, the queries return -1, except that exists and closed return 0, and path_get_name returns
// "<undefined>".
TEST_F(PathBuiltinTest, ANewPathAndTheQueriesOfAMissingOne) {
    const int32_t p = static_cast<int32_t>(Real("path_add"));
    ASSERT_EQ(p, 0);
    EXPECT_EQ(Text("path_get_name", p), "__newpath0");
    EXPECT_EQ(Text("path_name", p), "__newpath0");
    EXPECT_EQ(Text("path_get_name", 3), "<undefined>");
    struct Case {
        const char* name;
        std::vector<double> extra;
        double present, missing;
    } cases[] = {
        {"path_exists", {}, 1, 0},           {"path_get_kind", {}, 0, -1},
        {"path_get_closed", {}, 1, 0},       {"path_get_precision", {}, 4, -1},
        {"path_get_number", {}, 0, -1},      {"path_get_point_x", {0}, 0, -1},
        {"path_get_point_y", {2}, 0, -1},    {"path_get_point_speed", {0}, 0, -1},
        {"path_get_length", {}, 0, -1},      {"path_get_time", {0.5}, 0, -1},
        {"path_get_x", {0.5}, 0, -1},        {"path_get_y", {0.5}, 0, -1},
        {"path_get_speed", {0.5}, 100, -1},
    };
    for (const Case& c : cases) {
        // args asks the present path and none asks index 7, each with the same extra arguments.
        std::vector<double> args{static_cast<double>(p)}, none{7};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        none.insert(none.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(Real(c.name, args), c.present) << c.name;
        EXPECT_EQ(Real(c.name, none), c.missing) << c.name;
    }
    EXPECT_TRUE(Reports().empty());
}

// New paths start closed, so the four points make a square of perimeter 400. Halfway, 200 pixels,
// is the corner (100, 100).
TEST_F(PathBuiltinTest, LengthTimeAndPositionsOfAComputedPath) {
    const double p = Real("path_add");
    for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}})
        Real("path_add_point", {p, x, y, 50});
    EXPECT_EQ(Real("path_get_length", {p}), 400);
    EXPECT_EQ(Real("path_get_time", {p, 0.5}), 400) << "half the time of 800 at half speed";
    EXPECT_EQ(Real("path_get_x", {p, 0.5}), 100);
    EXPECT_EQ(Real("path_get_y", {p, 0.5}), 100);
    EXPECT_EQ(Real("path_get_speed", {p, 0.25}), 50);
    // Opening the path drops the closing side: 300 long, ending at (0, 100).
    Real("path_set_closed", {p, 0});
    EXPECT_EQ(Real("path_get_length", {p}), 300);
    EXPECT_EQ(Real("path_get_y", {p, 1}), 100);
}

// Precision is held to 0..8, and kind 5 and kind -1 both store 0. Closed is rounded: 0.4 gives 0
// and 0.6 gives 1.
TEST_F(PathBuiltinTest, SettingsKeepTheirRanges) {
    const double p = Real("path_add");
    struct Case {
        const char* set;
        double value;
        const char* get;
        double stored;
    } cases[] = {
        {"path_set_precision", 12, "path_get_precision", 8}, {"path_set_precision", -3, "path_get_precision", 0},
        {"path_set_precision", 6, "path_get_precision", 6},  {"path_set_kind", 5, "path_get_kind", 0},
        {"path_set_kind", 1, "path_get_kind", 1},            {"path_set_kind", -1, "path_get_kind", 0},
        {"path_set_closed", 0.4, "path_get_closed", 0},      {"path_set_closed", 0.6, "path_get_closed", 1},
    };
    for (const Case& c : cases) {
        Real(c.set, {p, c.value});
        EXPECT_EQ(Real(c.get, {p}), c.stored) << c.set << " " << c.value;
    }
    // A missing path: nothing happens, nothing is reported.
    Real("path_set_kind", {9, 1});
    Real("path_add_point", {9, 1, 2, 3});
    EXPECT_TRUE(Reports().empty());
}

// Trace: after the two adds the points are (0,0) and (10,0). Inserting at 1 gives (0,0), (5,5),
// (10,0). Inserting at 3, equal to the count, appends (20,0). Index 9 for insert and index 4 for
// change are ignored. Changing 0 sets (-1,-2,90), and deleting index 2 removes (10,0,50).
TEST_F(PathBuiltinTest, PointEdits) {
    const double p = Real("path_add");
    Real("path_add_point", {p, 0, 0, 100});
    Real("path_add_point", {p, 10, 0, 50});
    Real("path_insert_point", {p, 1, 5, 5, 70});
    Real("path_insert_point", {p, 3, 20, 0, 100});  // at the end
    Real("path_insert_point", {p, 9, 1, 1, 1});     // out of range: nothing
    Real("path_change_point", {p, 0, -1, -2, 90});
    Real("path_change_point", {p, 4, 1, 1, 1});     // out of range: nothing
    Real("path_delete_point", {p, 2});
    EXPECT_EQ(Points(static_cast<int32_t>(p)),
              (std::vector<std::vector<float>>{{-1, -2, 90}, {5, 5, 70}, {20, 0, 100}}));
    EXPECT_EQ(Real("path_get_number", {p}), 3);
    EXPECT_EQ(Real("path_get_point_y", {p, 1}), 5);
    EXPECT_EQ(Real("path_get_point_speed", {p, 2}), 100);
    // On a present path an out-of-range point index gives 0, not the -1 of a missing path.
    EXPECT_EQ(Real("path_get_point_x", {p, 3}), 0) << "out of range";
    Real("path_clear_points", {p});
    EXPECT_EQ(Real("path_get_number", {p}), 0);
}

// Each case starts from (0,0,100) and (100,20,50), whose centre is (50,10). Mirror reflects x
// about 50 and flip reflects y about 10. Rescale by 2 and 0.5 gives x = 50 + (0 - 50) * 2 = -50
// and y = 10 + (0 - 10) * 0.5 = 5. Speeds stay with their points, and only reverse changes their
// order.
TEST_F(PathBuiltinTest, TransformsWorkAboutTheCentreOfThePoints) {
    using Pts = std::vector<std::vector<float>>;
    struct Case {
        const char* name;
        std::vector<double> args;
        Pts expected;
    } cases[] = {
        {"path_reverse", {}, {{100, 20, 50}, {0, 0, 100}}},
        {"path_mirror", {}, {{100, 0, 100}, {0, 20, 50}}},
        {"path_flip", {}, {{0, 20, 100}, {100, 0, 50}}},
        {"path_shift", {5, -5}, {{5, -5, 100}, {105, 15, 50}}},
        {"path_rescale", {2, 0.5}, {{-50, 5, 100}, {150, 15, 50}}},
    };
    for (const Case& c : cases) {
        const double p = Real("path_add");
        Real("path_add_point", {p, 0, 0, 100});
        Real("path_add_point", {p, 100, 20, 50});
        std::vector<double> args{p};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Real(c.name, args);
        EXPECT_EQ(Points(static_cast<int32_t>(p)), c.expected) << c.name;
    }
    // A quarter turn of a horizontal segment about its middle.
    const double p = Real("path_add");
    Real("path_add_point", {p, 0, 0, 100});
    Real("path_add_point", {p, 100, 0, 100});
    Real("path_rotate", {p, 90});
    const Pts turned = Points(static_cast<int32_t>(p));
    EXPECT_NEAR(turned[0][0], 50, 1e-4);
    EXPECT_NEAR(turned[0][1], 50, 1e-4);
    EXPECT_NEAR(turned[1][0], 50, 1e-4);
    EXPECT_NEAR(turned[1][1], -50, 1e-4);
}

// a is 0 and b is 1, so the duplicate takes index 2. It carries a's kind of 1 and is named after
// its own index.
TEST_F(PathBuiltinTest, CopiesAssignmentsAppendsAndDeletions) {
    const double a = Real("path_add");
    Real("path_add_point", {a, 1, 2, 100});
    Real("path_set_kind", {a, 1});
    const double b = Real("path_add");

    // Duplicates are appended and named after their index.
    const double copy = Real("path_duplicate", {a});
    EXPECT_EQ(copy, 2);
    EXPECT_EQ(Text("path_get_name", copy), "__newpath2");
    EXPECT_EQ(Real("path_get_kind", {copy}), 1);
    // A missing source makes path_duplicate return 0, an index that does exist, and report once.
    EXPECT_EQ(Real("path_duplicate", {42}), 0) << "0, not -1";
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Trying to duplicate non-existing path."}));

    // Assignment.
    Real("path_assign", {b, a});
    EXPECT_EQ(Points(static_cast<int32_t>(b)), Points(static_cast<int32_t>(a)));
    EXPECT_TRUE(Reports().empty());
    // Assigning a path to itself gives two reports, the specific one and then the general one. A
    // missing source gives only the general one.
    Real("path_assign", {a, a});
    EXPECT_EQ(Reports(),
              (std::vector<std::string>{"ERROR: Can not assign a path to itself!", "Error assigning a path."}));
    Real("path_assign", {a, 42});
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Error assigning a path."}));

    // Appending: a missing destination reports twice, a missing source nothing.
    Real("path_append", {a, b});
    EXPECT_EQ(Real("path_get_number", {a}), 2);
    Real("path_append", {a, a});
    EXPECT_EQ(Real("path_get_number", {a}), 4) << "a path appended to itself";
    Real("path_append", {42, a});
    EXPECT_EQ(Reports(),
              (std::vector<std::string>{"Appending to non-existing path.", "Appending a non-existing path."}));
    Real("path_append", {a, 42});
    EXPECT_EQ(Real("path_get_number", {a}), 4);
    EXPECT_TRUE(Reports().empty());

    // Deletion leaves the slot empty; a deleted target of an assignment gets a new path.
    EXPECT_EQ(Real("path_delete", {b}), 1);
    EXPECT_EQ(Real("path_exists", {b}), 0);
    EXPECT_EQ(Real("path_delete", {b}), 0);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Trying to delete non-existing path."}));
    EXPECT_EQ(Real("path_add"), 3) << "indices are not reused";
    // Assigning to the deleted slot creates a path there again, with a's four points but not the
    // old name.
    Real("path_assign", {b, a});
    EXPECT_EQ(Real("path_exists", {b}), 1);
    EXPECT_EQ(Real("path_get_number", {b}), 4);
    EXPECT_EQ(PathResource_FindByName("__newpath2"), 2);
    EXPECT_EQ(PathResource_FindByName("__newpath1"), -1) << "the name went with the deleted path";
    // Indices 0 to 3 are all present again after b is recreated.
    EXPECT_EQ(PathResource_CountUsed(), 4);
}

}  // namespace

namespace {

// draw_path sees the path table through the view the path area installs:
// present paths are drawn (their computed length decides how much), missing
// and deleted ones are refused.
TEST_F(PathBuiltinTest, DrawPathSeesThePathTable) {
    // Draw_Path sees the table only through the installed view. The test takes the view down at
    // its end so no later test reads through it.
    Path_InstallDrawView();
    const int32_t p = static_cast<int32_t>(Real("path_add"));
    // An empty path counts as present and is drawn.
    EXPECT_TRUE(Draw_Path(p, 0.0f, 0.0f, true));
    EXPECT_FALSE(Draw_Path(p + 1, 0.0f, 0.0f, true));
    EXPECT_FALSE(Draw_Path(-1, 0.0f, 0.0f, true));
    Real("path_delete", {static_cast<double>(p)});
    EXPECT_FALSE(Draw_Path(p, 0.0f, 0.0f, true));
    Draw_SetPathView(nullptr);
}

}  // namespace

}  // namespace sim_path_resource_builtins_test
