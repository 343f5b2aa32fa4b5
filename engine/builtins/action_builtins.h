// The action_* builtins: the script form of the editor's drag-and-drop
// actions. Each works on the calling instance, reads its arguments, applies
// the relative flag and calls the operation the ordinary builtins use.
// Operations of the areas below are called directly; those of the runner
// (rooms, the game, saves, the splash settings, high scores, score, lives,
// health and the captions) through the hooks the runner installs when it
// starts.
#pragma once

#include <cstdint>

#include "engine/script/builtin_variables.h"

// What the actions need of the runner, the area above this one. The runner
// installs it with its providers (Runner_InstallProviders); every entry must
// be set.
struct ActionRunnerHooks {
    // room_goto, room_restart, room_goto_previous, room_goto_next.
    void (*roomGoto)(int32_t room) = nullptr;
    void (*roomRestart)() = nullptr;
    void (*roomGotoPrevious)() = nullptr;
    void (*roomGotoNext)() = nullptr;
    // game_end (the exit code untouched), game_restart; game_save and
    // game_load with the file name, null when the argument is no string.
    void (*gameEnd)() = nullptr;
    void (*gameRestart)() = nullptr;
    void (*gameSave)(const char* file) = nullptr;
    void (*gameLoad)(const char* file) = nullptr;
    // splash_set_fullscreen and splash_set_main.
    void (*splashSetFullscreen)(bool fullscreen) = nullptr;
    void (*splashSetMain)(bool inMainWindow) = nullptr;
    // draw_highscore in the current font, and highscore_clear.
    void (*highscoreDraw)(int32_t left, int32_t top, int32_t right, int32_t bottom) = nullptr;
    void (*highscoreClear)() = nullptr;
    // The run state's values as their built-in variables read and set them
    // (lives and health run the game's No More Lives and No More Health
    // events when they run out).
    BuiltinVariableGetter getScore = nullptr, getLives = nullptr, getHealth = nullptr;
    BuiltinVariableSetter setScore = nullptr, setLives = nullptr, setHealth = nullptr;
    // show_score, caption_score, show_lives, caption_lives, show_health,
    // caption_health: the arguments of action_set_caption in order.
    BuiltinVariableSetter setCaption[6] = {};
    BuiltinVariableSetter setCursorSprite = nullptr;
};

// Takes the runner's hooks; a table with an entry missing is a fatal error.
// Before the hooks are installed an action that needs one is a fatal error
// too.
void Action_SetRunnerHooks(const ActionRunnerHooks& hooks);

// Slots of the action particle system.
constexpr int32_t kActionParticleSlots = 16;

// Registers every action (the particle slots are cleared first).
void InitActionFunctions();

// The action particle state (tests and the debugger).
int32_t Action_ParticleSystem();
// The id held by a type or emitter slot; slots outside 0 to 15 hold nothing
// (answered as -1).
int32_t Action_ParticleTypeSlot(int32_t slot);
int32_t Action_ParticleEmitterSlot(int32_t slot);

// The colours of action_draw_health's tables (red in the low byte).
uint32_t Action_HealthBackColour(int32_t index);
// The bar's colours at health 0, 50 and 100.
void Action_HealthBarColours(int32_t index, uint32_t out[3]);
