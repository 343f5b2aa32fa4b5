// For-in iteration: the enumerable property names of an object and of its
// prototypes, each name once unless a nearer object shadows it with another
// value. Compiled code drives a loop with "@@ForInIterator@@",
// "@@ForInIteratorGetNext@@" and "@@ForInIteratorDelete@@"; the loop keeps
// the iterator as a value of kind Iterator whose payload is the record.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

struct DVObjectBase;
class CInstance;

struct JS_ForInIterator {
    // phase 0 (property map), position 0, both flags clear, no first object
    // and no prototype iterator; finished at once when the object has no
    // properties to list.
    JS_ForInIterator(DVObjectBase* object, int32_t attributeMask);
    ~JS_ForInIterator();  // frees the prototype iterators it still owns
    JS_ForInIterator(const JS_ForInIterator&) = delete;
    JS_ForInIterator& operator=(const JS_ForInIterator&) = delete;

    static void* operator new(size_t size);
    static void operator delete(void* block);

    // The next raw name (a String) and a plain copy of its cell (Unset for a
    // deleted property); false when finished.
    bool NextName(ScriptValue* name, ScriptValue* cell);
    // The next name to give the loop (the caller releases it); false when finished.
    bool Next(ScriptValue* name);

    DVObjectBase* object;
    int32_t phase;          // 0 property-map names, 1 element store, 2 finished
    int32_t position;       // names listed so far in the current phase
    int32_t attributeMask;  // 0 lists every present property
    bool walkPrototypes;
    bool includeInternalNames;  // when clear, names of 3+ characters starting "[[" are skipped
    DVObjectBase* firstObject;  // the object the loop started from; null in the outermost record
    JS_ForInIterator* prototypeIterator;
};
static_assert(sizeof(JS_ForInIterator) == 40, "JS_ForInIterator layout");

void F_JS_ForInIterator(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_ForInIteratorGetNext(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_ForInIteratorDelete(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Frees the iterators of loops that never reached their delete (end of a
// pass; tests).
void JS_ForIn_Reset();
