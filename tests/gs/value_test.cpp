// gs::Val and gs::Real: ownership as the engine counts it, the owner rule of
// arrays, script comparisons and the engine's operators and messages.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/ref_array.h"
#include "game/gs/value.h"
#include "tests/script/value_test_support.h"

namespace gs_value_test {

using gs::Real;
using gs::Val;
using valuetest::ErrorCapture;

namespace {

int32_t Refs(const Val& v) {
    if (v.raw()->is(ValueKind::String)) return std::atomic_ref<int32_t>(v.raw()->str->refCount).load();
    return std::atomic_ref<int32_t>(v.raw()->arr->refCount).load();
}

RefArray* Block(const Val& v) { return v.raw()->arr; }

std::string Text(const Val& v) { return valuetest::TextOf(v.raw()); }

}  // namespace

// Copies share and count; a move is a copy and a release, so the source is
// left undefined and the count ends where it started.
TEST(GsVal, CopyMoveAndReleaseFollowTheEngineCount) {
    Val text = "shared";
    {
        Val copy = text;
        EXPECT_EQ(copy.raw()->str, text.raw()->str);
        EXPECT_EQ(Refs(text), 2);
        Val moved = std::move(copy);
        EXPECT_TRUE(copy.raw()->is(ValueKind::Undefined));
        EXPECT_EQ(Refs(text), 2);
        Val assigned;
        assigned = moved;
        EXPECT_EQ(Refs(text), 3);
        assigned = Val(7);  // the old content is released
        EXPECT_EQ(Refs(text), 2);
    }
    EXPECT_EQ(Refs(text), 1);
    Val self = text;
    self = self;
    EXPECT_EQ(Refs(text), 2);
    self = std::move(self);
    EXPECT_STREQ(self.text(), "shared");
}

// An array's owner is the value that made it: writes through the owner change
// the shared block in place, any other holder first takes its own copy.
TEST(GsVal, ArrayWritesFollowTheOwnerRule) {
    Val a;
    a.at(0) = 1;
    a.at(1) = 2;
    ASSERT_TRUE(a.raw()->is(ValueKind::Array));
    EXPECT_EQ(Block(a)->owner, a.raw());

    Val b = a;  // shares
    ASSERT_EQ(Block(b), Block(a));
    b.at(0) = 10;  // b is no owner: its own copy first
    EXPECT_NE(Block(b), Block(a));
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(b[0], 10);

    Val c = a;
    a.at(1) = 20;  // the owner writes in place
    EXPECT_EQ(Block(c), Block(a));
    EXPECT_EQ(c[1], 20);

    // Moving the owner away leaves no owner at the moved-from address: the
    // moved-to value and c are equal holders, and the next writer copies.
    Val m = std::move(a);
    EXPECT_EQ(Block(m), Block(c));
    EXPECT_NE(Block(m)->owner, a.raw());
    m.at(0) = 99;
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(m[0], 99);

    // Values that move in a growing vector keep their arrays apart.
    std::vector<Val> rows;
    for (int i = 0; i < 9; ++i) {
        Val row;
        row.at(0) = i;
        rows.push_back(row);
    }
    rows[3].at(0) = 33;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(rows[static_cast<size_t>(i)][0], i == 3 ? 33 : i) << i;

    // Two dimensions pack [row][column].
    Val grid;
    grid.at(2, 3) = 5;
    EXPECT_EQ(grid(2, 3), 5);
    EXPECT_EQ(Block(grid)->rowCount, 3);
}

TEST(GsVal, IndexingReportsTheEnginesMessages) {
    ErrorCapture errors;
    Val number = 3;
    EXPECT_TRUE(number[0].raw()->is(ValueKind::Undefined));
    Val list;
    list.at(0) = 1;
    EXPECT_TRUE(list[4].raw()->is(ValueKind::Undefined));
    EXPECT_TRUE(list(2, 0).raw()->is(ValueKind::Undefined));
    EXPECT_EQ(errors.messages(), (std::vector<std::string>{"trying to index variable that is not an array",
                                                           "second index out of bounds request 0,4 maximum size is 1",
                                                           "first index out of bounds request 2 maximum size is 1"}));
}

// Each operator is the engine's; a type error is the engine's message.
TEST(GsVal, OperatorsAreTheEnginesOperators) {
    struct Case {
        const char* what;
        Val got;
        Val expected;
    };
    ErrorCapture errors;
    const Case cases[] = {
        {"1 + 2", Val(1) + Val(2), 3},
        {"text + text", Val("a") + "b", "ab"},
        {"7 / 2", Val(7) / 2, 3.5},
        {"7 % 4", Val(7) % 4, 3},
        {"-7.5 % 2", Val(-7.5) % 2, -1.5},
        {"2 * 3", Val(2) * 3, 6},
        {"3 * text", Val(3) * "ab", "ababab"},
        {"5 - 8", Val(5) - 8, -3},
        {"div 7 2", gs::div(7, 2), 3},
        {"div -7 2", gs::div(-7, 2), -3},
        {"6 & 3", Val(6) & 3, 2},
        {"6 | 3", Val(6) | 3, 7},
        {"6 ^ 3", Val(6) ^ 3, 5},
        {"1 << 4", Val(1) << 4, 16},
        {"-(2)", -Val(2), -2},
        {"b(true)", gs::b(true), 1},
        {"b(false)", gs::b(false), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.raw()->kind(), c.expected.raw()->kind()) << c.what;
        EXPECT_EQ(Text(c.got), Text(c.expected)) << c.what;
    }
    EXPECT_EQ(errors.messages(), std::vector<std::string>{});

    Val x = 1;
    x += 2;
    x *= 4;
    x -= 1;
    x /= 2;
    ++x;
    EXPECT_EQ(x, 6.5);

    Val text = "a";
    text += 1;
    EXPECT_EQ(errors.messages(), std::vector<std::string>{"unable to add a number to string"});
    errors.clear();
    Val list;
    list.at(0) = 1;
    Val sum = list + 1;
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_EQ(errors.messages()[0].rfind("invalid type for +=", 0), 0u) << errors.messages()[0];
}

// Comparisons take the math epsilon: equal within it, ordered beyond it.
TEST(GsReal, ComparesWithTheEpsilon) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double a, b;
        bool eq, lt, gt;
    };
    const Case cases[] = {
        {1.0, 1.0, true, false, false},
        {1.0, 1.000009, true, false, false},
        {1.000009, 1.0, true, false, false},
        {1.0, 1.00002, false, true, false},
        {1.00002, 1.0, false, false, true},
        {-0.00001, 0.0, true, false, false},
        {0.1 + 0.2, 0.3, true, false, false},
        {inf, inf, true, false, false},
        {-inf, inf, false, true, false},
        {nan, 1.0, false, false, true},  // a NaN difference counts as greater
        {1.0, nan, false, false, true},
    };
    for (const Case& c : cases) {
        const Real a(c.a), b(c.b);
        EXPECT_EQ(a == b, c.eq) << c.a << " == " << c.b;
        EXPECT_EQ(a != b, !c.eq) << c.a << " != " << c.b;
        EXPECT_EQ(a < b, c.lt) << c.a << " < " << c.b;
        EXPECT_EQ(a > b, c.gt) << c.a << " > " << c.b;
        EXPECT_EQ(a <= b, c.lt || c.eq) << c.a << " <= " << c.b;
        EXPECT_EQ(a >= b, c.gt || c.eq) << c.a << " >= " << c.b;
        // The same pair as values compares the same way.
        EXPECT_EQ(Val(a) == Val(b), c.eq) << c.a << " == " << c.b << " as values";
        EXPECT_EQ(Val(a) < Val(b), c.lt) << c.a << " < " << c.b << " as values";
    }
    EXPECT_TRUE(Real(2) == 2);
    EXPECT_TRUE(3 > Real(2.5));
    EXPECT_EQ((Real(1) + 2) * 3 / 2, Real(4.5));
}

// Truth is above 0.5 for reals, above 0 for integers; undefined is false
// without a message; other kinds are the engine's conversion.
TEST(GsVal, TruthFollowsScriptRules) {
    ErrorCapture errors;
    struct Case {
        const char* what;
        Val v;
        bool truth;
    };
    Val i32;
    i32.raw()->setInt32(1);
    const Case cases[] = {
        {"0.5", 0.5, false}, {"0.51", 0.51, true}, {"-1", -1, false},      {"1", 1, true},
        {"int32 1", i32, true}, {"undefined", Val(), false}, {"\"true\"", "true", true}, {"\"0\"", "0", false},
    };
    for (const Case& c : cases) EXPECT_EQ(static_cast<bool>(c.v), c.truth) << c.what;
    EXPECT_FALSE(static_cast<bool>(Real(0.5)));
    EXPECT_TRUE(static_cast<bool>(Real(0.500001)));
    EXPECT_EQ(errors.messages(), std::vector<std::string>{});
    Val list;
    list.at(0) = 1;
    EXPECT_FALSE(static_cast<bool>(list));
    EXPECT_EQ(errors.messages().size(), 1u);
}

}  // namespace gs_value_test
