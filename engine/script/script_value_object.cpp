// Values that hold new script objects.
#include "engine/script/object.h"
#include "engine/script/script_value.h"
#include "engine/script/variable_names.h"

// Objects made here keep their variables in a property map (no flat slots);
// their slot count records the instance-variable count the game declared.
void ScriptValue_MakeObject(ScriptValue* v) {
    v->obj = DVObjectBase_Alloc(static_cast<uint32_t>(Code_Variable_InstanceSlotCount()), ValueKind::Unset, false);
    v->flags = 0;
    v->kindWord = static_cast<uint32_t>(ValueKind::Object);
}

void ScriptValue_MakeScriptRef(ScriptValue* v) {
    v->obj = new CScriptRef();
    v->flags = 0;
    v->kindWord = static_cast<uint32_t>(ValueKind::Object);
}
