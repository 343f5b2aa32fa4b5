// The Linux platform layer: fixed answers about the device, the OS version
// and language, the machine id, opening a URL, and the store and social
// service entry points, which do nothing on this platform.
#pragma once

#include <cstdint>
#include <cstdio>

// Test seams: the process and GL calls the layer makes. Defaults are the
// real calls; Platform_ResetSeams puts them back.
struct PlatformSeams {
    FILE* (*openPipe)(const char* command, const char* mode);
    int (*closePipe)(FILE* pipe);
    // Runs in the child of Platform_OpenURL; returns only on failure.
    int (*exec)(const char* file, char* const argv[]);
    // glGetString; null answers are treated as empty texts.
    const unsigned char* (*glString)(unsigned int name);
    const char* machineIdPaths[2];
    const char* osVersionCommand;
};
PlatformSeams Platform_Seams();
void Platform_SetSeams(const PlatformSeams& seams);
void Platform_ResetSeams();

// System queries.
// The executable's path from /proc/self/exe, cached on the first call
// (which logs "ExeName= %s\n"); the empty text when it cannot be read.
const char* Platform_GetExeName();
int32_t Platform_GetOrientation();
void Platform_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
void Platform_SetPowerSave(bool enable);
int32_t Platform_GetOSType();
int32_t Platform_GetDeviceType();
int32_t Platform_GetCPUDetails();
// The release number printed by "lsb_release -r"; -1 when the command cannot
// be started, 0 when it prints nothing usable.
double Platform_GetOSVersion();
// Two letters of the user's locale ("en" until one is found). The process
// locale is left untouched.
const char* Platform_GetLanguage();
const char* Platform_GetRegion();
bool Platform_IsNetworkConnected();
// The screen (back-buffer) size: client size windowed, display size
// fullscreen, 640 x 480 before the window exists.
double Platform_WindowWidth();
double Platform_WindowHeight();
// A new ds map with the GL vendor, renderer and version strings and, when
// the machine id can be read, "udid".
int32_t Platform_GetInfoMap();
// A new memory-manager text: the machine id file's content unchanged, or
// "NOT YET SUPPORTED" when neither file can be opened.
void Platform_GetMachineId(char** out);
// Hands url to xdg-open in a separate process; returns 0 at once.
int32_t Platform_OpenURL(const char* url);
// There is no file chooser: always null.
char* Platform_GetOpenFileName(const char* filter, const char* fname, const char* dir, const char* title);
char* Platform_GetSaveFileName(const char* filter, const char* fname, const char* dir, const char* title);

// Hooks at fixed points; empty here.
void Platform_InitOsConstants();
void Platform_Tick();
void Platform_ServicesShutdown();

// Score, achievement and social services.
const char* Platform_GetPlayerName();
int32_t Platform_PostHighScore(int32_t kind, const char* leaderboard, int32_t score);
int32_t Platform_PostAchievement(int32_t kind, const char* achievement, float percent);
int32_t Platform_OFIsOnline();
// A new memory-manager copy of the empty text.
char* Platform_OFAcceptChallenge();

// Advertising, rating, analytics and cloud.
double Platform_AdsEnable(int32_t x, int32_t y, int32_t kind);
double Platform_AdsDisable(int32_t kind);
double Platform_LeaveRating(const char* text, const char* yes, const char* no, const char* url);
int32_t Platform_AdsDisplayWidth(int32_t kind);
int32_t Platform_AdsDisplayHeight(int32_t kind);
void Platform_AnalyticsEvent(const char* event);
void Platform_AnalyticsEventExt(const char* event, int32_t argc, const char* const* keys, const double* values);
void Platform_CloudSave(const char* data, const char* description);
void Platform_CloudSynchronise();
