// The Date constructor, its functions, toISOString and the time arithmetic.
#include "engine/js/builtin_objects/js_date.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/script/argument_getters.h"
#include "engine/script/object.h"

using namespace js_support;

namespace {

constexpr double kMsPerDay = 86400000.0;
constexpr double kMsPerHour = 3600000.0;
constexpr double kMsPerMinute = 60000.0;
constexpr double kMsPerSecond = 1000.0;
constexpr double kMaxTime = 8.64e15;

// Days before the first of each month in a common year.
constexpr int kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// The remainder that is never negative.
double Modulo(double a, double b) {
    double r = std::fmod(a, b);
    if (r < 0) r += b;
    return r;
}

double Day(double t) { return std::floor(t / kMsPerDay); }

bool IsLeapYear(double y) {
    return (Modulo(y, 4) == 0 && Modulo(y, 100) != 0) || Modulo(y, 400) == 0;
}

double DayFromYear(double y) {
    return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) +
           std::floor((y - 1601) / 400);
}

double TimeFromYear(double y) { return kMsPerDay * DayFromYear(y); }

// The largest year whose start is not after t. t is finite and within the
// time range, where a few steps from the estimate always settle.
double YearFromTime(double t) {
    double y = std::floor(Day(t) / 365.2425) + 1970;
    while (TimeFromYear(y) > t) y -= 1;
    while (TimeFromYear(y + 1) <= t) y += 1;
    return y;
}

// Days since the first of January of the year of t; its month (0 to 11) and
// day of the month (1 to 31).
void MonthAndDate(double t, double year, int* month, int* date) {
    const int dayInYear = static_cast<int>(Day(t) - DayFromYear(year));
    const int leap = IsLeapYear(year) ? 1 : 0;
    int m = 11;
    while (m > 0 && dayInYear < kMonthStart[m] + (m >= 2 ? leap : 0)) --m;
    *month = m;
    *date = dayInYear - kMonthStart[m] - (m >= 2 ? leap : 0) + 1;
}

double MakeTime(double hour, double min, double sec, double ms) {
    if (!std::isfinite(hour) || !std::isfinite(min) || !std::isfinite(sec) || !std::isfinite(ms)) return JS_DateNaN();
    return std::floor(hour) * kMsPerHour + std::floor(min) * kMsPerMinute + std::floor(sec) * kMsPerSecond +
           std::floor(ms);
}

double MakeDay(double year, double month, double date) {
    if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(date)) return JS_DateNaN();
    year = std::floor(year);
    month = std::floor(month);
    date = std::floor(date);
    const double ym = year + std::floor(month / 12);
    const int mn = static_cast<int>(Modulo(month, 12));
    const double leap = (mn >= 2 && IsLeapYear(ym)) ? 1 : 0;
    return Day(TimeFromYear(ym)) + kMonthStart[mn] + leap + date - 1;
}

double MakeDate(double day, double time) {
    if (!std::isfinite(day) || !std::isfinite(time)) return JS_DateNaN();
    return day * kMsPerDay + time;
}

double TimeClip(double t) {
    if (!std::isfinite(t) || std::fabs(t) > kMaxTime) return JS_DateNaN();
    return std::floor(t);
}

// The components (year, month, date, hours, minutes, seconds, ms) as a
// clipped time value; a year from 0 to 99 counts from 1900.
double ComposeUTC(const double (&c)[7]) {
    double year = c[0];
    if (year >= 0 && year <= 99) year += 1900;
    return TimeClip(MakeDate(MakeDay(year, c[1], c[2]), MakeTime(c[3], c[4], c[5], c[6])));
}

// Reads the seven components of the arguments; absent ones keep their defaults.
void ReadComponents(int argc, ScriptValue* args, double (&c)[7]) {
    const double defaults[7] = {0, 0, 1, 0, 0, 0, 0};
    for (int i = 0; i < 7; ++i) c[i] = i < argc && args != nullptr ? DVGR(args, i) : defaults[i];
}

double Now() { return static_cast<double>(std::time(nullptr)) * 1000.0; }

// Text reading for parse: exactly `count` ASCII digits.
bool Digits(const char*& p, int count, double* out) {
    double value = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        value = value * 10 + (p[i] - '0');
    }
    p += count;
    *out = value;
    return true;
}

// A separator followed by exactly `count` digits; nothing is consumed
// unless both are there.
bool Field(const char*& p, char separator, int count, double* out) {
    if (*p != separator) return false;
    const char* q = p + 1;
    if (!Digits(q, count, out)) return false;
    p = q;
    return true;
}

void MakeDateObject(ScriptValue* result, int argc, ScriptValue* args) {
    double v = 0;
    if (argc <= 0 || args == nullptr) {
        v = Now();
    } else if (argc == 1) {
        if (args[0].is(ValueKind::String))
            v = JS_Date_ParseText(DVGS(args, 0));
        else
            v = DVGR(args, 0);
    } else {
        double c[7];
        ReadComponents(argc, args, c);
        v = JS_ExceptionActive() ? 0 : ComposeUTC(c);
    }
    JS_Date_Create(result, v);
}

}  // namespace

double JS_Date_ParseText(const char* text) {
    double year = 1970, month = 1, day = 1, hours = 0, minutes = 0, seconds = 0, ms = 0, offset = 0;
    const char* p = text ? text : "";
    // Each field is read only when every field before it was; the first
    // missing or malformed one ends the reading.
    if (Digits(p, 4, &year) && Field(p, '-', 2, &month) && Field(p, '-', 2, &day) && Field(p, 'T', 2, &hours) &&
        Field(p, ':', 2, &minutes) && Field(p, ':', 2, &seconds) && Field(p, '.', 3, &ms)) {
        const char sign = *p;
        double offsetHours = 0, offsetMinutes = 0;
        if ((sign == '+' || sign == '-') && Field(p, sign, 2, &offsetHours)) {
            Field(p, ':', 2, &offsetMinutes);
            offset = offsetHours * kMsPerHour + offsetMinutes * kMsPerMinute;
            if (sign == '-') offset = -offset;
        }
    }
    return MakeDate(MakeDay(year, month - 1, day), MakeTime(hours, minutes, seconds, ms)) - offset;
}

void JS_Date_Create(ScriptValue* result, double timeValue) {
    JS_MakeObject(result);
    DVObjectBase* date = result->obj;
    JS_SetPrototypeLink(date, JS_Intrinsic(JSIntrinsic::DatePrototype));
    date->className = "Date";
    date->AddRealProperty("[[PrimitiveValue]]", timeValue, 0);
}

void JS_Date_Construct(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    MakeDateObject(&result, argc, args);
}

void JS_Date_Call(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue date;
    date.setUndefined();
    MakeDateObject(&date, argc, args);
    const int32_t status = F_JS_ToString(&result, &date);
    if (status == kJSNotConvertible) JS_ThrowTypeError("NoMessage");
}

void JS_Date_Now(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(Now()); }

void JS_Date_UTC(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    double c[7];
    ReadComponents(argc, args, c);
    result.setReal(ComposeUTC(c));
}

void JS_Date_Parse(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue argument = argc >= 1 && args != nullptr ? args[0] : ScriptValue::Undefined();
    result.setReal(JS_Date_ParseText(DVGS(&argument, 0)));
}

void JS_Date_ToISOString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    DVObjectBase* object = Self(self);
    ScriptValue own;
    own.setUndefined();
    own.setKind(ValueKind::Unset);
    if (object != nullptr) JS_GetOwnProperty(object, &own, "[[PrimitiveValue]]");
    if (own.is(ValueKind::Unset)) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    const double t = ScriptValue_ToReal(&own);
    // Mended: a time value that is NaN, infinite or beyond the range a Date
    // can hold has no year to find (the search never settles) and its parts
    // overflow the integers they are written as; it throws the RangeError.
    if (!std::isfinite(t) || std::fabs(t) > kMaxTime) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    const double year = YearFromTime(t);
    int month = 0, date = 0;
    MonthAndDate(t, year, &month, &date);
    const double inDay = Modulo(t, kMsPerDay);
    const int hours = static_cast<int>(std::floor(inDay / kMsPerHour));
    const int minutes = static_cast<int>(Modulo(std::floor(t / kMsPerMinute), 60));
    const int seconds = static_cast<int>(Modulo(std::floor(t / kMsPerSecond), 60));
    const int ms = static_cast<int>(Modulo(t, kMsPerSecond));
    char text[1024];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", static_cast<int>(year), month + 1, date,
                  hours, minutes, seconds, ms);
    ScriptValue_MakeString(&result, text);
}
