/*
 * Implements the script date functions on a real-number date: whole days counted so that 25569 is
 * the Unix epoch, with the fraction as the time of day. Dates turn into time_t seconds and are
 * broken into struct tm fields in local time or UTC, as chosen by the shared g_DateLocal switch
 * that date_set_timezone flips; mktime or timegm builds them back. Increments always work in UTC,
 * while the getters, the text formatting and creation follow the switch. Date_RegisterBuiltins
 * puts every function in the registry under its script name with its argument count.
 */
#include "engine/builtins/date_builtins.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

constexpr double kUnixEpochDate = 25569.0;  // 1970-01-01 00:00
constexpr double kSecondsPerDay = 86400.0;

// The chosen zone for breaking down and building dates: true for local time, false for UTC. It
// starts local and is read by BreakDownInZone, CreateDate and Date_GetCurrentTime.
bool g_DateLocal = true;

// Indexed by zero-based month. February holds 28 here; DaysInMonth supplies 29 in leap years.
const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Gregorian rule: 2024 and 2000 are leap years, but 1900 is not, because it divides by 100 and not
// by 400.
bool IsLeapYear(int64_t year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

// month0 runs from 0 to 11, with 1 for February; it is not range-checked, so callers must keep it
// in range.
int DaysInMonth(int64_t year, int month0) {
    if (month0 == 1 && IsLeapYear(year)) return 29;
    return kMonthDays[month0];
}

// Seconds of a date; false for a date whose seconds do not fit a time_t.
bool SecondsOf(double date, time_t* out) {
    // Days since the epoch times 86400, truncated toward zero; e.g. 25570.5 gives 1.5 days, which
    // is 129600 seconds.
    const double seconds = std::trunc((date - kUnixEpochDate) * kSecondsPerDay);
    // The negated test also rejects NaN and the infinities, and the bound keeps the cast within a
    // 64-bit time_t.
    if (!(std::fabs(seconds) < 9.0e18)) return false;
    *out = static_cast<time_t>(seconds);
    return true;
}

// The date broken down in UTC or local time; false when it cannot be made.
bool BreakDown(double date, bool local, struct tm* out) {
    time_t seconds;
    if (!SecondsOf(date, &seconds)) return false;
    // The reentrant forms fill the caller's struct. A null return, as for a year the struct cannot
    // hold, becomes false.
    return (local ? localtime_r(&seconds, out) : gmtime_r(&seconds, out)) != nullptr;
}

bool BreakDownInZone(double date, struct tm* out) { return BreakDown(date, g_DateLocal, out); }

// January 1 is day 1.
int DayOfYear(const struct tm& t) {
    // The lengths of the months before tm_mon are added to tm_mday; e.g. 1 March 2024 gives 31 +
    // 29 + 1 = 61.
    int day = t.tm_mday;
    const int64_t year = static_cast<int64_t>(t.tm_year) + 1900;
    // The m < 12 bound keeps the month-table index in range even when tm_mon is odd.
    for (int m = 0; m < t.tm_mon && m < 12; ++m) day += DaysInMonth(year, m);
    return day;
}

int64_t SecondOfYear(const struct tm& t) {
    // Built on the one-based DayOfYear, so midnight on 1 January already counts as 86400 and not
    // 0.
    return static_cast<int64_t>(DayOfYear(t)) * 86400 + t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

// Guards the narrowing casts into the int fields of struct tm.
bool FitsInt(int64_t v) { return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(); }

// Makes seconds from the broken-down fields in the zone of the switch and
// gives the date; an impossible conversion is reported.
void CreateDate(ScriptValue& result, int64_t tmYear, int64_t tmMonth, int64_t day, int64_t hour, int64_t minute,
                int64_t second) {
    // The value stays -1 when the year or month is out of int range, so that case is reported in
    // the same way as a failed mktime or timegm.
    time_t seconds = -1;
    if (FitsInt(tmYear) && FitsInt(tmMonth)) {
        struct tm t {};
        t.tm_year = static_cast<int>(tmYear);
        t.tm_mon = static_cast<int>(tmMonth);
        t.tm_mday = static_cast<int>(day);
        t.tm_hour = static_cast<int>(hour);
        t.tm_min = static_cast<int>(minute);
        t.tm_sec = static_cast<int>(second);
        // A value of -1 lets mktime work out daylight saving itself.
        t.tm_isdst = -1;
        // Both calls normalise out-of-range fields, so a month of 12 rolls over into January of
        // the next year.
        seconds = g_DateLocal ? mktime(&t) : timegm(&t);
    }
    // -1 is also the true count for one second before the epoch, so that instant is reported as
    // well.
    if (seconds == -1) Error_Runtime("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
    result.setReal(Date_FromSeconds(seconds));
}

// The year must be 1970 or later. The month is one-based here, and the day is checked against that
// month's length, so 29 February passes only in leap years.
bool ValidDate(int32_t year, int32_t month, int32_t day) {
    if (year < 0 || year < 1970) return false;
    if (month < 1 || month > 12) return false;
    return day >= 1 && day <= DaysInMonth(year, month - 1);
}

// Seconds stop at 59, so 60 is refused.
bool ValidTime(int32_t hour, int32_t minute, int32_t second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

enum class Field { Year, Month, Day, Hour, Minute, Second };

// The date's UTC fields with amount added to one of them, normalised.
void Increment(ScriptValue& result, ScriptValue* args, Field field, int64_t multiplier) {
    const double date = DVGR(args, 0);
    // The script amount is scaled by the multiplier, which is 7 for weeks, in 64 bits so that the
    // product cannot overflow.
    const int64_t amount = static_cast<int64_t>(DVGI32(args, 1)) * multiplier;
    struct tm t;
    // The date is always broken down in UTC, whatever the switch says, to match the timegm below,
    // so no daylight-saving shift enters.
    if (!BreakDown(date, false, &t)) {
        result.setReal(-1);
        return;
    }
    // Points at the one field to change; the switch covers every Field value.
    int* target = nullptr;
    switch (field) {
        case Field::Year: target = &t.tm_year; break;
        case Field::Month: target = &t.tm_mon; break;
        case Field::Day: target = &t.tm_mday; break;
        case Field::Hour: target = &t.tm_hour; break;
        case Field::Minute: target = &t.tm_min; break;
        case Field::Second: target = &t.tm_sec; break;
    }
    const int64_t sum = static_cast<int64_t>(*target) + amount;
    // A sum that does not fit an int gives -1, the same value as a date that cannot be broken
    // down.
    if (!FitsInt(sum)) {
        result.setReal(-1);
        return;
    }
    *target = static_cast<int>(sum);
    // timegm then normalises overflowing fields: one month added to 31 January gives 31 February,
    // which becomes 3 March, or 2 March in a leap year.
    t.tm_isdst = 0;
    result.setReal(Date_FromSeconds(timegm(&t)));
}

// A getter of one broken-down value; `failure` when it cannot be made.
template <typename Get>
void Getter(ScriptValue& result, ScriptValue* args, double failure, Get get) {
    struct tm t;
    // The failure value depends on the caller: -1 for the field getters, and 0 or 365 for the
    // counts.
    if (!BreakDownInZone(DVGR(args, 0), &t)) {
        result.setReal(failure);
        return;
    }
    // get may return an int or an int64_t; both are passed on as a double.
    result.setReal(static_cast<double>(get(t)));
}

void Span(ScriptValue& result, ScriptValue* args, double factor) {
    // The result is absolute, so the order of the two dates does not change it.
    result.setReal(std::fabs((DVGR(args, 0) - DVGR(args, 1)) * factor));
}

// NaN on either side gives -1, because neither == nor > holds.
double Compare(double a, double b) { return a == b ? 0.0 : (a > b ? 1.0 : -1.0); }

double Fraction(double d) {
    // modf keeps the sign, so -1.25 gives -0.25; for a date this is its time-of-day part.
    double whole;
    return std::modf(d, &whole);
}

// strftime in the user's locale, without touching the process locale.
void FormatDate(ScriptValue& result, ScriptValue* args, const char* format) {
    struct tm t;
    if (!BreakDownInZone(DVGR(args, 0), &t)) {
        ScriptValue_SetString(&result, "invalid time");
        return;
    }
    char text[1024];
    size_t n = 0;
    // An empty locale name takes the user's settings from the environment. The C locale is the
    // fallback, and plain strftime in the process locale is used only when neither locale can be
    // made.
    locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) user = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (user != static_cast<locale_t>(0)) {
        // strftime_l returns 0 when the output would not fit in 1024 bytes.
        n = strftime_l(text, sizeof text, format, &t, user);
        freelocale(user);
    } else {
        n = strftime(text, sizeof text, format, &t);
    }
    // When n is 0, text[0] is set, so the string comes out empty instead of holding unspecified
    // bytes.
    text[n < sizeof text ? n : 0] = 0;
    ScriptValue_SetString(&result, text);
}

}  // namespace

void Date_SetUseLocalTime(bool local) { g_DateLocal = local; }
bool Date_UsesLocalTime() { return g_DateLocal; }

// Gives the current time in the chosen zone. The struct is zeroed first, so a failed conversion
// leaves every field at zero.
struct tm Date_GetCurrentTime() {
    time_t now = time(nullptr);
    struct tm t {};
    if (g_DateLocal)
        localtime_r(&now, &t);
    else
        gmtime_r(&now, &t);
    return t;
}

double Date_FromSeconds(int64_t seconds) {
    // Puts the date half a second into its second, so SecondsOf's truncation returns the same
    // second despite rounding: 0 becomes 0.5 seconds past the epoch and truncates back to 0. This
    // holds for non-negative seconds; -10 becomes -9.5 and truncates to -9.
    return (static_cast<double>(seconds) + 0.5) / kSecondsPerDay + kUnixEpochDate;
}

int64_t Date_ToSeconds(double date) {
    time_t seconds;
    if (SecondsOf(date, &seconds)) return seconds;
    // Dates out of range are clamped: NaN and dates before the epoch give the lowest int64, and
    // later dates give the highest.
    return std::isnan(date) || date < kUnixEpochDate ? std::numeric_limits<int64_t>::min()
                                                     : std::numeric_limits<int64_t>::max();
}

// -- current date -------------------------------------------------------------

void F_DateCurrentDatetime(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Stores the current clock reading as a date through Date_FromSeconds, time of day included.
    result.setReal(Date_FromSeconds(time(nullptr)));
}
void F_DateCurrentDate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Date_FromSeconds(time(nullptr)));
}
void F_DateCurrentTime(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Date_FromSeconds(time(nullptr)));
}

// -- creation and validation --------------------------------------------------

void F_DateCreateDatetime(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t f[6];
    // The arguments are year, month, day, hour, minute and second, in that order.
    for (int i = 0; i < 6; ++i) f[i] = DVGI32(args, i);
    // A year before 1900 becomes tm_year 0, that is 1900. The month goes from one-based to
    // zero-based; e.g. 2024, 3 becomes tm_year 124 and tm_mon 2.
    CreateDate(result, f[0] < 1900 ? 0 : static_cast<int64_t>(f[0]) - 1900, static_cast<int64_t>(f[1]) - 1, f[2], f[3],
               f[4], f[5]);
}
void F_DateCreateDate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t f[3];
    for (int i = 0; i < 3; ++i) f[i] = DVGI32(args, i);
    // Unlike the datetime form, a year before 1900 passes on as a negative tm_year. The time is
    // midnight.
    CreateDate(result, static_cast<int64_t>(f[0]) - 1900, static_cast<int64_t>(f[1]) - 1, f[2], 0, 0, 0);
}
void F_DateCreateTime(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t f[3];
    for (int i = 0; i < 3; ++i) f[i] = DVGI32(args, i);
    // Year 1900, month 0 and day 0 with the given time. Normalisation turns day 0 into the last
    // day of the month before, 31 December 1899.
    CreateDate(result, 0, 0, 0, f[0], f[1], f[2]);
}

void F_DateValidDatetime(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The first three arguments go to ValidDate and the last three to ValidTime; both checks must
    // pass.
    const bool date = ValidDate(DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2));
    const bool time = ValidTime(DVGI32(args, 3), DVGI32(args, 4), DVGI32(args, 5));
    result.setReal(date && time ? 1 : 0);
}
void F_DateValidDate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.setReal(ValidDate(DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2)) ? 1 : 0);
}
void F_DateValidTime(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.setReal(ValidTime(DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2)) ? 1 : 0);
}

// -- increments (always UTC) --------------------------------------------------

void F_DateIncYear(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Increment(result, args, Field::Year, 1);
}
void F_DateIncMonth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Increment(result, args, Field::Month, 1);
}
void F_DateIncWeek(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // A week adds 7 to tm_mday, and timegm carries any overflow into later months.
    Increment(result, args, Field::Day, 7);
}
void F_DateIncDay(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Increment(result, args, Field::Day, 1);
}
void F_DateIncHour(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Increment(result, args, Field::Hour, 1);
}
void F_DateIncMinute(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Increment(result, args, Field::Minute, 1);
}
void F_DateIncSecond(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Increment(result, args, Field::Second, 1);
}

// -- fields -------------------------------------------------------------------

void F_DateGetYear(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // tm_year counts from 1900, so 124 gives 2024.
    Getter(result, args, -1, [](const struct tm& t) { return static_cast<int64_t>(t.tm_year) + 1900; });
}
void F_DateGetMonth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // tm_mon runs from 0 to 11 and is returned as 1 to 12.
    Getter(result, args, -1, [](const struct tm& t) { return t.tm_mon + 1; });
}
void F_DateGetWeek(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Integer division of the one-based day: days 1 to 6 give week 0, day 7 gives week 1, and day
    // 366 of a leap year gives week 52.
    Getter(result, args, -1, [](const struct tm& t) { return DayOfYear(t) / 7; });
}
void F_DateGetDay(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Getter(result, args, -1, [](const struct tm& t) { return t.tm_mday; });
}
void F_DateGetHour(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Getter(result, args, -1, [](const struct tm& t) { return t.tm_hour; });
}
void F_DateGetMinute(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Getter(result, args, -1, [](const struct tm& t) { return t.tm_min; });
}
void F_DateGetSecond(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Getter(result, args, -1, [](const struct tm& t) { return t.tm_sec; });
}
void F_DateGetWeekday(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // tm_wday counts from Sunday as 0.
    Getter(result, args, -1, [](const struct tm& t) { return t.tm_wday; });
}
void F_DateGetDayOfYear(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Getter(result, args, 0, [](const struct tm& t) { return DayOfYear(t); });
}
void F_DateGetHourOfYear(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // SecondOfYear starts at one day, so midnight on 1 January is hour 24.
    Getter(result, args, 0, [](const struct tm& t) { return SecondOfYear(t) / 3600; });
}
void F_DateGetMinuteOfYear(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Getter(result, args, 0, [](const struct tm& t) { return SecondOfYear(t) / 60; });
}
void F_DateGetSecondOfYear(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Getter(result, args, 0, [](const struct tm& t) { return SecondOfYear(t); });
}

// -- spans and comparisons ----------------------------------------------------

void F_DateYearSpan(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Span scales the absolute day difference by this factor.
    Span(result, args, 0.0027378507871321013);
}
void F_DateMonthSpan(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Span(result, args, 0.03285420944558522);
}
void F_DateWeekSpan(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The week, day, hour, minute and second spans use exact multiples of a day: dates 3.5 days
    // apart give 0.5 weeks or 84 hours.
    result.setReal(std::fabs((DVGR(args, 0) - DVGR(args, 1)) / 7.0));
}
void F_DateDaySpan(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.setReal(std::fabs(DVGR(args, 0) - DVGR(args, 1)));
}
void F_DateHourSpan(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.setReal(std::fabs(DVGR(args, 0) - DVGR(args, 1)) * 24.0);
}
void F_DateMinuteSpan(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.setReal(std::fabs(DVGR(args, 0) - DVGR(args, 1)) * 1440.0);
}
void F_DateSecondSpan(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.setReal(std::fabs(DVGR(args, 0) - DVGR(args, 1)) * 86400.0);
}

void F_DateCompareDatetime(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const double a = DVGR(args, 0);
    result.setReal(Compare(a, DVGR(args, 1)));
}
void F_DateCompareDate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Both dates are compared as 32-bit integers from DVGI32, so the time-of-day fraction takes no
    // part.
    const int32_t a = DVGI32(args, 0);
    result.setReal(Compare(a, DVGI32(args, 1)));
}
void F_DateCompareTime(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Only the fractional parts are compared, so equal times on different days compare as 0.
    const double a = Fraction(DVGR(args, 0));
    result.setReal(Compare(a, Fraction(DVGR(args, 1))));
}

void F_DateDateOf(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Returns the date as converted to a 32-bit integer, so no fraction remains.
    result.setReal(static_cast<double>(DVGI32(args, 0)));
}
void F_DateTimeOf(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.setReal(Fraction(DVGR(args, 0)));
}

// -- texts ----------------------------------------------------------------------

void F_DateDatetimeString(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // %c, %x and %X give the locale's own layouts for date and time, date only, and time only.
    FormatDate(result, args, "%c");
}
void F_DateDateString(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    FormatDate(result, args, "%x");
}
void F_DateTimeString(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    FormatDate(result, args, "%X");
}

// -- calendar -------------------------------------------------------------------

void F_DateDaysInMonth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Uses the chosen zone, so a date in February gives 29 in 2024 and 28 in 2023.
    Getter(result, args, 0, [](const struct tm& t) {
        return DaysInMonth(static_cast<int64_t>(t.tm_year) + 1900, t.tm_mon);
    });
}
void F_DateDaysInYear(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // A date that cannot be broken down gives 365.
    Getter(result, args, 365,
           [](const struct tm& t) { return IsLeapYear(static_cast<int64_t>(t.tm_year) + 1900) ? 366 : 365; });
}
void F_DateLeapYear(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    Getter(result, args, 0,
           [](const struct tm& t) { return IsLeapYear(static_cast<int64_t>(t.tm_year) + 1900) ? 1 : 0; });
}
void F_DateIsToday(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    struct tm t;
    if (!BreakDownInZone(DVGR(args, 0), &t)) {
        result.setReal(0);
        return;
    }
    const struct tm now = Date_GetCurrentTime();
    // The date must match the clock as read now in year, month and day of the year, all in the
    // chosen zone.
    const bool same = t.tm_year == now.tm_year && t.tm_mon == now.tm_mon && DayOfYear(t) == DayOfYear(now);
    result.setReal(same ? 1 : 0);
}

// -- time zone ------------------------------------------------------------------

void F_DateSetTimezone(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Any nonzero argument selects UTC and 0 selects local time; the call always returns 0.
    g_DateLocal = DVGI32(args, 0) == 0;
    result.setReal(0);
}
void F_DateGetTimezone(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Returns 0 for local time and 1 for UTC, the reverse of g_DateLocal.
    result.setReal(g_DateLocal ? 0 : 1);
}

void Date_RegisterBuiltins() {
    // Each third argument equals the number of arguments that function reads.
    Function_Register("date_current_datetime", F_DateCurrentDatetime, 0);
    Function_Register("date_current_date", F_DateCurrentDate, 0);
    Function_Register("date_current_time", F_DateCurrentTime, 0);
    Function_Register("date_create_datetime", F_DateCreateDatetime, 6);
    Function_Register("date_create_date", F_DateCreateDate, 3);
    Function_Register("date_create_time", F_DateCreateTime, 3);
    Function_Register("date_valid_datetime", F_DateValidDatetime, 6);
    Function_Register("date_valid_date", F_DateValidDate, 3);
    Function_Register("date_valid_time", F_DateValidTime, 3);
    Function_Register("date_inc_year", F_DateIncYear, 2);
    Function_Register("date_inc_month", F_DateIncMonth, 2);
    Function_Register("date_inc_week", F_DateIncWeek, 2);
    Function_Register("date_inc_day", F_DateIncDay, 2);
    Function_Register("date_inc_hour", F_DateIncHour, 2);
    Function_Register("date_inc_minute", F_DateIncMinute, 2);
    Function_Register("date_inc_second", F_DateIncSecond, 2);
    Function_Register("date_get_year", F_DateGetYear, 1);
    Function_Register("date_get_month", F_DateGetMonth, 1);
    Function_Register("date_get_week", F_DateGetWeek, 1);
    Function_Register("date_get_day", F_DateGetDay, 1);
    Function_Register("date_get_hour", F_DateGetHour, 1);
    Function_Register("date_get_minute", F_DateGetMinute, 1);
    Function_Register("date_get_second", F_DateGetSecond, 1);
    Function_Register("date_get_weekday", F_DateGetWeekday, 1);
    Function_Register("date_get_day_of_year", F_DateGetDayOfYear, 1);
    Function_Register("date_get_hour_of_year", F_DateGetHourOfYear, 1);
    Function_Register("date_get_minute_of_year", F_DateGetMinuteOfYear, 1);
    Function_Register("date_get_second_of_year", F_DateGetSecondOfYear, 1);
    Function_Register("date_year_span", F_DateYearSpan, 2);
    Function_Register("date_month_span", F_DateMonthSpan, 2);
    Function_Register("date_week_span", F_DateWeekSpan, 2);
    Function_Register("date_day_span", F_DateDaySpan, 2);
    Function_Register("date_hour_span", F_DateHourSpan, 2);
    Function_Register("date_minute_span", F_DateMinuteSpan, 2);
    Function_Register("date_second_span", F_DateSecondSpan, 2);
    Function_Register("date_compare_datetime", F_DateCompareDatetime, 2);
    Function_Register("date_compare_date", F_DateCompareDate, 2);
    Function_Register("date_compare_time", F_DateCompareTime, 2);
    Function_Register("date_date_of", F_DateDateOf, 1);
    Function_Register("date_time_of", F_DateTimeOf, 1);
    Function_Register("date_datetime_string", F_DateDatetimeString, 1);
    Function_Register("date_date_string", F_DateDateString, 1);
    Function_Register("date_time_string", F_DateTimeString, 1);
    Function_Register("date_days_in_month", F_DateDaysInMonth, 1);
    Function_Register("date_days_in_year", F_DateDaysInYear, 1);
    Function_Register("date_leap_year", F_DateLeapYear, 1);
    Function_Register("date_is_today", F_DateIsToday, 1);
    Function_Register("date_set_timezone", F_DateSetTimezone, 1);
    Function_Register("date_get_timezone", F_DateGetTimezone, 0);
}
