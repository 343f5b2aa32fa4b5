/*
 * Owns one event's code object. Load reads a code index from a binary image entry and allocates a
 * CCode, and Execute runs that code. Clear, which both Load and the destructor call, frees the
 * code and resets the owner to -1.
 */
#include "engine/instance/event.h"

#include "engine/instance/instance.h"
#include "engine/script/code.h"
#include "engine/script/current_event.h"

CEvent::~CEvent() { Clear(); }

void CEvent::Clear() {
    delete code;
    code = nullptr;
    owner = -1;
}

namespace {

// Reads little-endian, byte by byte, so the image needs no alignment.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Subtracting only after checking offset <= imageSize avoids wraparound: with imageSize 100,
// offset 96 and size 8, the check fails because 8 > 4.
bool Fits(uint32_t imageSize, uint32_t offset, uint64_t size) {
    return offset <= imageSize && size <= imageSize - offset;
}

}  // namespace

bool CEvent::Load(const uint8_t* image, uint32_t imageSize, uint32_t entryOffset) {
    Clear();
    if (!image || !Fits(imageSize, entryOffset, 8)) return false;
    // An action count of zero is a valid empty event.
    if (ReadU32(image + entryOffset + 4) == 0) return true;
    if (!Fits(imageSize, entryOffset, 12)) return false;
    uint32_t action = ReadU32(image + entryOffset + 8);
    if (!Fits(imageSize, action, 36)) return false;
    code = new CCode(static_cast<int32_t>(ReadU32(image + action + 32)), 0);
    return true;
}

void CEvent::Execute(CInstance* self, CInstance* other) {
    if (!code) return;
    // Action arguments are not relative unless the action says so.
    const uint8_t relative = CurrentEvent.relative;
    // The saved flag is put back after the call, so the caller keeps its own value.
    CurrentEvent.relative = 0;
    ScriptValue result;
    result.setUndefined();
    Code_Execute(self, other, code, &result, 1);
    ScriptValue_Free(&result);
    CurrentEvent.relative = relative;
}
