/*
 * Implements the script builtins that query and change room layers, their elements and the forced
 * draw depth. Each F_ function reads its arguments through the DVG getters and resolves a layer or
 * element in the room given by Layer_GetTargetRoom. It then writes a real, a string or an array
 * into result. Most builtins first free result and set it to -1, so a bad count, a missing room or
 * a missing layer returns -1 unless a later default overrides it. The forced-depth flag and value
 * are file-level state, read by the accessors and the builtins and cleared by LayerBuiltins_Reset
 * together with the target room. RegisterLayers binds every builtin to its script name, and
 * InitLayerFunctions runs it before the other registrars.
 */
#include "engine/room/layer_builtins.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/room/layer.h"
#include "engine/room/room.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

// Shared by Layer_SetForcedDrawDepth, the accessors and the layer_is_draw_depth_forced and
// layer_get_forced_depth builtins; these start-up values are the ones LayerBuiltins_Reset
// restores.
bool g_ForcedDepthOn = false;
float g_ForcedDepth = 0.0f;

}  // namespace

bool Layer_IsDrawDepthForced() { return g_ForcedDepthOn; }
float Layer_GetForcedDrawDepth() { return g_ForcedDepth; }
void Layer_SetForcedDrawDepth(bool forced, float depth) {
    g_ForcedDepthOn = forced;
    // The depth is clamped whether or not forcing is on: 20000 is stored as 16000 and -20000 as
    // -16000.
    g_ForcedDepth = std::clamp(depth, -16000.0f, 16000.0f);
}
// Restores the start-up state: target room index -1, forcing off, depth 0.
void LayerBuiltins_Reset() {
    Layer_SetTargetRoomIndex(-1);
    g_ForcedDepthOn = false;
    g_ForcedDepth = 0.0f;
}

namespace layer_builtins {

// Returns false after showing the caller's own message, so the builtin can return at once with
// result still at its default.
bool CountIsOr(int argc, int want, const char* message) {
    if (argc == want) return true;
    Error_Show(message, false);
    return false;
}

bool CountIs(int argc, int want, const char* name) {
    if (argc == want) return true;
    // The name is formatted into 160 bytes; snprintf truncates a longer message instead of
    // overrunning.
    char message[160];
    std::snprintf(message, sizeof message, "%s() - wrong number of arguments", name);
    Error_Show(message, false);
    return false;
}

// A null room returns null before any argument is read, so builtins that pass
// Layer_GetTargetRoom() straight in fail quietly when there is no target room. Only a String value
// is looked up by name; any other kind is converted to an int32 id.
CLayer* FindLayerArg(CRoom* room, ScriptValue* args, int index) {
    if (room == nullptr) return nullptr;
    if (args[index].is(ValueKind::String)) return Layer_FindByName(room, DVGS(args, index));
    return Layer_Find(room, DVGI32(args, index));
}

CLayerElement* FindElementArg(CRoom* room, ScriptValue* args, int index, uint32_t kind) {
    if (room == nullptr) return nullptr;
    // The element is found by id across the room. A kind of 0 accepts any element, and a kind
    // mismatch is treated as not found.
    CLayerElement* e = Layer_FindElement(room, DVGI32(args, index), nullptr);
    if (e == nullptr || (kind != 0 && e->kind != kind)) return nullptr;
    return e;
}

// Walks the list from the head and returns the first match, so later elements with the same id are
// never reached.
CLayerElement* FirstElementWithId(CLayer* layer, int32_t id) {
    if (layer == nullptr) return nullptr;
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next)
        if (e->id == id) return e;
    return nullptr;
}

// Releases whatever result held before, then makes it an array that owns its elements. A count of
// 0 leaves an empty array.
void MakeRealArray(ScriptValue& result, const double* values, int32_t count) {
    ScriptValue_Free(&result);
    result.i64 = 0;
    result.arr = RefArray_Create(&result);
    result.flags = 0;
    result.kindWord = static_cast<uint32_t>(ValueKind::Array);
    // Filling from the highest index means the first write sizes the array. For values {3, 7},
    // index 1 receives 7 and then index 0 receives 3.
    for (int32_t i = count - 1; i >= 0; --i) {  // the last first: one growth
        ScriptValue v = ScriptValue::Real(values[i]);
        RefArray_SetElement(&result, &v, i);
    }
}

}  // namespace layer_builtins

namespace {

using namespace layer_builtins;

// The common failure value; the free comes first so a string or array left in result is released
// before being overwritten.
void LayerBuiltinsSetMinusOne(ScriptValue& result) {
    ScriptValue_Free(&result);
    result.setReal(-1.0);
}

// Looks the layer up by name only, since arg 0 is always read as a string. No room or an unknown
// name leaves -1.
BUILTIN_FUNCTION(F_LayerGetId) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 1, "layer_get_id() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = Layer_FindByName(room, DVGS(args, 0));
    if (layer) result.setReal(layer->id);
}

// Dynamic layers are skipped, and the ids come out in the room's layer-list order. With a depth
// filter and no match the array is [-1]; without a filter an empty room gives an empty array.
void LayerIdsArray(ScriptValue& result, CRoom* room, bool atDepth, int32_t depth) {
    std::vector<double> ids;
    for (CLayer* l = room->layerFirst; l != nullptr; l = l->next)
        if (!l->dynamic && (!atDepth || l->depth == depth)) ids.push_back(l->id);
    if (atDepth && ids.empty()) ids.push_back(-1.0);
    MakeRealArray(result, ids.data(), static_cast<int32_t>(ids.size()));
}

BUILTIN_FUNCTION(F_LayerGetIdAtDepth) {
    const double none = -1.0;
    CRoom* room = Layer_GetTargetRoom();
    // The room is checked before the argument count, and both failures return the array [-1]
    // rather than the plain -1.
    if (room == nullptr) return MakeRealArray(result, &none, 1);
    if (!CountIsOr(argc, 1, "layer_get_id_at_depth() - takes a single argument"))
        return MakeRealArray(result, &none, 1);
    LayerIdsArray(result, room, true, DVGI32(args, 0));
}

BUILTIN_FUNCTION(F_LayerGetDepth) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 1, "layer_get_depth() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (layer == nullptr) {
        MainConsole->Output("layer_get_depth() - layer not found in current room\n");
        return;
    }
    result.setReal(layer->depth);
}

// At least one argument is required. The name (arg 1) is read only when a second argument is
// present; otherwise Layer_Create receives null.
BUILTIN_FUNCTION(F_LayerCreate) {
    LayerBuiltinsSetMinusOne(result);
    if (argc < 1) {
        Error_Show("layer_create() - must have at least 1 argument", false);
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    const int32_t depth = DVGI32(args, 0);
    const char* name = argc >= 2 ? DVGS(args, 1) : nullptr;
    CLayer* layer = Layer_Create(room, depth, name);
    if (layer == nullptr) {
        Error_Show("layer_create() - can't create layer", false);
        return;
    }
    // An unnamed layer is named "_layer_" plus its id in hex, so id 26 becomes "_layer_1a". The 16
    // bytes hold the 7-character prefix, up to 8 hex digits and the terminator.
    if (argc < 2) {
        char generated[16];
        std::snprintf(generated, sizeof generated, "%s_%x", "_layer", static_cast<unsigned>(layer->id));
        Layer_SetName(layer, generated);
    }
    result.setReal(layer->id);
}

BUILTIN_FUNCTION(F_LayerDestroy) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 1, "layer_destroy() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (layer == nullptr) {
        MainConsole->Output("layer_destroy() - layer not found in current room\n");
        return;
    }
    // The layer is destroyed by the id of the resolved layer, so a name argument works too; result
    // stays -1 on success.
    Layer_Destroy(room, layer->id);
}

BUILTIN_FUNCTION(F_LayerDestroyInstances) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 1, "layer_destroy_instances() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (layer == nullptr) {
        MainConsole->Output("layer_destroy_instances() - can't find specified layer\n");
        return;
    }
    // Only instance elements are released. After a release e is not read again; the walk resumes
    // from the saved predecessor's next, or from the head when e was first.
    for (CLayerElement* e = layer->first; e != nullptr;) {
        if (e->kind != LayerElementKind::Instance) {
            e = e->next;
            continue;
        }
        CLayerElement* before = e->previous;
        Layer_ReleaseElement(room, layer, e, true);
        e = before ? before->next : layer->first;
    }
}

BUILTIN_FUNCTION(F_LayerAddInstance) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 2, "layer_add_instance() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (layer == nullptr) {
        Error_Show("layer_add_instance() - could not find specified layer in current room", false);
        return;
    }
    const int32_t id = DVGI32(args, 1);
    // In the current room a live instance is moved onto the layer. For any other target room only
    // an element that records the instance id is inserted.
    if (room == Room_Current()) {
        // A negative id is treated as not found without a lookup.
        CInstance* instance = id >= 0 ? Instance_FindById(id) : nullptr;
        if (instance == nullptr) {
            Error_Show("layer_add_instance() - could not find specified instance", false);
            return;
        }
        // An instance already on a layer is detached first. If its recorded layer no longer exists
        // in the room, only its layer flag and layer id are cleared.
        if (instance->flags & InstanceFlag::OnLayer) {
            if (CLayer* old = Layer_Find(room, instance->layerId)) {
                Layer_RemoveInstanceFromLayer(room, old, instance);
            } else {
                instance->flags &= ~InstanceFlag::OnLayer;
                instance->layerId = -1;
            }
        }
        Layer_AddInstance(room, layer, instance);
        return;
    }
    // Outside the current room the instance is found through the room's instance map. Its old
    // element is removed only when that layer is still registered in the room under the same id
    // and pointer.
    if (CLayerInstanceElement** mapped = room->instanceMap->Find(id)) {
        CLayer* old = *mapped && (*mapped)->layer ? (*mapped)->layer : nullptr;
        if (old != nullptr && old->id != -1 && Layer_Find(room, old->id) == old)
            Layer_RemoveInstanceById(room, old, id);
    }
    // The new element has no instance pointer, only the id, and gets a fresh element id before
    // insertion.
    CLayerInstanceElement* element = Layer_NewInstanceElement();
    element->instanceId = id;
    element->instance = nullptr;
    element->id = Layer_NextElementId();
    Layer_InsertElement(room, layer, element, false);
}

BUILTIN_FUNCTION(F_LayerHasInstance) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 2, "layer_has_instance() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (layer == nullptr) {
        MainConsole->Output("layer_has_instance() - could not find specified layer in current room\n");
        return;
    }
    const int32_t value = DVGI32(args, 1);
    // Values above 99999 are treated as instance ids; smaller values are object indices. A miss in
    // either path leaves -1 rather than 0.
    if (value > 99999) {
        CInstance* instance = Instance_FindById(value);
        if (instance == nullptr) {
            MainConsole->Output("layer_has_instance() - could not find specified instance\n");
            return;
        }
        if ((instance->flags & InstanceFlag::OnLayer) && instance->layerId == layer->id) result.setReal(1.0);
        return;
    }
    // An object index matches an instance element whose live instance has that object index or
    // whose object has it as an ancestor. Elements without a live instance are skipped.
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        if (e->kind != LayerElementKind::Instance) continue;
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
        if (instance == nullptr) continue;
        CObject* object = Object_Lookup(instance->objectIndex);
        if (instance->objectIndex == value || (object != nullptr && object->HasAncestor(value))) {
            result.setReal(1.0);
            return;
        }
    }
}

BUILTIN_FUNCTION(F_LayerSetVisible) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 2, "layer_set_visible() - wrong number of arguments")) return;
    CLayer* layer = FindLayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) {
        // The console line is printed only when a target room exists; with no room the call is
        // silent.
        if (Layer_GetTargetRoom())
            MainConsole->Output("layer_set_visible() - could not find specified layer in current room\n");
        return;
    }
    layer->visible = DVGB(args, 1);
}

BUILTIN_FUNCTION(F_LayerGetVisible) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 1, "layer_get_visible() - wrong number of arguments")) return;
    // Once the count is valid the default becomes 0, so a missing layer reads as hidden while a
    // bad count still returns -1.
    result.setReal(0.0);
    CLayer* layer = FindLayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) {
        if (Layer_GetTargetRoom())
            MainConsole->Output("layer_get_visible() - could not find specified layer in current room\n");
        return;
    }
    result.setReal(layer->visible ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(F_LayerExists) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 1, "layer_exists() - wrong number of arguments")) return;
    // A missing target room also yields 0, because FindLayerArg returns null for it.
    result.setReal(FindLayerArg(Layer_GetTargetRoom(), args, 0) != nullptr ? 1.0 : 0.0);
}

// The plain field setters and getters of a layer: a missing layer is silent.
enum class LayerField { X, Y, HSpeed, VSpeed, ScriptBegin, ScriptEnd, Shader };

// F is a template argument, so each instantiation assigns exactly one field. The new value is
// always arg 1.
template <LayerField F>
void SetField(CLayer* layer, ScriptValue* args) {
    switch (F) {
        case LayerField::X: layer->x = DVGF(args, 1); break;
        case LayerField::Y: layer->y = DVGF(args, 1); break;
        case LayerField::HSpeed: layer->hspeed = DVGF(args, 1); break;
        case LayerField::VSpeed: layer->vspeed = DVGF(args, 1); break;
        case LayerField::ScriptBegin:
        case LayerField::ScriptEnd: {
            const int32_t script = DVGI32(args, 1);
            (F == LayerField::ScriptBegin ? layer->beginScript : layer->endScript) = script;
            // Setting any script other than -1 calls Layer_EnsureScriptInstance; setting -1 only
            // clears the field.
            if (script != -1) Layer_EnsureScriptInstance();
            break;
        }
        case LayerField::Shader: layer->shader = DVGI32(args, 1); break;
    }
}

template <LayerField F>
double GetField(const CLayer* layer) {
    switch (F) {
        case LayerField::X: return layer->x;
        case LayerField::Y: return layer->y;
        case LayerField::HSpeed: return layer->hspeed;
        case LayerField::VSpeed: return layer->vspeed;
        case LayerField::ScriptBegin: return layer->beginScript;
        case LayerField::ScriptEnd: return layer->endScript;
        case LayerField::Shader: return layer->shader;
    }
    // Reached only for an F outside the enumerators.
    return 0.0;
}

// These names feed CountIs's "<name>() - wrong number of arguments" message and match the names
// given in RegisterLayers.
template <LayerField F>
constexpr const char* SetterName() {
    switch (F) {
        case LayerField::X: return "layer_x";
        case LayerField::Y: return "layer_y";
        case LayerField::HSpeed: return "layer_hspeed";
        case LayerField::VSpeed: return "layer_vspeed";
        case LayerField::ScriptBegin: return "layer_script_begin";
        case LayerField::ScriptEnd: return "layer_script_end";
        case LayerField::Shader: return "layer_shader";
    }
    return "";
}

template <LayerField F>
constexpr const char* GetterName() {
    switch (F) {
        case LayerField::X: return "layer_get_x";
        case LayerField::Y: return "layer_get_y";
        case LayerField::HSpeed: return "layer_get_hspeed";
        case LayerField::VSpeed: return "layer_get_vspeed";
        case LayerField::ScriptBegin: return "layer_get_script_begin";
        case LayerField::ScriptEnd: return "layer_get_script_end";
        case LayerField::Shader: return "layer_get_shader";
    }
    return "";
}

template <LayerField F>
BUILTIN_FUNCTION(F_LayerSet) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 2, SetterName<F>())) return;
    // A missing layer or missing room is silent and leaves -1.
    if (CLayer* layer = FindLayerArg(Layer_GetTargetRoom(), args, 0)) SetField<F>(layer, args);
}

template <LayerField F>
BUILTIN_FUNCTION(F_LayerGet) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIs(argc, 1, GetterName<F>())) return;
    // For a missing layer, script and shader getters default to -1 while position and speed
    // getters default to 0; a bad count gives -1 for all of them.
    constexpr bool kIndex = F == LayerField::ScriptBegin || F == LayerField::ScriptEnd || F == LayerField::Shader;
    result.setReal(kIndex ? -1.0 : 0.0);
    if (CLayer* layer = FindLayerArg(Layer_GetTargetRoom(), args, 0)) result.setReal(GetField<F>(layer));
}

// Takes arg 0 without a count check and leaves result untouched.
BUILTIN_FUNCTION(F_LayerSetTargetRoom) { Layer_SetTargetRoomIndex(DVGI32(args, 0)); }
BUILTIN_FUNCTION(F_LayerGetTargetRoom) {
    ScriptValue_Free(&result);
    result.setReal(Layer_TargetRoomIndex());
}
// -1 is the same no-target value that LayerBuiltins_Reset sets.
BUILTIN_FUNCTION(F_LayerResetTargetRoom) { Layer_SetTargetRoomIndex(-1); }

BUILTIN_FUNCTION(F_LayerGetAll) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 0, "layer_get_all() - doesn't take any arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    // Without a depth filter an empty room returns an empty array, while a missing room leaves the
    // plain -1.
    LayerIdsArray(result, room, false, 0);
}

BUILTIN_FUNCTION(F_LayerGetAllElements) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 1, "layer_get_all_elements() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (layer == nullptr) {
        MainConsole->Output("layer_get_all_elements() - can't find specified layer\n");
        return;
    }
    std::vector<double> ids;
    // Collects elements of every kind, in list order.
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next) ids.push_back(e->id);
    MakeRealArray(result, ids.data(), static_cast<int32_t>(ids.size()));
}

BUILTIN_FUNCTION(F_LayerGetName) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 1, "layer_get_name() - takes a layer name or ID")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (layer == nullptr) {
        MainConsole->Output("layer_get_name() - can't find specified layer\n");
        return;
    }
    ScriptValue_Free(&result);
    // A layer without a name yields the empty string instead of -1.
    ScriptValue_MakeString(&result, layer->name ? layer->name : "");
}

BUILTIN_FUNCTION(F_LayerDepth) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 2, "layer_depth() - wrong number of parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (layer == nullptr) {
        MainConsole->Output("layer_depth() - can't find specified layer\n");
        return;
    }
    const int32_t depth = DVGI32(args, 1);
    // An unchanged depth returns early, so instances on the layer are not requeued.
    if (depth == layer->depth) return;
    Layer_SetDepth(room, layer, depth, false);
    // Each live instance on the layer takes the new depth and is queued once on the depth-changed
    // list; AddUnique keeps repeated calls from adding duplicates.
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        if (e->kind != LayerElementKind::Instance) continue;
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
        if (instance == nullptr) continue;
        instance->depth = static_cast<float>(depth);
        InstanceLists_DepthChanged().AddUnique(instance);
    }
}

// The element lookups that name the builtin in their console lines.
CLayerElement* FindElementReporting(const char* name, ScriptValue* args, CRoom** roomOut) {
    // roomOut is written before the null check, so the caller always receives the room that was
    // tried, even when it is null.
    CRoom* room = Layer_GetTargetRoom();
    *roomOut = room;
    if (room == nullptr) {
        MainConsole->Output("%s() - room is invalid\n", name);
        return nullptr;
    }
    CLayerElement* e = Layer_FindElement(room, DVGI32(args, 0), nullptr);
    if (e == nullptr) MainConsole->Output("%s() - can't find specified element\n", name);
    return e;
}

BUILTIN_FUNCTION(F_LayerGetElementLayer) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 1, "layer_get_element_layer() - takes a single parameter")) return;
    CRoom* room = nullptr;
    CLayerElement* e = FindElementReporting("layer_get_element_layer", args, &room);
    if (e == nullptr) return;
    // An element found in the room but with no layer pointer is reported separately and leaves -1.
    if (e->layer == nullptr) {
        MainConsole->Output("layer_get_element_layer() - element is not on a valid layer\n");
        return;
    }
    result.setReal(e->layer->id);
}

BUILTIN_FUNCTION(F_LayerGetElementType) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 1, "layer_get_element_type() - takes a single parameter")) return;
    CRoom* room = nullptr;
    CLayerElement* e = FindElementReporting("layer_get_element_type", args, &room);
    // The element's kind is returned as a real; a missing element leaves -1.
    if (e != nullptr) result.setReal(e->kind);
}

BUILTIN_FUNCTION(F_LayerElementMove) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 2, "layer_element_move() - takes two parameters")) return;
    CRoom* room = nullptr;
    CLayerElement* e = FindElementReporting("layer_element_move", args, &room);
    if (e == nullptr) return;
    // Unlike FindLayerArg, the target layer is looked up by numeric id only, never by name.
    CLayer* target = Layer_Find(room, DVGI32(args, 1));
    if (target == nullptr) {
        MainConsole->Output("layer_element_move() - can't find target layer\n");
        return;
    }
    Layer_MoveElement(room, e, target);
}

// result is not reset here. The depth is read as an integer before conversion to float and is then
// clamped by Layer_SetForcedDrawDepth.
BUILTIN_FUNCTION(F_LayerForceDrawDepth) {
    if (!CountIsOr(argc, 2, "layer_force_draw_depth() - takes two parameters")) return;
    Layer_SetForcedDrawDepth(DVGB(args, 0), static_cast<float>(DVGI32(args, 1)));
}
BUILTIN_FUNCTION(F_LayerIsDrawDepthForced) {
    ScriptValue_Free(&result);
    // Reads the globals directly, the same values the public accessors return.
    result.setReal(g_ForcedDepthOn ? 1.0 : 0.0);
}
BUILTIN_FUNCTION(F_LayerGetForcedDepth) {
    ScriptValue_Free(&result);
    result.setReal(g_ForcedDepth);
}

// Activation walks the layer from last to first and deactivation from first to last. Each instance
// is flipped and queued on the activation-changed list.
template <bool kActivate>
BUILTIN_FUNCTION(F_InstanceActivationLayer) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 1,
                   kActivate ? "instance_activate_layer() - wrong number of arguments"
                             : "instance_deactivate_layer() - wrong number of arguments"))
        return;
    // With a valid count the result is 0 whether or not the layer exists, and nothing later
    // changes it.
    result.setReal(0.0);
    CLayer* layer = FindLayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    for (CLayerElement* e = kActivate ? layer->last : layer->first; e != nullptr;
         e = kActivate ? e->previous : e->next) {
        if (e->kind != LayerElementKind::Instance) continue;
        CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
        if (instance == nullptr) continue;
        const bool deactivated = (instance->flags & InstanceFlag::Deactivated) != 0;
        // The walk stops at the first live instance already in the requested state. For
        // deactivation, an instance that is already deactivated ends the loop, so later instances
        // keep their state.
        if (kActivate != deactivated) break;
        instance->SetDeactivated(!kActivate);
        InstanceLists_ActivationChanged().AddUnique(instance);
    }
}

BUILTIN_FUNCTION(F_LayerInstanceGetInstance) {
    LayerBuiltinsSetMinusOne(result);
    if (!CountIsOr(argc, 1, "layer_instance_get_instance() - wrong number of arguments")) return;
    // After a valid count the fallback is -4 instead of -1.
    result.setReal(-4.0);
    CLayerElement* e = FindElementArg(Layer_GetTargetRoom(), args, 0, LayerElementKind::Instance);
    // Returns the recorded instance id, which elements added to a non-current room carry even
    // though their instance pointer is null.
    if (e != nullptr) result.setReal(static_cast<CLayerInstanceElement*>(e)->instanceId);
}

}  // namespace

// Each script name here matches the name used in the builtin's own count message; the last number
// is the arity passed to Function_Register.
void layer_builtins::RegisterLayers() {
    Function_Register("layer_get_id", F_LayerGetId, 1);
    Function_Register("layer_get_id_at_depth", F_LayerGetIdAtDepth, 1);
    Function_Register("layer_get_depth", F_LayerGetDepth, 1);
    Function_Register("layer_create", F_LayerCreate, 2);
    Function_Register("layer_destroy", F_LayerDestroy, 1);
    Function_Register("layer_destroy_instances", F_LayerDestroyInstances, 1);
    Function_Register("layer_add_instance", F_LayerAddInstance, 2);
    Function_Register("layer_has_instance", F_LayerHasInstance, 2);
    Function_Register("layer_set_visible", F_LayerSetVisible, 2);
    Function_Register("layer_get_visible", F_LayerGetVisible, 1);
    Function_Register("layer_exists", F_LayerExists, 1);
    Function_Register("layer_x", F_LayerSet<LayerField::X>, 2);
    Function_Register("layer_y", F_LayerSet<LayerField::Y>, 2);
    Function_Register("layer_get_x", F_LayerGet<LayerField::X>, 1);
    Function_Register("layer_get_y", F_LayerGet<LayerField::Y>, 1);
    Function_Register("layer_hspeed", F_LayerSet<LayerField::HSpeed>, 2);
    Function_Register("layer_vspeed", F_LayerSet<LayerField::VSpeed>, 2);
    Function_Register("layer_get_hspeed", F_LayerGet<LayerField::HSpeed>, 1);
    Function_Register("layer_get_vspeed", F_LayerGet<LayerField::VSpeed>, 1);
    Function_Register("layer_script_begin", F_LayerSet<LayerField::ScriptBegin>, 2);
    Function_Register("layer_script_end", F_LayerSet<LayerField::ScriptEnd>, 2);
    Function_Register("layer_shader", F_LayerSet<LayerField::Shader>, 2);
    Function_Register("layer_get_script_begin", F_LayerGet<LayerField::ScriptBegin>, 1);
    Function_Register("layer_get_script_end", F_LayerGet<LayerField::ScriptEnd>, 1);
    Function_Register("layer_get_shader", F_LayerGet<LayerField::Shader>, 1);
    Function_Register("layer_set_target_room", F_LayerSetTargetRoom, 1);
    Function_Register("layer_get_target_room", F_LayerGetTargetRoom, 0);
    Function_Register("layer_reset_target_room", F_LayerResetTargetRoom, 0);
    Function_Register("layer_get_all", F_LayerGetAll, 0);
    Function_Register("layer_get_all_elements", F_LayerGetAllElements, 1);
    Function_Register("layer_get_name", F_LayerGetName, 1);
    Function_Register("layer_depth", F_LayerDepth, 2);
    Function_Register("layer_get_element_layer", F_LayerGetElementLayer, 1);
    Function_Register("layer_get_element_type", F_LayerGetElementType, 1);
    Function_Register("layer_element_move", F_LayerElementMove, 2);
    Function_Register("layer_force_draw_depth", F_LayerForceDrawDepth, 2);
    Function_Register("layer_is_draw_depth_forced", F_LayerIsDrawDepthForced, 0);
    Function_Register("layer_get_forced_depth", F_LayerGetForcedDepth, 0);
    Function_Register("instance_activate_layer", F_InstanceActivationLayer<true>, 1);
    Function_Register("instance_deactivate_layer", F_InstanceActivationLayer<false>, 1);
    Function_Register("layer_instance_get_instance", F_LayerInstanceGetInstance, 1);
}

// Calls the registrars in the family's fixed order: layers first, then background and sprite
// elements, tilemaps, tilemap drawing and tile elements.
void InitLayerFunctions() {
    layer_builtins::RegisterLayers();
    layer_builtins::RegisterBackgroundsAndSprites();
    layer_builtins::RegisterTilemaps();
    layer_builtins::RegisterTilemapDrawing();
    layer_builtins::RegisterTileElements();
}
