// Platform hooks that other platforms fill in and that do nothing here. The
// callers keep the calls and rely on the answers given.
#pragma once

class IniFile;

void Platform_Init();
void Platform_Shutdown();
// Receives the parsed "options.ini".
void Platform_ReadOptions(IniFile* options);
// Opening a document or web page: not possible here (false).
bool Platform_Execute(const char* program, const char* arguments, bool wait);
// Running a program: not possible here (false).
bool Platform_ExecuteProgram(const char* program, const char* arguments, bool wait);
// Removes no folder.
void Platform_RemoveDirectory(const char* path);
bool Platform_SwapVertexColours();
void Platform_SetWindowMinWidth(int width);
void Platform_SetWindowMaxWidth(int width);
void Platform_SetWindowMinHeight(int height);
void Platform_SetWindowMaxHeight(int height);
bool Platform_IsSupported();
int Platform_Stub0();
void Platform_Nop();

// A new memory-manager copy of an environment variable, or null when unset.
char* Env_GetVariable(const char* name);
// This platform has no temporary folder of its own: null.
char* Platform_GetTempDirectory();
// A new memory-manager text "<temp folder>\a<number><suffix>" whose number
// (a draw below 100000) names nothing in the save area or the bundle yet.
// With no temporary folder the name starts at "\a". Null when every draw
// of a long run named an existing file.
char* Platform_GetUniqueTempName(const char* suffix);
