// Secure map files and buffers: a map's JSON text, base64-encoded, behind an
// 80-character header derived from the machine id, and followed by a seal
// ('.' and 40 hexadecimal digits) over header and text. A load accepts only
// text whose header is this machine's and whose seal matches.
#pragma once

#include <cstdint>
#include <string>

// Where the machine id comes from: a new memory-manager text in *out. The
// platform installs its reader at start-up; tests set their own.
using MachineIdSource = void (*)(char** out);
void DsMapSecure_SetMachineIdSource(MachineIdSource source);

// The 80-character header of this machine, in a new memory-manager block
// of 81 bytes the caller frees.
char* DsMapSecure_MakeHeader();
// True when the first 80 characters of text are this machine's header.
bool DsMapSecure_CheckHeader(const char* text);

// The whole secure text of a map (an empty object for a handle that names
// no live map).
std::string DsMapSecure_Encode(int32_t mapHandle);
// The handle of a new map decoded from a secure text of length bytes, or -1
// when the header is not this machine's, the seal does not match or the
// text holds no JSON object.
int32_t DsMapSecure_Decode(const char* text, int64_t length);

void DsMapSecure_RegisterBuiltins();
