// Where the game's files live. Names are short relative names that map to
// one of two places:
//   - the bundle, the read-only folder "assets/" beside the executable (the
//     process entry makes that folder the working directory);
//   - the save area "$HOME/.config/<project>//", where everything the game
//     writes goes.
// Both mappings lower-case the name (code points below 256) and turn '\'
// into '/'. A name never leaves its place through ".." components: they are
// resolved inside the place. Reads that may use either place try the save
// area first. New texts come from the memory manager; callers free them.
#pragma once

#include <cstdint>

// Writes the save-area path of name into out (outSize bytes). Answers 0; -1
// with an empty text for a null name or a path that does not fit.
int LoadSave_SaveAreaPath(char* out, int outSize, const char* name);
// Writes the bundle path of name into out; answers as LoadSave_SaveAreaPath.
int LoadSave_BundlePath(char* out, int outSize, const char* name);

// Whole files: a new buffer of size + 1 bytes whose last byte is zero, or
// null when the file cannot be opened (or is not a regular file). The size
// goes to *size when size is not null.
char* LoadSave_ReadWholeFile(const char* path, int32_t* size);
char* LoadSave_ReadSaveFile(const char* name, int32_t* size);
char* LoadSave_ReadBundleFile(const char* name, int32_t* size);
// The save-area copy of name when the save area holds one, else the bundle's.
char* LoadSave_ReadAnyFile(const char* name, int32_t* size);
// Writes length bytes as the whole save-area file of name (through a
// temporary file renamed over it, so the old file stays whole until the new
// one is complete), creating the
// folders on the way. False when the file cannot be created or not every
// byte reached it.
bool LoadSave_WriteSaveFile(const char* name, const void* data, int32_t length);
// The same for a path already mapped (LoadSave_SaveAreaPath): touches no
// state of the engine, so a worker thread may write a file the main thread
// named.
bool LoadSave_WriteWholeFileAt(const char* path, const void* data, int32_t length);

// True when the mapped path exists (file or folder).
bool LoadSave_SaveFileExists(const char* name);
bool LoadSave_BundleFileExists(const char* name);
// Save area first, then bundle.
bool File_Exists(const char* name);
// True when the save-area file was removed.
bool LoadSave_DeleteSaveFile(const char* name);
// Size of the file at a full path; -1 when it cannot be opened.
int32_t LoadSave_FileSize(const char* path);

bool Path_Exists(const char* path);
bool Directory_Exists(const char* path);
// Creates a folder and its missing parents (mode 0775). One trailing
// separator is ignored; a path shorter than 3 characters counts as present;
// a path without a separator has no parent to create and answers false
// unless it exists. True when the folder exists afterwards.
bool Directory_CreatePath(const char* path);

// New text before the last '\' or '/'; empty when there is none or it is the
// first character.
char* Path_GetDirectory(const char* path);
// New text after the last '\' or '/'; the whole text when there is none.
char* Path_GetFileName(const char* path);
// New text from the last '.' (dot included); empty when there is none.
char* Path_GetExtension(const char* path);
// New copy of the whole text (this platform has no drive part).
char* Path_GetDrive(const char* path);
// True when 0 < position < length and the character there is '/' or '\'.
bool Path_IsSeparatorAt(const char* path, int position);
// Removes one trailing '/' or '\' from a text of at least 2 characters.
void Path_StripTrailingSeparator(char* path);

// "assets/".
const char* Platform_GetBundleDirectory();
// "$HOME/.config/<project>//", created on first use and kept; the empty text
// while HOME is unset or no project name is known (the next call tries again).
const char* Platform_GetSaveDirectory();
// New one-byte empty text.
char* String_NewEmpty();

// The project name from the game file's header; the save area is named after it.
void LoadSave_SetProjectName(const char* name);
// The game's unrestricted-files option: names outside the bundle and the save
// area are then used as they stand.
void LoadSave_SetUnrestrictedFiles(bool unrestricted);
// The allowed-path list (names the player picked in file dialogs, folders
// of asynchronous saves): a name it accepts is used as it stands. The file
// services install their list's matcher at start-up; null accepts nothing.
using FileWhitelistMatcher = bool (*)(const char* name);
void LoadSave_SetWhitelistMatcher(FileWhitelistMatcher matcher);
// Forgets the save prefix so the next Platform_GetSaveDirectory builds it again.
void LoadSave_ResetSaveDirectory();
