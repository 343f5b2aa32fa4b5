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

BUILTIN_FUNCTION(F_SplashSetCaption);
BUILTIN_FUNCTION(F_SplashSetFullscreen);
BUILTIN_FUNCTION(F_SplashSetBorder);
BUILTIN_FUNCTION(F_SplashSetSize);
BUILTIN_FUNCTION(F_SplashSetAdapt);
BUILTIN_FUNCTION(F_SplashSetTop);
BUILTIN_FUNCTION(F_SplashSetColor);
BUILTIN_FUNCTION(F_SplashSetMain);
BUILTIN_FUNCTION(F_SplashSetScale);
BUILTIN_FUNCTION(F_SplashSetCursor);
BUILTIN_FUNCTION(F_SplashSetInterrupt);
BUILTIN_FUNCTION(F_SplashSetStopKey);
BUILTIN_FUNCTION(F_SplashSetStopMouse);
BUILTIN_FUNCTION(F_SplashShowVideo);
BUILTIN_FUNCTION(F_SplashShowImage);
BUILTIN_FUNCTION(F_SplashShowText);
BUILTIN_FUNCTION(F_ShowImage);
BUILTIN_FUNCTION(F_ShowVideo);
BUILTIN_FUNCTION(F_ShowText);
