/*
 * Registers the skeleton_* and draw_skeleton* builtins, each of which answers with a fixed result
 * and reads no skeleton data. Every handler ignores its instance arguments. Most set a real of -1
 * or 0, and a few set an empty string, a fixed array or nothing. The only state is one blend-mode
 * flag: draw_enable_skeleton_blendmodes writes it, and draw_get_enable_skeleton_blendmodes reads
 * it back as 1 or 0.
 */
#include "engine/draw/draw_builtins.h"
#include "engine/gfx/result_array.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

#define STAND_IN

namespace {

// Until skeletal animation is built no instance has a skeleton and no
// sprite is a skeleton sprite: every skeleton builtin answers as it does
// then, with its initial result.
STAND_IN void SkeletonMinusOne(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(-1); }
// Answers 0, used by the setters and by the count and duration queries.
STAND_IN void SkeletonZero(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(0); }
STAND_IN void SkeletonEmptyText(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // The empty string is the answer of the name queries such as skeleton_animation_get and
    // skeleton_skin_get.
    ScriptValue_MakeString(&result, "");
}
// Leaves result exactly as the caller passed it in; used only by skeleton_find_slot.
STAND_IN void SkeletonNothing(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
STAND_IN void SkeletonNoBounds(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // The count 4 comes before the four values, so skeleton_get_minmax answers an array of four
    // zeros.
    ScriptValue_MakeRealArray(&result, 4, 0.0, 0.0, 0.0, 0.0);
}
STAND_IN void SkeletonNoBoundsEntry(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Builds the fixed two-entry answer of skeleton_get_bounds through
    // ScriptValue_MakeStringArray, from the count followed by the values shown.
    ScriptValue_MakeStringArray(&result, 2, 0.0, static_cast<const char*>(nullptr), 0.0, "");
}
// Starts true, so draw_get_enable_skeleton_blendmodes answers 1 until a call turns the flag off;
// nothing in this file resets it between games.
bool s_BlendModes = true;
// Always answers -1. When no argument is given the flag keeps its value; otherwise it takes the
// first argument read as a bool.
STAND_IN void SkeletonEnableBlendModes(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setReal(-1);
    if (argc >= 1) s_BlendModes = DVGB(args, 0);
}
STAND_IN void SkeletonGetBlendModes(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(s_BlendModes ? 1 : 0);
}

}  // namespace

// Each entry pairs a builtin name with its handler and with the argument count passed to
// Function_Register.
STAND_IN void InitSkeletonDrawFunctions() {
    struct Entry {
        const char* name;
        BuiltinFunction fn;
        int32_t argc;
    };
    const Entry entries[] = {
        {"skeleton_animation_set", SkeletonZero, 1},
        {"skeleton_animation_get", SkeletonEmptyText, 0},
        {"skeleton_animation_get_ext", SkeletonEmptyText, 1},
        {"skeleton_animation_set_ext", SkeletonMinusOne, 2},
        {"skeleton_animation_mix", SkeletonMinusOne, 3},
        {"skeleton_animation_clear", SkeletonZero, 1},
        {"skeleton_animation_get_duration", SkeletonZero, 1},
        {"skeleton_animation_get_frames", SkeletonZero, 1},
        {"skeleton_animation_get_frame", SkeletonMinusOne, 1},
        {"skeleton_animation_set_frame", SkeletonZero, 2},
        {"skeleton_skin_set", SkeletonMinusOne, 1},
        {"skeleton_skin_get", SkeletonEmptyText, 0},
        {"skeleton_attachment_set", SkeletonMinusOne, 2},
        {"skeleton_attachment_get", SkeletonEmptyText, 1},
        {"skeleton_attachment_create", SkeletonMinusOne, 8},
        {"skeleton_attachment_create_colour", SkeletonMinusOne, 10},
        {"skeleton_attachment_create_color", SkeletonMinusOne, 10},
        {"skeleton_collision_draw_set", SkeletonMinusOne, 1},
        {"skeleton_bone_data_get", SkeletonMinusOne, 2},
        {"skeleton_bone_data_set", SkeletonMinusOne, 2},
        {"skeleton_bone_state_get", SkeletonMinusOne, 2},
        {"skeleton_bone_state_set", SkeletonMinusOne, 2},
        {"skeleton_slot_colour_set", SkeletonMinusOne, 3},
        {"skeleton_slot_color_set", SkeletonMinusOne, 3},
        {"skeleton_slot_colour_get", SkeletonMinusOne, 1},
        {"skeleton_slot_color_get", SkeletonMinusOne, 1},
        {"skeleton_slot_alpha_get", SkeletonMinusOne, 1},
        {"skeleton_slot_data_instance", SkeletonMinusOne, 1},
        {"skeleton_get_minmax", SkeletonNoBounds, 0},
        {"skeleton_get_num_bounds", SkeletonZero, 0},
        {"skeleton_get_bounds", SkeletonNoBoundsEntry, 1},
        {"skeleton_find_slot", SkeletonNothing, 3},
        {"skeleton_animation_list", SkeletonMinusOne, 2},
        {"skeleton_skin_list", SkeletonMinusOne, 2},
        {"skeleton_bone_list", SkeletonMinusOne, 2},
        {"skeleton_slot_list", SkeletonMinusOne, 2},
        {"skeleton_slot_data", SkeletonMinusOne, 2},
        {"draw_skeleton", SkeletonMinusOne, 11},
        {"draw_skeleton_time", SkeletonMinusOne, 11},
        {"draw_skeleton_instance", SkeletonMinusOne, 11},
        {"draw_skeleton_collision", SkeletonMinusOne, 9},
        {"draw_enable_skeleton_blendmodes", SkeletonEnableBlendModes, 1},
        {"draw_get_enable_skeleton_blendmodes", SkeletonGetBlendModes, 0},
    };
    // Registers in table order, and the colour and color spellings are separate entries sharing
    // one handler.
    for (const Entry& e : entries) Function_Register(e.name, e.fn, e.argc);
}
