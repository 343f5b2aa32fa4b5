// Native library calls: functions of shared libraries defined once by
// library, symbol, argument kinds and result kind, then called with script
// values converted to C doubles and C strings. A function's number is its
// place in the process-wide table; entries stay until the table is freed.
#pragma once

#include <cstdint>
#include <string>

struct ScriptValue;

constexpr int32_t kExternalMaxArguments = 16;
// Above this many arguments every argument must be a real.
constexpr int32_t kExternalMaxMixedArguments = 4;

// Opens the library `name`, looked for in the save area, then in the bundle
// folder, else by the name as it stands. An already open library of the same
// resolved path is shared. The resolved path goes to *resolvedPath (when not
// null); null after the console line "error trying to load <path> - <why>".
void* External_LoadLibrary(const char* name, std::string* resolvedPath);

// Defines a function; its number, or -1 when the library or symbol cannot be
// found or the signature is not one the call layer has (more than 16
// arguments, or a string argument among more than 4). A library that does not
// open under its name is tried with the part from its last '.' replaced by
// the forms "<base>.so", "lib<base>.so", "<base>_linux.so" and
// "lib<base>_linux.so". A symbol whose name contains "RegisterCallbacks" is
// called at once with the four engine callbacks (event post, map create, add
// real, add string).
// argumentKinds: argumentCount entries, 0 real, any other value string.
// resultKind: 0 real, 1 string.
int32_t External_Define(const char* library, const char* symbol, int32_t callType, int32_t argumentCount,
                        const int32_t* argumentKinds, int32_t resultKind);

// Calls function `number`; always sets the result (real 0 when nothing is
// called: unknown number, argument count other than the definition's, freed
// library, or calls switched off).
void External_Call(int32_t number, int32_t argumentCount, ScriptValue* arguments, ScriptValue* result);

// Closes the library opened under exactly that resolved path; its functions
// stay defined and answer real 0 until it is defined again.
void External_Free(const char* libraryPath);

// The "-ext" switch: while set no native function runs and calls answer real 0.
void External_SetCallsDisabled(bool disabled);
bool External_CallsDisabled();

// Number of defined functions.
int32_t External_Count();
// Empties the table (libraries stay loaded); the restart loop and tests.
void External_FreeAll();

// external_define, external_call, external_free, external_define0..8 and
// external_call0..8, in that order (the miscellaneous registrar calls it
// unless the run is sandboxed).
void External_RegisterBuiltins();
