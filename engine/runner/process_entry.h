// Process entry: banner, command line, working directory and the restart loop.
//
// One pass of the loop starts the memory manager, parses the command line,
// initialises and starts the runner, shows the splash, runs the main loop,
// shuts everything down and, when a game handed over to another game,
// builds the next command line and runs again in the same process.
#pragma once

#include <cstdint>

constexpr int32_t kCommandLineSize = 8192;
constexpr int32_t kRelaunchCommandLineSize = 4096;

struct CompiledCodeDescriptor;

// The process's whole run with the game compiled into the executable (its
// descriptor, filled by the game library); answers the exit code (0 after a
// normal end).
int Runner_Main(int argc, char** argv, const CompiledCodeDescriptor& game);

// Joins the arguments after the program name into one command line (an
// argument holding a blank or a tab in double quotes, each followed by a
// blank) and appends "-game game.unx". Arguments that would not fit in
// kCommandLineSize bytes are left out with a warning. A new memory-manager block.
char* CommandLine_Build(int argc, char** argv);

// Makes the executable's folder the working directory; false when the path
// is unknown or the change failed (the working directory then stays).
bool Runner_EnterExeDirectory();

// Hand-over between games.
struct GameHandOver {
    char* commandLine;    // the text the next parse reads (memory-manager block)
    char* nextGame;       // game to run after this pass, or null
    char* returnGame;     // game the next one returns to ("-exit"), or null
    bool launchedByGame;  // this pass was started by another game
};
extern GameHandOver g_GameHandOver;

// Asks for a hand-over: next runs after this pass, then returnGame (may be null).
void Runner_SetNextGame(const char* next, const char* returnGame);
// Builds the next command line and sets the restart request when a next
// game is set; otherwise does nothing.
void Runner_PrepareRelaunch();
