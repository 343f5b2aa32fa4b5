// Calendar dates for scripts: a date is a real counting days from
// 1899-12-30 00:00, with the time of day as the fraction (1970-01-01 00:00
// is 25569). Conversions go through the C library's broken-down time in the
// local time zone or in UTC, chosen by one process-wide switch.
#pragma once

#include <cstdint>
#include <ctime>

#include "engine/script/builtin_registry.h"

// The time-zone switch: true (the default) uses local time, false UTC.
void Date_SetUseLocalTime(bool local);
bool Date_UsesLocalTime();

// The current time broken down in the zone of the switch.
struct tm Date_GetCurrentTime();

// Seconds since 1970-01-01 00:00 UTC to a date, and back (truncated toward
// zero; a date whose seconds do not fit gives the int64 limit on its side).
double Date_FromSeconds(int64_t seconds);
int64_t Date_ToSeconds(double date);

BUILTIN_FUNCTION(F_DateCurrentDatetime);
BUILTIN_FUNCTION(F_DateCurrentDate);
BUILTIN_FUNCTION(F_DateCurrentTime);
BUILTIN_FUNCTION(F_DateCreateDatetime);
BUILTIN_FUNCTION(F_DateCreateDate);
BUILTIN_FUNCTION(F_DateCreateTime);
BUILTIN_FUNCTION(F_DateValidDatetime);
BUILTIN_FUNCTION(F_DateValidDate);
BUILTIN_FUNCTION(F_DateValidTime);
BUILTIN_FUNCTION(F_DateIncYear);
BUILTIN_FUNCTION(F_DateIncMonth);
BUILTIN_FUNCTION(F_DateIncWeek);
BUILTIN_FUNCTION(F_DateIncDay);
BUILTIN_FUNCTION(F_DateIncHour);
BUILTIN_FUNCTION(F_DateIncMinute);
BUILTIN_FUNCTION(F_DateIncSecond);
BUILTIN_FUNCTION(F_DateGetYear);
BUILTIN_FUNCTION(F_DateGetMonth);
BUILTIN_FUNCTION(F_DateGetWeek);
BUILTIN_FUNCTION(F_DateGetDay);
BUILTIN_FUNCTION(F_DateGetHour);
BUILTIN_FUNCTION(F_DateGetMinute);
BUILTIN_FUNCTION(F_DateGetSecond);
BUILTIN_FUNCTION(F_DateGetWeekday);
BUILTIN_FUNCTION(F_DateGetDayOfYear);
BUILTIN_FUNCTION(F_DateGetHourOfYear);
BUILTIN_FUNCTION(F_DateGetMinuteOfYear);
BUILTIN_FUNCTION(F_DateGetSecondOfYear);
BUILTIN_FUNCTION(F_DateYearSpan);
BUILTIN_FUNCTION(F_DateMonthSpan);
BUILTIN_FUNCTION(F_DateWeekSpan);
BUILTIN_FUNCTION(F_DateDaySpan);
BUILTIN_FUNCTION(F_DateHourSpan);
BUILTIN_FUNCTION(F_DateMinuteSpan);
BUILTIN_FUNCTION(F_DateSecondSpan);
BUILTIN_FUNCTION(F_DateCompareDatetime);
BUILTIN_FUNCTION(F_DateCompareDate);
BUILTIN_FUNCTION(F_DateCompareTime);
BUILTIN_FUNCTION(F_DateDateOf);
BUILTIN_FUNCTION(F_DateTimeOf);
BUILTIN_FUNCTION(F_DateDatetimeString);
BUILTIN_FUNCTION(F_DateDateString);
BUILTIN_FUNCTION(F_DateTimeString);
BUILTIN_FUNCTION(F_DateDaysInMonth);
BUILTIN_FUNCTION(F_DateDaysInYear);
BUILTIN_FUNCTION(F_DateLeapYear);
BUILTIN_FUNCTION(F_DateIsToday);
BUILTIN_FUNCTION(F_DateSetTimezone);
BUILTIN_FUNCTION(F_DateGetTimezone);

// Registers the 49 date builtins above, in that order, with their argument counts.
void Date_RegisterBuiltins();
