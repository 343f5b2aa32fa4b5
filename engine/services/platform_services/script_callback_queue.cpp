// The script callback queue: calls that platform services ask for from any
// thread, run by the asynchronous sweep on the main thread. The calls are a
// flat sequence in one ds queue: script index, value count, the values.
#include <cmath>
#include <vector>

#include "engine/data/ds_services.h"
#include "engine/foundation/mutex.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "engine/script/script_value.h"
#include "engine/services/platform_services.h"

namespace {

// Held for a whole push or dispatch, before the ds lock ("comskrlcallbacks"
// before "DsMutex"). Recursive: a script the dispatch runs may push a call,
// which the same dispatch then serves.
Mutex& CallbackLock() {
    static Mutex mutex("comskrlcallbacks");
    return mutex;
}

int32_t g_ScriptCallbackQueueQueue = -1;

double AsReal(const ScriptValue& v) {
    switch (v.kind()) {
        case ValueKind::Real:
        case ValueKind::Bool: return v.real;
        case ValueKind::Int32: return v.i32;
        case ValueKind::Int64: return static_cast<double>(v.i64);
        default: return 0;
    }
}

void EnqueueReal(double value) { DsQueue_EnqueueValues(g_ScriptCallbackQueueQueue, 1, static_cast<const char*>(nullptr), value); }

}  // namespace

void SocialQueue_Push(int32_t script, int32_t count, const ScriptValue* values) {
    MutexGuard lock(CallbackLock());
    if (g_ScriptCallbackQueueQueue == -1) g_ScriptCallbackQueueQueue = DsQueue_CreateEmpty();
    if (count < 0 || values == nullptr) count = 0;
    EnqueueReal(script);
    EnqueueReal(count);
    for (int32_t i = 0; i < count; ++i) {
        const char* text = ScriptValue_Text(&values[i]);
        if (text != nullptr)
            DsQueue_EnqueueValues(g_ScriptCallbackQueueQueue, 1, text, 0.0);
        else
            EnqueueReal(AsReal(values[i]));
    }
}

void SocialQueue_Dispatch() {
    MutexGuard lock(CallbackLock());
    if (g_ScriptCallbackQueueQueue == -1) return;
    while (DsQueue_SizeByIndex(g_ScriptCallbackQueueQueue) > 0) {
        ScriptValue head = ScriptValue::Undefined();
        DsQueue_DequeueValue(g_ScriptCallbackQueueQueue, head);
        // A damaged sequence: values are dropped one by one until a script
        // index (a real of 0 or more) comes up.
        const bool isIndex = head.kindWord == static_cast<uint32_t>(ValueKind::Real) && head.real >= 0 &&
                             head.real < 2147483648.0;
        const double index = head.real;
        ScriptValue_Clear(&head);
        if (!isIndex) continue;

        ScriptValue countValue = ScriptValue::Undefined();
        DsQueue_DequeueValue(g_ScriptCallbackQueueQueue, countValue);
        const double wanted = countValue.is(ValueKind::Real) ? std::trunc(countValue.real) : 0;
        ScriptValue_Clear(&countValue);
        // Mended: a damaged count was trusted as the argument array's length;
        // no call takes more values than the queue still holds.
        const int32_t left = DsQueue_SizeByIndex(g_ScriptCallbackQueueQueue);
        const int32_t count = wanted > 0 ? (wanted < left ? static_cast<int32_t>(wanted) : left) : 0;
        std::vector<ScriptValue> values(static_cast<size_t>(count), ScriptValue::Undefined());
        for (ScriptValue& v : values) DsQueue_DequeueValue(g_ScriptCallbackQueueQueue, v);

        ScriptArguments arguments{count, values.data()};
        ScriptValue scratch = ScriptValue::Undefined();
        const bool happenedBefore = Error_State().happened;
        Error_SetHappened(false);
        Script_Execute(static_cast<int32_t>(index), nullptr, nullptr, count, &scratch, &arguments);
        const bool failed = Error_State().happened;
        Error_SetHappened(failed || happenedBefore);
        ScriptValue_Free(&scratch);
        for (ScriptValue& v : values) ScriptValue_Clear(&v);
        if (failed) {
            const RefString* text = Error_State().lastText;
            Error_Report(text != nullptr && text->text != nullptr ? text->text : "", false);
        }
    }
}

int32_t SocialQueue_Handle() { return g_ScriptCallbackQueueQueue; }

// The queue's ds container is freed with the others; only its handle is kept here.
void SocialQueue_Forget() {
    MutexGuard lock(CallbackLock());
    g_ScriptCallbackQueueQueue = -1;
}
