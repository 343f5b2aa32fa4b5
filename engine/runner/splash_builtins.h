// The splash and media builtins. The settings are kept but nothing on this
// platform uses them; the show operations are platform hooks that show
// nothing here and answer success.
#pragma once

#include <cstdint>

#include "engine/script/builtin_registry.h"

struct SplashSettings {
    char* caption = nullptr;  // memory-manager copy, replaced by each set
    bool fullscreen = false;
    bool border = false;
    int32_t width = 0;
    int32_t height = 0;
    bool adapt = false;
    bool top = false;
    int32_t colour = 0;
    bool main = false;
    bool scale = false;
    bool cursor = false;
    bool interrupt = false;
    bool stopKey = false;
    bool stopMouse = false;
};

const SplashSettings& Splash_Settings();
// splash_set_fullscreen and splash_set_main.
void Splash_SetFullscreen(bool fullscreen);
void Splash_SetMain(bool inMainWindow);
// Frees the caption and puts every setting back to its start value.
void Splash_ResetSettings();

// Platform hooks: true when the file was shown.
bool Splash_ShowVideo(const char* file, bool loop);
bool Splash_ShowImage(const char* file, int32_t delay);
bool Splash_ShowText(const char* file, int32_t delay);

#define SPLASH_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

SPLASH_BUILTIN(F_SplashSetCaption);
SPLASH_BUILTIN(F_SplashSetFullscreen);
SPLASH_BUILTIN(F_SplashSetBorder);
SPLASH_BUILTIN(F_SplashSetSize);
SPLASH_BUILTIN(F_SplashSetAdapt);
SPLASH_BUILTIN(F_SplashSetTop);
SPLASH_BUILTIN(F_SplashSetColor);
SPLASH_BUILTIN(F_SplashSetMain);
SPLASH_BUILTIN(F_SplashSetScale);
SPLASH_BUILTIN(F_SplashSetCursor);
SPLASH_BUILTIN(F_SplashSetInterrupt);
SPLASH_BUILTIN(F_SplashSetStopKey);
SPLASH_BUILTIN(F_SplashSetStopMouse);
SPLASH_BUILTIN(F_SplashShowVideo);
SPLASH_BUILTIN(F_SplashShowImage);
SPLASH_BUILTIN(F_SplashShowText);
SPLASH_BUILTIN(F_ShowImage);
SPLASH_BUILTIN(F_ShowVideo);
SPLASH_BUILTIN(F_ShowText);

#undef SPLASH_BUILTIN
