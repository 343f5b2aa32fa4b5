// Values that hold new script objects.
#include "engine/script/object.h"
#include "engine/script/script_value.h"

// Objects made here keep their variables in a property map (no flat slots),
// so their slot count only records the size the game declared; it matches
// the one script references are made with.
namespace {
constexpr uint32_t kScriptObjectSlotCount = 0;
}

void ScriptValue_MakeObject(ScriptValue* v) {
    v->obj = DVObjectBase_Alloc(kScriptObjectSlotCount, ValueKind::Unset, false);
    v->flags = 0;
    v->kindWord = static_cast<uint32_t>(ValueKind::Object);
}

void ScriptValue_MakeScriptRef(ScriptValue* v) {
    v->obj = new CScriptRef();
    v->flags = 0;
    v->kindWord = static_cast<uint32_t>(ValueKind::Object);
}
