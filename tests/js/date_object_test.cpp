/*
 * Checks the Date built-in: Date.UTC and Date.parse turning parts and text into time values, the
 * constructor storing them as an own [[PrimitiveValue]], and toISOString writing them back as
 * text. The fixture switches the process time zone for each test and restores it afterwards, so
 * any local-time offset leaking into a result would show. Helpers route every call through the
 * Date constructor or prototype and check that numeric results are Real. The last test feeds the
 * ISO text of sampled time values back through parse to show the two agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/js/builtin_objects/js_date.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/script/object.h"
#include "tests/js/js_test_support.h"

namespace js_date_object_test {

using namespace valuetest;
using jstest::RuntimeTest;

namespace {

// Expected NaN results are compared with Same, since NaN never equals itself.
constexpr double kNaN = NAN;
// Milliseconds in one day.
constexpr double kDay = 86400000.0;

// Two NaNs count as equal; all other values are compared exactly.
bool Same(double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; }

// Native function installed as an object's valueOf, so converting that object to a number raises a
// TypeError.
void ThrowingValueOf(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { JS_ThrowTypeError("from valueOf"); }

// Every Date test runs in a time zone far from UTC: the runtime applies no
// zone, so every expected value below is a UTC value.
class DateObject : public RuntimeTest {
protected:
    void SetUp() override {
        // The previous TZ, if any, is saved so TearDown can put it back, or unset TZ if there was
        // none.
        const char* zone = std::getenv("TZ");
        hadZone_ = zone != nullptr;
        if (hadZone_) savedZone_ = zone;
        setenv("TZ", "Asia/Kolkata", 1);
        // tzset makes the C library reread TZ, and it runs before the runtime starts so the
        // runtime sees the new zone.
        tzset();
        RuntimeTest::SetUp();
    }
    void TearDown() override {
        // The runtime is torn down before the zone is restored, reversing SetUp's order.
        RuntimeTest::TearDown();
        if (hadZone_)
            setenv("TZ", savedZone_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    DVObjectBase* DateConstructor() const { return Global("Date"); }
    // Returns Date.UTC(args) as a number; a non-Real result is recorded as a failure.
    double UTC(std::vector<ScriptValue> args) {
        Held r(CallMethod(DateConstructor(), "UTC", std::move(args)));
        EXPECT_TRUE(r->is(ValueKind::Real));
        return r->real;
    }
    double ParseDate(const char* text) {
        Held argument(Str(text));
        Held r(CallMethod(DateConstructor(), "parse", {argument.value}));
        EXPECT_TRUE(r->is(ValueKind::Real));
        return r->real;
    }
    // new Date(args): the object and its time value.
    double TimeOfNew(std::vector<ScriptValue> args, DVObjectBase** made = nullptr) {
        // A non-object result is reported and returns NaN, so the case fails instead of reading
        // through a missing object.
        ScriptValue date = Construct(DateConstructor(), std::move(args));
        if (!date.is(ValueKind::Object)) {
            ADD_FAILURE() << "no object";
            return kNaN;
        }
        if (made) *made = date.obj;
        // The time value is read as the object's own [[PrimitiveValue]] property, not through
        // valueOf.
        const ScriptValue own = Own(date.obj, "[[PrimitiveValue]]");
        EXPECT_TRUE(own.is(ValueKind::Real));
        return own.real;
    }
    std::string ISO(double timeValue) {
        ScriptValue date;
        // JS_Date_Create builds the Date directly, so values the constructor would not store, such
        // as NaN or out-of-range numbers, can be tested; a thrown error's text is returned in
        // place of the ISO string.
        JS_Date_Create(&date, timeValue);
        Held text(CallMethod(date.obj, "toISOString"));
        return Threw() ? TakeThrown() : Text(text.value);
    }

    bool hadZone_ = false;
    std::string savedZone_;
};

TEST_F(DateObject, UTCComposesTimeValues) {
    // Months count from 0, so month 13 of 2000 lands in 2001 and month -1 in 1999; fractional
    // parts are truncated, and any NaN, infinite or out-of-range part makes the whole value NaN.
    const struct {
        const char* what;
        std::vector<ScriptValue> args;
        double time;
    } cases[] = {
        {"leap day", {Real(2000), Real(1), Real(29)}, 951782400000},
        {"first of November", {Real(2001), Real(10), Real(1)}, 1004572800000},
        {"two-digit year counts from 1900", {Real(99), Real(0), Real(1)}, 915148800000},
        {"year 100 is itself", {Real(100), Real(0), Real(1)}, -59011459200000},
        {"month 13 runs into the next year", {Real(2000), Real(13), Real(1)}, 980985600000},
        {"month -1 is December before", {Real(2000), Real(-1), Real(1)}, 944006400000},
        {"date defaults to 1", {Real(2020), Real(1)}, 1580515200000},
        {"all seven parts", {Real(2020), Real(1), Real(3), Real(4), Real(5), Real(6), Real(7)}, 1580702706007},
        {"parts are rounded down", {Real(2020), Real(1.7), Real(3.9), Real(4.5), Real(5), Real(6), Real(7.9)},
         1580702706007},
        {"day 0 is the last of the month before", {Real(2020), Real(2), Real(0)}, 1582934400000},
        {"last millisecond of 1969", {Real(1969), Real(11), Real(31), Real(23), Real(59), Real(59), Real(999)}, -1},
        {"no arguments: year 0 counts 1900", {}, -2208988800000},
        {"int32 parts", {I32(2000), I32(1), I32(29)}, 951782400000},
        {"beyond the time range", {Real(300000), Real(0), Real(1)}, kNaN},
        {"NaN part", {Real(2000), Real(kNaN)}, kNaN},
        {"infinite part", {Real(2000), Real(0), Real(1), Real(INFINITY)}, kNaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // On failure the actual UTC value is printed beside the expectation.
        EXPECT_TRUE(Same(UTC(c.args), c.time)) << UTC(c.args);
        // No case may throw, the NaN ones included.
        EXPECT_EQ(TakeThrown(), "");
    }
}

TEST_F(DateObject, ParseReadsTheFieldsThatAreWellFormed) {
    const double feb3 = 1580688000000;               // 2020-02-03
    // 04:05:06.007 is 4×3600000 + 5×60000 + 6×1000 + 7 = 14706007 ms.
    const double feb3Time = feb3 + 14706007;         // 04:05:06.007
    // Offsets are taken off the reading: "+01:00" subtracts 3600000 and "-02:30" adds 9000000,
    // while "+05:3" has an incomplete minutes field and counts as "+05". Without milliseconds the
    // offset is ignored too, giving feb3Time - 7. Parsing stops at the first malformed field, so
    // "2020-2-03" keeps only the year and a lowercase "t" keeps only the date; text without a
    // leading four-digit year gives 0, not NaN.
    const struct {
        const char* text;
        double time;
    } cases[] = {
        {"2020-02-03", feb3},
        {"2020-02-03T04:05:06.007", feb3Time},
        {"2020-02-03T04:05:06.007Z", feb3Time},
        {"2020-02-03T04:05:06.007+01:00", feb3Time - 3600000},
        {"2020-02-03T04:05:06.007-02:30", feb3Time + 9000000},
        {"2020-02-03T04:05:06.007+05", feb3Time - 5 * 3600000.0},
        {"2020-02-03T04:05:06.007+05:3", feb3Time - 5 * 3600000.0},
        // The offset is read only after the milliseconds.
        {"2020-02-03T04:05:06+01:00", feb3Time - 7},
        {"2020-02-03T04:05", feb3 + 14700000},
        {"2020-02-03t04:05", feb3},
        {"2020", 1577836800000},
        {"2020-2-03", 1577836800000},
        // No field is range-checked.
        {"2020-13-45", 1609459200000 + 44 * kDay},
        {"1969-12-31T23:59:59.999", -1},
        {"0000-01-01", -62167219200000},
        {"hello", 0},
        {"", 0},
        {"202", 0},
        {" 2020-02-03", 0},
        {"\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x90", 0},  // full-width digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDate(c.text), c.time);
    }
    // A date-only string and Date.UTC with the same parts agree, month 1 being February in UTC's
    // zero-based count.
    EXPECT_EQ(ParseDate("2020-02-03"), UTC({Real(2020), Real(1), Real(3)}));
}

TEST_F(DateObject, ConstructorMakesDateObjects) {
    DVObjectBase* made = nullptr;
    // A single number is stored as the time value itself; 5e15 also serves to check the class,
    // prototype, extensibility and flags of a made Date.
    EXPECT_EQ(TimeOfNew({Real(5e15)}, &made), 5e15);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->className, "Date");
    EXPECT_EQ(made->prototype, JS_Intrinsic(JSIntrinsic::DatePrototype));
    EXPECT_TRUE(made->IsExtensible());
    EXPECT_EQ(Own(made, "[[PrimitiveValue]]").flags, 0u);

    // A single argument is stored unclipped even at 1e300, while two or more are composed as in
    // Date.UTC, so a year beyond the range gives NaN.
    const struct {
        const char* what;
        std::vector<ScriptValue> args;
        double time;
    } cases[] = {
        {"one number is not clipped", {Real(1e300)}, 1e300},
        {"one fractional number is kept", {Real(1.5)}, 1.5},
        {"one NaN", {Real(kNaN)}, kNaN},
        {"year and month", {Real(2020), Real(1)}, 1580515200000},
        {"seven parts", {Real(2020), Real(1), Real(3), Real(4), Real(5), Real(6), Real(7)}, 1580702706007},
        {"two-digit year", {Real(99), Real(0)}, 915148800000},
        {"parts beyond the range are clipped", {Real(300000), Real(0)}, kNaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Same(TimeOfNew(c.args), c.time));
    }
    Held text(Str("2020-02-03T04:05:06.007+01:00"));
    // A single string argument is parsed, so the +01:00 offset takes 3600000 off the composed
    // value.
    EXPECT_EQ(TimeOfNew({text.value}), 1580702706007 - 3600000);

    // No argument: the clock in whole seconds.
    const double before = static_cast<double>(std::time(nullptr)) * 1000;
    // The Date is made between two clock readings and must fall between them with no millisecond
    // part.
    const double now = TimeOfNew({});
    const double after = static_cast<double>(std::time(nullptr)) * 1000;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    EXPECT_EQ(std::fmod(now, 1000), 0);
    Held clock(CallMethod(DateConstructor(), "now"));
    EXPECT_EQ(std::fmod(clock->real, 1000), 0);
    EXPECT_GE(clock->real, before);

    // A part whose conversion throws leaves the time value 0.
    DVObjectBase* hostile = NewObject();
    JS_AddNativeFunction(hostile, "valueOf", ThrowingValueOf, 0, 0);
    // The conversion throws partway through the parts, yet a Date is still made, holding 0.
    EXPECT_EQ(TimeOfNew({Real(2020), ObjectValue(hostile)}), 0);
    EXPECT_EQ(TakeThrown(), "TypeError: from valueOf");

    // Called as a function the Date is made and turned into text, which
    // needs the prototype's toString (not built).
    Held called(Invoke(global_, DateConstructor(), {Real(0)}));
    EXPECT_EQ(TakeThrown(), "ReferenceError: unimplemented function");
}

TEST_F(DateObject, ToISOStringWritesUTCComponents) {
    // Years outside 0 to 9999 get as many digits as needed and a leading minus when negative; the
    // fraction in 1.5 ms is dropped, giving .001. Only magnitudes up to 8.64e15 are written.
    const struct {
        double time;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {951782400000, "2000-02-29T00:00:00.000Z"},
        {1004572800000 + 3723004, "2001-11-01T01:02:03.004Z"},
        {4107542400000, "2100-03-01T00:00:00.000Z"},
        {13574649599999, "2400-02-29T23:59:59.999Z"},
        {-59011459200000, "0100-01-01T00:00:00.000Z"},
        {-62135596800001, "0000-12-31T23:59:59.999Z"},
        {1.5, "1970-01-01T00:00:00.001Z"},
        {5e15, "160413-09-10T08:53:20.000Z"},
        {8.64e15, "275760-09-13T00:00:00.000Z"},
        {-8.64e15, "-271821-04-20T00:00:00.000Z"},
        // No year to write: RangeError, as for an object that is no Date.
        {kNaN, "RangeError: NoMessage"},
        {INFINITY, "RangeError: NoMessage"},
        {8.64e15 + 1, "RangeError: NoMessage"},
        {1e300, "RangeError: NoMessage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ISO(c.time), c.text);
    }
    DVObjectBase* toISOString = GetObject(JS_Intrinsic(JSIntrinsic::DatePrototype), "toISOString");
    ASSERT_NE(toISOString, nullptr);
    // Applied to a plain object, or to no receiver at all, toISOString throws the same RangeError
    // as a Date with no valid time.
    Held plain(Invoke(NewObject(), toISOString));
    EXPECT_EQ(TakeThrown(), "RangeError: NoMessage");
    Held none(Invoke(nullptr, toISOString));
    EXPECT_EQ(TakeThrown(), "RangeError: NoMessage");
}

// The ISO text of any time value from year 0 to 9999 parses back to it.
TEST_F(DateObject, ISOTextParsesBack) {
    // Each step adds about 37 years plus 3723456 ms, that is 1 h 2 min 3.456 s, so hours, minutes,
    // seconds and milliseconds vary along the walk; the start is the value parse gives for
    // "0000-01-01".
    for (double t = -62167219200000; t < 253402300800000; t += 86400000.0 * 365.2425 * 37 + 3723456.0) {
        const std::string text = ISO(t);
        // ASSERT stops at the first mismatch and prints the text that failed to round-trip.
        ASSERT_EQ(ParseDate(text.c_str()), t) << text;
    }
}

}  // namespace

}  // namespace js_date_object_test
