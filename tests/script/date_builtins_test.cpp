/*
 * Tests the script date builtins by finding each one by name in the builtin registry, calling it
 * with real arguments through Function_CallByIndex, and checking the result against dates built
 * independently with timegm. A date is a real count of days, where 25569 is 1970-01-01 00:00 UTC
 * and created dates carry an extra half second. The fixture registers the builtins, routes
 * reported errors into g_errors and selects UTC before each test, then undoes the last two
 * afterwards. Tests that need a particular time zone or locale run in a forked child whose exit
 * status carries one bit per failed check.
 */
#include "engine/builtins/date_builtins.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "tests/engine_fixture.h"

namespace script_date_builtins_test {

namespace {

// Half a second as a fraction of a day; a created date carries this offset, so 1970-01-01 00:00:00
// becomes 25569 + kHalfSecond.
constexpr double kHalfSecond = 0.5 / 86400.0;

// Errors reported through the capture hook, cleared in SetUp so each test sees only its own; a
// forked child works on its own copy.
std::vector<std::string> g_errors;
void Capture(const char* message) { g_errors.emplace_back(message); }

// A failed lookup is recorded as a test failure but does not stop the call, which then goes ahead
// with id still -1.
ScriptValue Call(const char* name, std::initializer_list<double> reals) {
    int32_t id = -1;
    EXPECT_TRUE(Function_Find(name, &id)) << name;
    std::vector<ScriptValue> values;
    for (double r : reals) values.push_back(ScriptValue::Real(r));
    // Pointers are taken only after every value is pushed, because a later push_back could
    // reallocate values and leave earlier pointers dangling.
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    ScriptValue result = ScriptValue::Undefined();
    // Both leading arguments are null and the argument count is the number of reals given.
    Function_CallByIndex(nullptr, nullptr, &result, static_cast<int32_t>(values.size()), id, ptrs.data());
    return result;
}

double Real(const char* name, std::initializer_list<double> reals) {
    ScriptValue r = Call(name, reals);
    // The real field is returned even when the kind check fails, so a wrong kind shows as an extra
    // failure rather than a stop.
    EXPECT_TRUE(r.is(ValueKind::Real)) << name;
    return r.real;
}

std::string Text(const char* name, double date) {
    ScriptValue r = Call(name, {date});
    EXPECT_TRUE(r.is(ValueKind::String)) << name;
    // The text is copied out before ScriptValue_Clear releases the value; a null text becomes an
    // empty string.
    const char* t = ScriptValue_Text(&r);
    std::string s = t ? t : "";
    ScriptValue_Clear(&r);
    return s;
}

// The date of a UTC calendar time, made independently of the builtins.
double Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    // timegm reads the fields as UTC and carries out-of-range ones, so the result never depends on
    // the process time zone.
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Seconds since 1970 become days with the builtins' half-second offset: timegm gives 0 for
    // 1970-01-01, so (0 + 0.5) / 86400 + 25569 is 25569 + kHalfSecond.
    return (static_cast<double>(timegm(&t)) + 0.5) / 86400.0 + 25569.0;
}

class DateBuiltinsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Registration comes first so every test can look the builtins up; UTC is selected so
        // results do not depend on the machine's zone.
        Date_RegisterBuiltins();
        g_errors.clear();
        Error_SetCaptureHook(Capture);
        Date_SetUseLocalTime(false);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: local time again, then no capture hook, then the base fixture.
        Date_SetUseLocalTime(true);
        Error_SetCaptureHook(nullptr);
        EngineTest::TearDown();
    }

    // Runs body in a child process with the given environment; the child's
    // exit status is body's result (0 for success).
    static int InChild(const std::vector<std::pair<const char*, const char*>>& env, const std::function<int()>& body) {
        // Buffered output is flushed before fork so it is not written a second time by the child.
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            for (const auto& [key, value] : env) setenv(key, value, 1);
            // tzset makes the C library reread TZ after setenv changed it in the child.
            tzset();
            // _exit ends the child without atexit handlers or a second flush of stdio buffers
            // inherited from the parent.
            _exit(body());
        }
        int status = -1;
        waitpid(pid, &status, 0);
        // Only the low eight bits of body's result survive, which holds the flags the tests use; a
        // child killed by a signal reports 100 plus the signal number, so it never reads as
        // success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    }
};

// Index i is the registration position, so both the order and the argument count of every builtin
// are fixed here.
TEST_F(DateBuiltinsTest, RegisteredInOrderWithTheirArgumentCounts) {
    const struct {
        const char* name;
        int32_t argc;
    } expected[] = {
        {"date_current_datetime", 0},   {"date_current_date", 0},       {"date_current_time", 0},
        {"date_create_datetime", 6},    {"date_create_date", 3},        {"date_create_time", 3},
        {"date_valid_datetime", 6},     {"date_valid_date", 3},         {"date_valid_time", 3},
        {"date_inc_year", 2},           {"date_inc_month", 2},          {"date_inc_week", 2},
        {"date_inc_day", 2},            {"date_inc_hour", 2},           {"date_inc_minute", 2},
        {"date_inc_second", 2},         {"date_get_year", 1},           {"date_get_month", 1},
        {"date_get_week", 1},           {"date_get_day", 1},            {"date_get_hour", 1},
        {"date_get_minute", 1},         {"date_get_second", 1},         {"date_get_weekday", 1},
        {"date_get_day_of_year", 1},    {"date_get_hour_of_year", 1},   {"date_get_minute_of_year", 1},
        {"date_get_second_of_year", 1}, {"date_year_span", 2},          {"date_month_span", 2},
        {"date_week_span", 2},          {"date_day_span", 2},           {"date_hour_span", 2},
        {"date_minute_span", 2},        {"date_second_span", 2},        {"date_compare_datetime", 2},
        {"date_compare_date", 2},       {"date_compare_time", 2},       {"date_date_of", 1},
        {"date_time_of", 1},            {"date_datetime_string", 1},    {"date_date_string", 1},
        {"date_time_string", 1},        {"date_days_in_month", 1},      {"date_days_in_year", 1},
        {"date_leap_year", 1},          {"date_is_today", 1},           {"date_set_timezone", 1},
        {"date_get_timezone", 0},
    };
    // ASSERT so the loop never asks for an entry the registry does not have.
    ASSERT_EQ(Function_Count(), 49);
    for (int32_t i = 0; i < 49; ++i) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        // -2 matches no expected count, so an argc left unset is caught.
        int32_t argc = -2;
        Function_GetEntry(i, &entry, &fn, &argc);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, expected[i].name) << i;
        EXPECT_EQ(argc, expected[i].argc) << expected[i].name;
    }
}

TEST_F(DateBuiltinsTest, CreateInUtc) {
    const double tolerance = 1e-9;
    EXPECT_NEAR(Real("date_create_datetime", {1970, 1, 1, 0, 0, 0}), 25569 + kHalfSecond, tolerance);
    // 2000-02-29 is day 36585; 13:45:30 plus the half second is 49530.5 seconds, or 0.5732696759
    // of a day.
    EXPECT_NEAR(Real("date_create_datetime", {2000, 2, 29, 13, 45, 30}), 36585.57326967592, tolerance);
    // Reals are truncated toward zero; fields out of range are carried.
    EXPECT_NEAR(Real("date_create_datetime", {2000.9, 2, 29, 13, 45, 30.7}), 36585.57326967592, tolerance);
    // January 32 carries into February 1.
    EXPECT_NEAR(Real("date_create_datetime", {2023, 1, 32, 0, 0, 0}), Utc(2023, 2, 1), tolerance);
    // Years below 1900 become 1900 in date_create_datetime only.
    EXPECT_NEAR(Real("date_create_datetime", {1800, 3, 1, 0, 0, 0}), Utc(1900, 3, 1), tolerance);
    EXPECT_NEAR(Real("date_create_date", {1800, 3, 1}), Utc(1800, 3, 1), tolerance);
    EXPECT_NEAR(Real("date_create_date", {2024, 12, 25}), Utc(2024, 12, 25), tolerance);
    // A time alone sits on 1899-12-31: 1 plus the fraction of the day.
    EXPECT_NEAR(Real("date_create_time", {6, 0, 0}), 1.25 + kHalfSecond, tolerance);
    // 23:59:59 is 86399 seconds, plus the half second.
    EXPECT_NEAR(Real("date_create_time", {23, 59, 59}), 1 + 86399.5 / 86400, tolerance);
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(DateBuiltinsTest, ConversionGivingMinusOneIsReported) {
    // 1969-12-31 23:59:59 UTC is second -1, which the inverse cannot tell from failure.
    const double date = Real("date_create_datetime", {1969, 12, 31, 23, 59, 59});
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
    // The value is still returned, built from second -1 like any other date.
    EXPECT_DOUBLE_EQ(date, (-1 + 0.5) / 86400 + 25569);
}

TEST_F(DateBuiltinsTest, FieldsOfADate) {
    // Weeks start on Sunday, with days before the year's first Sunday in week 0: 2000-01-02 is the
    // first Sunday, so day 60 is 58 days later, week 8.
    const double leapDay = Utc(2000, 2, 29, 13, 45, 30);  // a Tuesday
    const double newYear = Utc(2001, 1, 1);
    const double jan6 = Utc(2001, 1, 6, 23, 59, 59);
    const double jan7 = Utc(2001, 1, 7);
    const double dec31 = Utc(1900, 12, 31, 12);
    const struct {
        const char* name;
        double date;
        double expected;
    } cases[] = {
        {"date_get_year", leapDay, 2000},
        {"date_get_month", leapDay, 2},
        {"date_get_day", leapDay, 29},
        {"date_get_hour", leapDay, 13},
        {"date_get_minute", leapDay, 45},
        {"date_get_second", leapDay, 30},
        {"date_get_weekday", leapDay, 2},
        {"date_get_day_of_year", leapDay, 60},
        {"date_get_week", leapDay, 8},
        {"date_get_hour_of_year", leapDay, 60 * 24 + 13},
        {"date_get_minute_of_year", leapDay, (60 * 24 + 13) * 60 + 45},
        {"date_get_second_of_year", leapDay, ((60 * 24 + 13) * 60 + 45) * 60 + 30},
        {"date_days_in_month", leapDay, 29},
        {"date_days_in_year", leapDay, 366},
        {"date_leap_year", leapDay, 1},
        // January 1 is day 1, so its first second is already 86400.
        {"date_get_day_of_year", newYear, 1},
        {"date_get_second_of_year", newYear, 86400},
        {"date_get_hour_of_year", newYear, 24},
        {"date_get_minute_of_year", newYear, 1440},
        {"date_get_week", newYear, 0},
        {"date_get_week", jan6, 0},
        {"date_get_week", jan7, 1},
        {"date_get_weekday", jan7, 0},  // a Sunday
        {"date_get_day_of_year", dec31, 365},
        {"date_days_in_year", dec31, 365},  // 1900: divisible by 100, not by 400
        {"date_leap_year", dec31, 0},
        {"date_days_in_month", Utc(1900, 2, 10), 28},
        {"date_days_in_month", Utc(2023, 4, 30), 30},
        {"date_get_year", Utc(1850, 6, 1), 1850},
    };
    // Every field getter returns a real, compared exactly.
    for (const auto& c : cases) EXPECT_EQ(Real(c.name, {c.date}), c.expected) << c.name << " of " << c.date;
}

TEST_F(DateBuiltinsTest, ADateNearTheEpochConvertsLikeAnyOther) {
    // Every date within a few seconds of 1970-01-01 00:00 keeps its own seconds.
    EXPECT_EQ(Real("date_get_year", {25569.00001}), 1970);
    EXPECT_EQ(Real("date_get_second", {25569 + 5.5 / 86400}), 5);
    // 5.5 seconds before the epoch is second -5 after truncation, still in 1969 rather than
    // treated as a failed conversion.
    EXPECT_EQ(Real("date_get_year", {25569 - 5.5 / 86400}), 1969);
    EXPECT_EQ(Real("date_get_second", {25569 - 5.5 / 86400}), 55);  // truncated toward zero: second -5
}

TEST_F(DateBuiltinsTest, DatesThatCannotBeBrokenDown) {
    // Values too large to convert, and NaN, give fixed fallbacks and report no error.
    for (double bad : {1e300, -1e300, std::nan("")}) {
        // Each call in this loop passes two arguments; the 1 is the amount for date_inc_day.
        for (const char* name : {"date_get_year", "date_get_month", "date_get_week", "date_get_day", "date_get_hour",
                                 "date_get_minute", "date_get_second", "date_get_weekday", "date_inc_day"})
            EXPECT_EQ(Real(name, {bad, 1}), -1) << name << " " << bad;
        for (const char* name : {"date_get_day_of_year", "date_get_hour_of_year", "date_get_minute_of_year",
                                 "date_get_second_of_year", "date_days_in_month", "date_leap_year", "date_is_today"})
            EXPECT_EQ(Real(name, {bad}), 0) << name << " " << bad;
        EXPECT_EQ(Real("date_days_in_year", {bad}), 365);
        for (const char* name : {"date_datetime_string", "date_date_string", "date_time_string"})
            EXPECT_EQ(Text(name, bad), "invalid time") << name;
    }
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(DateBuiltinsTest, Validation) {
    const struct {
        const char* name;
        std::initializer_list<double> args;
        double expected;
    } cases[] = {
        {"date_valid_date", {2000, 2, 29}, 1},
        {"date_valid_date", {2023, 2, 29}, 0},
        {"date_valid_date", {1900, 2, 29}, 0},
        {"date_valid_date", {1969, 12, 31}, 0},
        {"date_valid_date", {1970, 1, 1}, 1},
        {"date_valid_date", {2023, 0, 10}, 0},
        {"date_valid_date", {2023, 13, 10}, 0},
        {"date_valid_date", {2023, 4, 31}, 0},
        {"date_valid_date", {2023, 4, 0}, 0},
        {"date_valid_date", {2023, 12, 31}, 1},
        {"date_valid_time", {0, 0, 0}, 1},
        {"date_valid_time", {23, 59, 59}, 1},
        {"date_valid_time", {24, 0, 0}, 0},
        {"date_valid_time", {12, 60, 0}, 0},
        {"date_valid_time", {12, 0, 60}, 0},
        {"date_valid_time", {-1, 0, 0}, 0},
        {"date_valid_time", {0, 0, -1}, 0},
        {"date_valid_datetime", {2000, 2, 29, 23, 59, 59}, 1},
        {"date_valid_datetime", {2000, 2, 30, 12, 0, 0}, 0},
        {"date_valid_datetime", {2000, 2, 29, 12, -1, 0}, 0},
    };
    // Calls directly so a missing builtin stops the test; the result's kind is not checked.
    for (const auto& c : cases) {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(c.name, &id));
        std::vector<ScriptValue> values;
        for (double r : c.args) values.push_back(ScriptValue::Real(r));
        std::vector<ScriptValue*> ptrs;
        for (ScriptValue& v : values) ptrs.push_back(&v);
        ScriptValue result = ScriptValue::Undefined();
        Function_CallByIndex(nullptr, nullptr, &result, static_cast<int32_t>(values.size()), id, ptrs.data());
        std::string shown;
        // Arguments are shown as integers in the failure message.
        for (double r : c.args) shown += std::to_string(static_cast<int>(r)) + " ";
        EXPECT_EQ(result.real, c.expected) << c.name << " " << shown;
    }
}

TEST_F(DateBuiltinsTest, IncrementsNormaliseInUtc) {
    const struct {
        const char* name;
        double date;
        double amount;
        double expected;
    } cases[] = {
        {"date_inc_month", Utc(2023, 1, 31), 1, Utc(2023, 3, 3)},  // February 31 carries into March
        {"date_inc_month", Utc(2024, 1, 31), 1, Utc(2024, 3, 2)},
        {"date_inc_month", Utc(2023, 11, 15), 3, Utc(2024, 2, 15)},
        {"date_inc_month", Utc(2023, 3, 15), -3, Utc(2022, 12, 15)},
        {"date_inc_year", Utc(2000, 2, 29, 8), 1, Utc(2001, 3, 1, 8)},
        {"date_inc_year", Utc(2000, 6, 1), -30, Utc(1970, 6, 1)},
        {"date_inc_week", Utc(2023, 12, 28), 1, Utc(2024, 1, 4)},
        {"date_inc_day", Utc(2024, 3, 1), -1, Utc(2024, 2, 29)},
        {"date_inc_hour", Utc(2023, 5, 5, 23), 25, Utc(2023, 5, 7, 0)},
        {"date_inc_minute", Utc(2023, 5, 5, 23, 30), 45, Utc(2023, 5, 6, 0, 15)},
        {"date_inc_second", Utc(2023, 5, 5), 86400, Utc(2023, 5, 6)},
        {"date_inc_day", Utc(2023, 5, 5), 2.9, Utc(2023, 5, 7)},  // the amount is truncated
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Real(c.name, {c.date, c.amount}), c.expected, 1e-9) << c.name << " by " << c.amount;
    // An amount that overflows the field cannot be broken down.
    EXPECT_EQ(Real("date_inc_week", {Utc(2023, 5, 5), 2000000000}), -1);
}

TEST_F(DateBuiltinsTest, SpansComparisonsAndParts) {
    const struct {
        const char* name;
        double a, b;
        double expected;
    } cases[] = {
        {"date_day_span", 10.5, 40.25, 29.75},
        {"date_day_span", 40.25, 10.5, 29.75},
        {"date_week_span", 0, 14, 2},
        {"date_hour_span", 1, 1.5, 12},
        {"date_minute_span", 2, 1, 1440},
        {"date_second_span", 1, 1.5, 43200},
        {"date_year_span", 0, 365.25, 365.25 * 0.0027378507871321013},
        {"date_month_span", 365.25, 0, 365.25 * 0.03285420944558522},
        {"date_compare_datetime", 2.5, 2.5, 0},
        {"date_compare_datetime", 2.6, 2.5, 1},
        {"date_compare_datetime", 2.4, 2.5, -1},
        {"date_compare_date", 2.9, 2.1, 0},
        {"date_compare_date", 3.1, 2.9, 1},
        {"date_compare_date", -0.5, 0.5, 0},  // both truncate to day 0
        {"date_compare_time", 7.25, 2.25, 0},
        {"date_compare_time", 1.75, 9.5, 1},
        {"date_compare_time", 1.25, 9.5, -1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Real(c.name, {c.a, c.b}), c.expected) << c.name << " " << c.a << "," << c.b;
    EXPECT_EQ(Real("date_date_of", {36585.75}), 36585);
    // Whole days truncate toward zero, so -1.5 gives -1 and its time part is -0.5, keeping the
    // sign.
    EXPECT_EQ(Real("date_date_of", {-1.5}), -1);
    EXPECT_DOUBLE_EQ(Real("date_time_of", {36585.75}), 0.75);
    EXPECT_DOUBLE_EQ(Real("date_time_of", {-1.5}), -0.5);
}

TEST_F(DateBuiltinsTest, TimezoneSwitch) {
    // 1 means UTC and 0 local time; setting always returned 0 here.
    EXPECT_EQ(Real("date_get_timezone", {}), 1);  // the fixture chose UTC
    EXPECT_EQ(Real("date_set_timezone", {0}), 0);
    EXPECT_EQ(Real("date_get_timezone", {}), 0);
    EXPECT_TRUE(Date_UsesLocalTime());
    EXPECT_EQ(Real("date_set_timezone", {7}), 0);  // anything but 0 means UTC
    EXPECT_EQ(Real("date_get_timezone", {}), 1);
    EXPECT_FALSE(Date_UsesLocalTime());
}

TEST_F(DateBuiltinsTest, CurrentDateIsNowAndToday) {
    // The bounds are built the same way as created dates, so the current date must fall between
    // them.
    const double before = (static_cast<double>(time(nullptr)) + 0.5) / 86400 + 25569;
    const double now = Real("date_current_datetime", {});
    const double after = (static_cast<double>(time(nullptr)) + 0.5) / 86400 + 25569;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    for (const char* name : {"date_current_date", "date_current_time"}) {
        const double d = Real(name, {});
        EXPECT_GE(d, before) << name;
        // Date and time alone never exceed the full current date and time taken after them.
        EXPECT_LE(d, Real("date_current_datetime", {})) << name;
    }
    EXPECT_EQ(Real("date_is_today", {now}), 1);
    // One day earlier is yesterday, never today.
    EXPECT_EQ(Real("date_is_today", {now - 1}), 0);
    EXPECT_EQ(Real("date_is_today", {now - 366}), 0);
    EXPECT_EQ(Real("date_is_today", {now + 365}), 0);  // same day of year a year on
}

TEST_F(DateBuiltinsTest, LocalTimeFollowsTheZoneAndIncrementsStayUtc) {
    // A zone 5:30 east of UTC without daylight saving, set only in the child.
    int status = InChild({{"TZ", "XST-5:30"}}, [] {
        Date_SetUseLocalTime(true);
        int failures = 0;
        const double epoch = 25569 + 0.5 / 86400;
        // Local 05:30 on 1970-01-01 is 00:00 UTC, which is the epoch date.
        if (std::fabs(Real("date_create_datetime", {1970, 1, 1, 5, 30, 0}) - epoch) > 1e-9) failures |= 1;
        if (Real("date_get_hour", {epoch}) != 5 || Real("date_get_minute", {epoch}) != 30) failures |= 2;
        // Increments break the date down in UTC: 1970-01-01 00:00 + 1 month is 1970-02-01 00:00 UTC.
        if (std::fabs(Real("date_inc_month", {epoch, 1}) - (epoch + 31)) > 1e-9) failures |= 4;
        // 23:00 UTC on 2000-02-28 is already the 29th here.
        if (Real("date_get_day", {Utc(2000, 2, 28, 23)}) != 29) failures |= 8;
        // Local midnight on 2000-02-29 is 18:30 UTC on the 28th.
        if (std::fabs(Real("date_create_date", {2000, 2, 29}) - (Utc(2000, 2, 28, 18, 30))) > 1e-9) failures |= 16;
        Date_SetUseLocalTime(false);
        // After switching back to UTC the same instant is the 28th again.
        if (Real("date_get_day", {Utc(2000, 2, 28, 23)}) != 28) failures |= 32;
        // The child checks its own copy of g_errors, so an error it captures counts here.
        if (!g_errors.empty()) failures |= 64;
        return failures;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(DateBuiltinsTest, TextsUseTheUsersLocaleWithoutSwitchingTheProcessLocale) {
    int status = InChild({{"LC_ALL", "C"}}, [] {
        int failures = 0;
        const double date = Utc(2000, 2, 29, 13, 45, 30);
        if (Text("date_datetime_string", date) != "Tue Feb 29 13:45:30 2000") failures |= 1;
        if (Text("date_date_string", date) != "02/29/00") failures |= 2;
        if (Text("date_time_string", date) != "13:45:30") failures |= 4;
        // The process locale must still be "C" after formatting, so the builtins may not leave it
        // switched.
        const char* current = setlocale(LC_ALL, nullptr);
        if (current == nullptr || std::strcmp(current, "C") != 0) failures |= 8;
        return failures;
    });
    EXPECT_EQ(status, 0);
    // In this process too the locale stays "C" whatever the user's is.
    Text("date_datetime_string", Utc(2000, 2, 29));
    // The call above must leave this process's locale as it found it, "C".
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
}

}  // namespace

}  // namespace script_date_builtins_test
