// The splash and media builtins.
#include "engine/services/splash_builtins.h"

#include "engine/foundation/memory_manager.h"
#include "engine/platform/io_input.h"
#include "engine/script/argument_getters.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

// The settings the builtins write; Splash_Settings gives a read-only view and Splash_ResetSettings
// restores the defaults.
SplashSettings g_Splash;

// A missing file argument becomes an empty string, so the show hooks never get a null name for it;
// missing bool and int arguments read as false and 0.
const char* FileArg(int argc, ScriptValue* args) { return argc > 0 ? DVGS(args, 0) : ""; }
bool BoolArg(int argc, ScriptValue* args, int i) { return argc > i && DVGB(args, i); }
int32_t SplashIntArg(int argc, ScriptValue* args, int i) { return argc > i ? DVGI32(args, i) : 0; }

// The shared tail of the show builtins: the error when the platform could
// not show the file, then the input is cleared.
void AfterShow(bool shown, const char* error) {
    // IO_Clear runs whether the file was shown or not.
    if (!shown) Error_Report(error, false);
    IO_Clear();
}

void KeepFullscreen(int argc, ScriptValue* args) {
    // Fullscreen comes from argument 1 and main is always its opposite, e.g. F_ShowImage with
    // argument 1 true sets fullscreen true and main false.
    g_Splash.fullscreen = BoolArg(argc, args, 1);
    g_Splash.main = !g_Splash.fullscreen;
}

void ShowVideo(int argc, ScriptValue* args, bool loop) {
    AfterShow(Splash_ShowVideo(FileArg(argc, args), loop), "Video file not found (or name too long).");
}
void ShowImage(int argc, ScriptValue* args, int32_t delay) {
    AfterShow(Splash_ShowImage(FileArg(argc, args), delay), "Image file not found.");
}
void ShowText(int argc, ScriptValue* args, int32_t delay) {
    AfterShow(Splash_ShowText(FileArg(argc, args), delay), "Text file not found.");
}

}  // namespace

const SplashSettings& Splash_Settings() { return g_Splash; }
void Splash_SetFullscreen(bool fullscreen) { g_Splash.fullscreen = fullscreen; }
void Splash_SetMain(bool inMainWindow) { g_Splash.main = inMainWindow; }

void Splash_ResetSettings() {
    // The caption is freed first because assigning the default struct would drop its pointer.
    MM_FREE(g_Splash.caption);
    g_Splash = SplashSettings{};
}

// The hooks ignore their arguments and answer true, so AfterShow never reports an error here.
bool Splash_ShowVideo(const char*, bool) { return true; }
bool Splash_ShowImage(const char*, int32_t) { return true; }
bool Splash_ShowText(const char*, int32_t) { return true; }

void F_SplashSetCaption(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // With no argument the old caption stays; a null text is stored as an empty copy.
    if (argc < 1) return;
    const char* text = DVGS(args, 0);
    MM_FREE(g_Splash.caption);
    g_Splash.caption = String_Duplicate(text != nullptr ? text : "");
}

// Each setter writes argument 0 as a bool into one field and leaves it unchanged when called with
// no arguments.
#define SPLASH_SET_BOOL(fn, field)                    \
    BUILTIN_FUNCTION(fn) {                            \
        if (argc > 0) g_Splash.field = DVGB(args, 0); \
    }
SPLASH_SET_BOOL(F_SplashSetFullscreen, fullscreen)
SPLASH_SET_BOOL(F_SplashSetBorder, border)
SPLASH_SET_BOOL(F_SplashSetAdapt, adapt)
SPLASH_SET_BOOL(F_SplashSetTop, top)
SPLASH_SET_BOOL(F_SplashSetMain, main)
SPLASH_SET_BOOL(F_SplashSetScale, scale)
SPLASH_SET_BOOL(F_SplashSetCursor, cursor)
SPLASH_SET_BOOL(F_SplashSetInterrupt, interrupt)
SPLASH_SET_BOOL(F_SplashSetStopKey, stopKey)
SPLASH_SET_BOOL(F_SplashSetStopMouse, stopMouse)
#undef SPLASH_SET_BOOL

void F_SplashSetSize(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Both sizes are needed; a call with one argument changes neither width nor height.
    if (argc < 2) return;
    g_Splash.width = DVGI32(args, 0);
    g_Splash.height = DVGI32(args, 1);
}

void F_SplashSetColor(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc > 0) g_Splash.colour = DVGI32(args, 0);
}

void F_SplashShowVideo(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // F_SplashShowVideo reads loop from argument 1, while F_ShowVideo reads it from argument 2,
    // after the fullscreen flag.
    ShowVideo(argc, args, BoolArg(argc, args, 1));
}
void F_SplashShowImage(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The delay is argument 1 here but argument 2 in F_ShowImage.
    ShowImage(argc, args, SplashIntArg(argc, args, 1));
}
void F_SplashShowText(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ShowText(argc, args, SplashIntArg(argc, args, 1));
}

void F_ShowImage(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    KeepFullscreen(argc, args);
    ShowImage(argc, args, SplashIntArg(argc, args, 2));
}
void F_ShowVideo(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    KeepFullscreen(argc, args);
    ShowVideo(argc, args, BoolArg(argc, args, 2));
}
void F_ShowText(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    KeepFullscreen(argc, args);
    // F_ShowText takes the colour at argument 2 and the delay at 3; the colour changes only when
    // argument 2 is given.
    if (argc > 2) g_Splash.colour = DVGI32(args, 2);
    ShowText(argc, args, SplashIntArg(argc, args, 3));
}
