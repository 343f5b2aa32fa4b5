/*
 * Implements the Linux platform layer, mostly as fixed answers and empty stubs. The calls that
 * reach the system go through g_PlatformSeams, a table of function pointers and paths that a
 * static object fills with the real calls, so tests can swap popen, pclose, exec, glGetString and
 * the file paths. OS version and language read the environment, the info map gathers GL strings
 * and the machine id into a ds map, and URL opening hands off to a detached process. Texts handed
 * to callers come from MM_ALLOC, and the caller frees them.
 */
#include "engine/platform/os_platform.h"

#include <GL/gl.h>
#include <locale.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_mutex.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/platform/window.h"

namespace {

PlatformSeams g_PlatformSeams;

constexpr const char* kNotSupportedId = "NOT YET SUPPORTED";

// "en" and a terminator at start; the first two bytes are overwritten.
char s_Language[3] = {'e', 'n', '\0'};

// The executable's path, read once.
char* s_ExeName = nullptr;

// Always allocates length + 1 and terminates, so a length of 0 yields an empty text without
// reading text.
char* CopyText(const char* text, size_t length) {
    char* copy = static_cast<char*>(MM_ALLOC(length + 1));
    if (length > 0) std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

const unsigned char* RealGlString(unsigned int name) { return glGetString(static_cast<GLenum>(name)); }

int RealExec(const char* file, char* const argv[]) { return execvp(file, argv); }

// The locale name the environment selects for all categories, as the C
// library would pick it: LC_ALL, then LANG; "C" when neither is set.
const char* EnvironmentLocaleName() {
    const char* all = std::getenv("LC_ALL");
    if (all != nullptr && all[0] != '\0') return all;
    const char* lang = std::getenv("LANG");
    if (lang != nullptr && lang[0] != '\0') return lang;
    return "C";
}

void AddGlString(int32_t map, const char* key, unsigned int name) {
    const unsigned char* value = g_PlatformSeams.glString ? g_PlatformSeams.glString(name) : nullptr;
    char text[2048];
    // The precision caps the copy at 2047 characters: a 3000-character renderer string becomes its
    // first 2047 characters and the terminator. A missing seam or a null answer gives the empty
    // text.
    std::snprintf(text, sizeof text, "%.*s", 2047, value ? reinterpret_cast<const char*>(value) : "");
    DsMap_AddStringLocked(map, key, text);
}

}  // namespace

PlatformSeams Platform_Seams() { return g_PlatformSeams; }
void Platform_SetSeams(const PlatformSeams& seams) { g_PlatformSeams = seams; }

void Platform_ResetSeams() {
    g_PlatformSeams.openPipe = popen;
    g_PlatformSeams.closePipe = pclose;
    g_PlatformSeams.exec = RealExec;
    g_PlatformSeams.glString = RealGlString;
    g_PlatformSeams.machineIdPaths[0] = "/etc/machine-id";
    g_PlatformSeams.machineIdPaths[1] = "/var/lib/dbus/machine-id";
    g_PlatformSeams.osVersionCommand = "lsb_release -r";
}

namespace {
// Its constructor runs during this file's static initialization, so the seams hold the real calls
// before main starts.
struct SeamInit {
    SeamInit() { Platform_ResetSeams(); }
} s_SeamInit;
}  // namespace

int32_t Platform_GetOrientation() { return 0; }
void Platform_SetOrientations(bool, bool, bool, bool) {}
void Platform_SetPowerSave(bool) {}
int32_t Platform_GetOSType() { return 6; }
int32_t Platform_GetDeviceType() { return -1; }
int32_t Platform_GetCPUDetails() { return 0; }

double Platform_GetOSVersion() {
    // On failure -1 is returned before anything is read; on success the whole output is drained so
    // the pipe can be closed.
    FILE* pipe = g_PlatformSeams.openPipe(g_PlatformSeams.osVersionCommand, "r");
    if (pipe == nullptr) return -1.0;
    char line[256] = {};
    // The buffer keeps the last line read.
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
    }
    g_PlatformSeams.closePipe(pipe);
    const char* p = line;
    while (*p != '\0' && *p > '9') ++p;
    return std::strtod(p, nullptr);
}

const char* Platform_GetLanguage() {
    // Checks that the system has the locale the environment names without
    // switching the process locale: number formatting stays "C".
    locale_t probe = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    // When the system lacks the named locale, the two letters found earlier (or "en") are returned
    // unchanged.
    if (probe == static_cast<locale_t>(0)) return s_Language;
    freelocale(probe);
    const char* name = EnvironmentLocaleName();
    if (std::strcmp(name, "POSIX") == 0) name = "C";
    s_Language[0] = name[0];
    // A one-character name such as "C" copies its terminator into the second slot, so the result
    // is "C". "de_DE.UTF-8" gives "de".
    s_Language[1] = name[0] != '\0' ? name[1] : '\0';
    s_Language[2] = '\0';
    return s_Language;
}

const char* Platform_GetRegion() { return "us"; }
bool Platform_IsNetworkConnected() { return true; }

double Platform_WindowWidth() {
    int32_t w = Window_GetFullscreen() ? Window_DisplaySize().width : Window_ClientSize().width;
    // A size of 0 or less falls back to the 640 x 480 default.
    return w > 0 ? w : 640;
}

double Platform_WindowHeight() {
    int32_t h = Window_GetFullscreen() ? Window_DisplaySize().height : Window_ClientSize().height;
    return h > 0 ? h : 480;
}

int32_t Platform_GetInfoMap() {
    int32_t map;
    {
        // The guard covers allocating the map and adding the GL strings; its scope ends before the
        // machine id file is read.
        DsMutexGuard lock;
        map = DsMap_AllocIndex(new CDS_Map(CDS_Map::kDefaultBuckets));
        AddGlString(map, "gl_vendor_string", GL_VENDOR);
        AddGlString(map, "gl_renderer_string", GL_RENDERER);
        AddGlString(map, "gl_version_string", GL_VERSION);
    }
    char* id = nullptr;
    Platform_GetMachineId(&id);
    // The id is never null here, because Platform_GetMachineId always stores a text. The sentinel
    // text means no file could be opened, so "udid" is then left out.
    if (std::strcmp(id, kNotSupportedId) != 0) {
        char text[2048];
        std::snprintf(text, sizeof text, "%.*s", 2047, id);
        DsMap_AddStringLocked(map, "udid", text);
    }
    MM_FREE(id);
    return map;
}

void Platform_GetMachineId(char** out) {
    FILE* f = nullptr;
    // The first path that opens wins; null entries are skipped.
    for (const char* path : g_PlatformSeams.machineIdPaths) {
        if (path != nullptr && (f = std::fopen(path, "rb")) != nullptr) break;
    }
    if (f == nullptr) {
        *out = CopyText(kNotSupportedId, std::strlen(kNotSupportedId));
        return;
    }
    char bytes[256];
    // At most 256 bytes are kept, raw, including any trailing newline.
    size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    *out = CopyText(bytes, n);
}

int32_t Platform_OpenURL(const char* url) {
    // A failed fork also returns 0, so callers cannot tell success from failure.
    pid_t child = fork();
    if (child < 0) return 0;
    if (child == 0) {
        // A second fork lets the first child end at once, so the browser is
        // never left as a zombie of the game and the parent's wait is brief.
        pid_t grandchild = fork();
        // Only the grandchild, for which fork returned 0, goes on to exec.
        if (grandchild != 0) _exit(0);
        char* arg = const_cast<char*>(url ? url : "");
        char* argv[] = {arg, arg, nullptr};
        g_PlatformSeams.exec("/usr/bin/xdg-open", argv);
        // Never continue as a second copy of the game.
        _exit(127);
    }
    int status = 0;
    // Retries the wait when a signal interrupts it; the wait reaps the first child, which exits at
    // once.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}

char* Platform_GetOpenFileName(const char*, const char*, const char*, const char*) { return nullptr; }
char* Platform_GetSaveFileName(const char*, const char*, const char*, const char*) { return nullptr; }

void Platform_InitOsConstants() {}
void Platform_Tick() {}
void Platform_ServicesShutdown() {}

const char* Platform_GetPlayerName() { return "player"; }

int32_t Platform_PostHighScore(int32_t, const char* leaderboard, int32_t) {
    // The post is only logged; 0 is returned in every case.
    MainConsole->Output("Post High Score %s\n", leaderboard ? leaderboard : "");
    return 0;
}

int32_t Platform_PostAchievement(int32_t, const char* achievement, float) {
    MainConsole->Output("Post Achievement %s\n", achievement ? achievement : "");
    return 0;
}

int32_t Platform_OFIsOnline() { return 0; }
// Allocated rather than a literal, so the caller can free it like any other returned text.
char* Platform_OFAcceptChallenge() { return CopyText("", 0); }

double Platform_AdsEnable(int32_t, int32_t, int32_t) { return 0; }
double Platform_AdsDisable(int32_t) { return 0; }
double Platform_LeaveRating(const char*, const char*, const char*, const char*) { return 0; }
int32_t Platform_AdsDisplayWidth(int32_t) { return 0; }
int32_t Platform_AdsDisplayHeight(int32_t) { return 0; }
void Platform_AnalyticsEvent(const char*) {}
void Platform_AnalyticsEventExt(const char*, int32_t, const char* const*, const double*) {}
void Platform_CloudSave(const char*, const char*) {}
void Platform_CloudSynchronise() {}

const char* Platform_GetExeName() {
    if (s_ExeName != nullptr) return s_ExeName;
    char path[4096];
    // readlink does not terminate the path and returns -1 on error; that case is clamped to 0,
    // giving an empty name. The terminator is written at index n, inside the n + 1 bytes
    // allocated.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n < 1) n = 0;
    s_ExeName = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(n) + 1));
    if (n > 0) std::memcpy(s_ExeName, path, static_cast<size_t>(n));
    s_ExeName[n] = '\0';
    MainConsole->Output("ExeName= %s\n", s_ExeName);
    return s_ExeName;
}
