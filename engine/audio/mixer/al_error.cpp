#include "engine/audio/mixer/al_error.h"

#include "engine/audio/mixer/alc_context.h"

namespace zezurava {

namespace {

// A thread keeps the codes of the last few contexts it raised errors on;
// the engine uses one context, so a handful of slots never runs out.
constexpr int kSlots = 4;

struct ErrorSlot {
    uint64_t serial;
    ALenum code;
};

thread_local ErrorSlot t_Slots[kSlots];
thread_local int t_NextVictim = 0;

}  // namespace

void SetError(ALCcontext* context, ALenum code) {
    if (context == nullptr) return;
    context->error.store(code, std::memory_order_relaxed);
    ErrorSlot* free = nullptr;
    for (ErrorSlot& slot : t_Slots) {
        if (slot.serial == context->serial) {
            slot.code = code;
            return;
        }
        if (free == nullptr && slot.code == AL_NO_ERROR) free = &slot;
    }
    if (free == nullptr) {
        free = &t_Slots[t_NextVictim];
        t_NextVictim = (t_NextVictim + 1) % kSlots;
    }
    *free = ErrorSlot{context->serial, code};
}

ALenum TakeError(uint64_t contextSerial) {
    if (contextSerial == 0) return AL_NO_ERROR;
    for (ErrorSlot& slot : t_Slots) {
        if (slot.serial == contextSerial) {
            ALenum code = slot.code;
            slot.code = AL_NO_ERROR;
            return code;
        }
    }
    return AL_NO_ERROR;
}

}  // namespace zezurava
