// Registration of the ds builtins (stacks, queues, lists, maps, priority
// queues, grids, ds_set_precision and ds_exists) with the builtin registry.
#pragma once

#include <string>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_value.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"

// Registers every ds builtin (and, through DataStructures_Init, the ds
// containers as a root source of the collector).
void DataStructures_RegisterBuiltins();
// Makes every object held in a ds container a collector root; idempotent.
void DataStructures_Init();

void DsStack_RegisterBuiltins();
void DsQueue_RegisterBuiltins();
void DsList_RegisterBuiltins();
void DsMap_RegisterBuiltins();
void DsPriority_RegisterBuiltins();
void DsGrid_RegisterBuiltins();

// The live container named by argument i, or null after reporting
// "Data structure with index does not exist.".
template <typename T>
T* Ds_Arg(DsHandleTable<T>& table, ScriptValue* args, int i) {
    T* c = table.Get(DVGI32(args, i));
    if (c == nullptr) Ds_ReportBadHandle();
    return c;
}

inline void Ds_SetReal(ScriptValue& result, double d) {
    DsValue_Release(&result);
    result.setReal(d);
}

inline void Ds_SetText(ScriptValue& result, const std::string& text) { ScriptValue_SetString(&result, text.c_str()); }

// The legacy flag of the read builtins: present only with exactly three arguments.
inline bool Ds_LegacyInt(int argc, ScriptValue* args) { return argc == 3 && DVGI32(args, 2) > 0; }
