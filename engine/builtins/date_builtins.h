// Calendar dates for scripts: a date is a real counting days from
// 1899-12-30 00:00, with the time of day as the fraction (1970-01-01 00:00
// is 25569). Conversions go through the C library's broken-down time in the
// local time zone or in UTC, chosen by one process-wide switch.
#pragma once

#include <cstdint>
#include <ctime>

class CInstance;
struct ScriptValue;

// The time-zone switch: true (the default) uses local time, false UTC.
void Date_SetUseLocalTime(bool local);
bool Date_UsesLocalTime();

// The current time broken down in the zone of the switch.
struct tm Date_GetCurrentTime();

// Seconds since 1970-01-01 00:00 UTC to a date, and back (truncated toward
// zero; a date whose seconds do not fit gives the int64 limit on its side).
double Date_FromSeconds(int64_t seconds);
int64_t Date_ToSeconds(double date);

#define DATE_BUILTIN(fn) void fn(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
DATE_BUILTIN(F_DateCurrentDatetime);
DATE_BUILTIN(F_DateCurrentDate);
DATE_BUILTIN(F_DateCurrentTime);
DATE_BUILTIN(F_DateCreateDatetime);
DATE_BUILTIN(F_DateCreateDate);
DATE_BUILTIN(F_DateCreateTime);
DATE_BUILTIN(F_DateValidDatetime);
DATE_BUILTIN(F_DateValidDate);
DATE_BUILTIN(F_DateValidTime);
DATE_BUILTIN(F_DateIncYear);
DATE_BUILTIN(F_DateIncMonth);
DATE_BUILTIN(F_DateIncWeek);
DATE_BUILTIN(F_DateIncDay);
DATE_BUILTIN(F_DateIncHour);
DATE_BUILTIN(F_DateIncMinute);
DATE_BUILTIN(F_DateIncSecond);
DATE_BUILTIN(F_DateGetYear);
DATE_BUILTIN(F_DateGetMonth);
DATE_BUILTIN(F_DateGetWeek);
DATE_BUILTIN(F_DateGetDay);
DATE_BUILTIN(F_DateGetHour);
DATE_BUILTIN(F_DateGetMinute);
DATE_BUILTIN(F_DateGetSecond);
DATE_BUILTIN(F_DateGetWeekday);
DATE_BUILTIN(F_DateGetDayOfYear);
DATE_BUILTIN(F_DateGetHourOfYear);
DATE_BUILTIN(F_DateGetMinuteOfYear);
DATE_BUILTIN(F_DateGetSecondOfYear);
DATE_BUILTIN(F_DateYearSpan);
DATE_BUILTIN(F_DateMonthSpan);
DATE_BUILTIN(F_DateWeekSpan);
DATE_BUILTIN(F_DateDaySpan);
DATE_BUILTIN(F_DateHourSpan);
DATE_BUILTIN(F_DateMinuteSpan);
DATE_BUILTIN(F_DateSecondSpan);
DATE_BUILTIN(F_DateCompareDatetime);
DATE_BUILTIN(F_DateCompareDate);
DATE_BUILTIN(F_DateCompareTime);
DATE_BUILTIN(F_DateDateOf);
DATE_BUILTIN(F_DateTimeOf);
DATE_BUILTIN(F_DateDatetimeString);
DATE_BUILTIN(F_DateDateString);
DATE_BUILTIN(F_DateTimeString);
DATE_BUILTIN(F_DateDaysInMonth);
DATE_BUILTIN(F_DateDaysInYear);
DATE_BUILTIN(F_DateLeapYear);
DATE_BUILTIN(F_DateIsToday);
DATE_BUILTIN(F_DateSetTimezone);
DATE_BUILTIN(F_DateGetTimezone);
#undef DATE_BUILTIN

// Registers the 49 date builtins above, in that order, with their argument counts.
void Date_RegisterBuiltins();
