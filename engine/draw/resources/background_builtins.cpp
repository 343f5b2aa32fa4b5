// The background resource builtins: properties of the background table's
// records, backgrounds made at run time (plain colour, gradient, screen or
// surface copy, image file or URL), replacing, deleting, duplicating,
// assigning, alpha from another background and saving as PNG. Games of the
// older header take the older signatures.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/assets/background.h"
#include "engine/draw/draw_builtins.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/c_bitmap32.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/t_bitmap.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

namespace {

// Headers below 800 (GEN7, GENL) take the older signatures.
bool OlderSignatures() { return Header_State().formValue < 800; }

// Script builtins over the background table read their arguments by position with DVGI32, DVGB or
// DVGS and answer through result. InitBackgroundResourceFunctions registers them under script
// names with fixed argument counts. Property queries go through Query and give -1 for an index
// with no background. Builders first append an empty record with AppendNew, so its index is the
// result even when filling it fails. OlderSignatures is read both at registration and inside the
// builtins, so each builtin and its registered count agree on the extra preload argument. Flag
// treats an integer argument as true only above 0, so -1 counts as false.
bool Flag(ScriptValue* args, int i) { return DVGI32(args, i) > 0; }

// ---- queries --------------------------------------------------------------------

BUILTIN_FUNCTION(F_BackgroundExists) { result.setReal(Background_Exists(DVGI32(args, 0)) ? 1 : 0); }

// Sets the result to whatever `read` returns for the background named by argument 0, or to -1 when
// Background_Get finds none. The lambdas below turn bools into 1 or 0, so -1 stays apart from
// false.
template <typename F>
void Query(ScriptValue& result, ScriptValue* args, F&& read) {
    const CBackground* background = Background_Get(DVGI32(args, 0));
    result.setReal(background != nullptr ? static_cast<double>(read(*background)) : -1.0);
}

BUILTIN_FUNCTION(F_BackgroundGetWidth) {
    Query(result, args, [](const CBackground& b) { return b.GetWidth(); });
}
BUILTIN_FUNCTION(F_BackgroundGetHeight) {
    Query(result, args, [](const CBackground& b) { return b.GetHeight(); });
}
// Transparent, smooth and preload give 1 or 0 for an existing background and -1 for a missing
// index.
BUILTIN_FUNCTION(F_BackgroundGetTransparent) {
    Query(result, args, [](const CBackground& b) { return b.GetTransparent() ? 1 : 0; });
}
BUILTIN_FUNCTION(F_BackgroundGetSmooth) {
    Query(result, args, [](const CBackground& b) { return b.GetSmooth() ? 1 : 0; });
}
BUILTIN_FUNCTION(F_BackgroundGetPreload) {
    Query(result, args, [](const CBackground& b) { return b.GetPreload() ? 1 : 0; });
}

// ---- made at run time -----------------------------------------------------------

// Appends one empty background and makes its index the result before
// anything else; the new record, or null.
CBackground* AppendNew(ScriptValue& result) {
    // The index is written to the result before the record is fetched. A caller that then returns
    // early still hands the script the new index of an empty background.
    const int32_t index = Background_AddNew();
    result.setReal(index);
    return Background_Get(index);
}

BUILTIN_FUNCTION(F_BackgroundCreateColour) {
    const int32_t w = DVGI32(args, 0), h = DVGI32(args, 1);
    // The cast keeps the 32 bits as they are: an argument of -1 becomes 0xFFFFFFFF, not 0.
    const uint32_t colour = static_cast<uint32_t>(DVGI32(args, 2));
    // Only older headers pass a fourth argument (registered with 4 against 3). Newer calls always
    // preload.
    const bool preload = OlderSignatures() ? DVGB(args, 3) : true;
    if (CBackground* background = AppendNew(result)) background->CreateColour(w, h, colour, preload);
}

BUILTIN_FUNCTION(F_BackgroundCreateGradient) {
    const int32_t w = DVGI32(args, 0), h = DVGI32(args, 1);
    const uint32_t c1 = static_cast<uint32_t>(DVGI32(args, 2)), c2 = static_cast<uint32_t>(DVGI32(args, 3));
    const int32_t kind = DVGI32(args, 4);
    // As in the plain colour builtin, preload comes from argument 5 only under older headers.
    // Newer calls preload always.
    const bool preload = OlderSignatures() ? DVGB(args, 5) : true;
    if (CBackground* background = AppendNew(result)) background->CreateGradient(w, h, c1, c2, kind, preload);
}

BUILTIN_FUNCTION(F_BackgroundCreateFromScreen) {
    // Appended before the screen grab, so a failed grab still leaves a new empty background whose
    // index is the result.
    CBackground* background = AppendNew(result);
    const int32_t x = DVGI32(args, 0), y = DVGI32(args, 1), w = DVGI32(args, 2), h = DVGI32(args, 3);
    TBitmap* bitmap = Graphics_GrabScreen(x, y, w, h);
    if (bitmap == nullptr) return;
    const bool removeBack = Flag(args, 4), smooth = Flag(args, 5);
    if (background != nullptr) {
        // Older headers fill the fourth slot from argument 6 and pass false last. Newer ones pass
        // false fourth, and last the opposite of removeBack: argument 4 of 0 or below gives true.
        if (OlderSignatures())
            background->CreateFromBitmap(bitmap, removeBack, smooth, Flag(args, 6), false);
        else
            background->CreateFromBitmap(bitmap, removeBack, smooth, false, DVGI32(args, 4) < 1);
    }
    // The grabbed bitmap is owned here and deleted even when no background record was found.
    delete bitmap;
}

BUILTIN_FUNCTION(F_BackgroundCreateFromSurface) {
    // Appended before the grab, so a null grab at the return below still leaves an empty
    // background as the result.
    CBackground* background = AppendNew(result);
    const int32_t surface = DVGI32(args, 0);
    const int32_t x = DVGI32(args, 1), y = DVGI32(args, 2), w = DVGI32(args, 3), h = DVGI32(args, 4);
    TBitmap* bitmap = Surface_GrabBitmap(surface, x, y, w, h);
    if (bitmap == nullptr) return;
    // Unlike the screen builtin, these flags are read with DVGB rather than Flag.
    const bool removeBack = DVGB(args, 5), smooth = DVGB(args, 6);
    const bool preload = OlderSignatures() ? DVGB(args, 7) : true;
    // The last argument is the opposite of removeBack, as in the newer screen path.
    if (background != nullptr) background->CreateFromBitmap(bitmap, removeBack, smooth, preload, !removeBack);
    delete bitmap;
}

// ---- files ----------------------------------------------------------------------

BUILTIN_FUNCTION(F_BackgroundAdd) {
    const char* name = DVGS(args, 0);
    const bool removeBack = DVGB(args, 1), smooth = DVGB(args, 2);
    const bool preload = OlderSignatures() ? DVGB(args, 3) : true;
    // The result is whatever Background_Add returns, with no existence or error check here.
    result.setReal(Background_Add(name, removeBack, smooth, preload));
}

BUILTIN_FUNCTION(F_BackgroundAddAlpha) {
    const char* name = DVGS(args, 0);
    // Registered only for older headers, with two arguments.
    result.setReal(Background_AddAlpha(name, DVGB(args, 1)));
}

BUILTIN_FUNCTION(F_BackgroundReplace) {
    const int32_t index = DVGI32(args, 0);
    const char* name = DVGS(args, 1);
    const bool removeBack = DVGB(args, 2), smooth = DVGB(args, 3);
    const bool preload = OlderSignatures() ? DVGB(args, 4) : true;
    // Set to 0 before the check, so a missing index and a failed replace both give 0.
    result.setReal(0);
    if (!Background_Exists(index)) {
        Error_Report("Trying to replace non-existing background.", false);
        return;
    }
    result.setReal(Background_Replace(index, name, removeBack, smooth, preload) ? 1 : 0);
}

BUILTIN_FUNCTION(F_BackgroundReplaceAlpha) {
    const int32_t index = DVGI32(args, 0);
    const char* name = DVGS(args, 1);
    // Preload is always read from argument 2 here, with no header test. The builtin is registered
    // only for older headers.
    const bool preload = DVGB(args, 2);
    result.setReal(0);
    if (!Background_Exists(index)) {
        Error_Report("Trying to replace non-existing background.", false);
        return;
    }
    result.setReal(Background_ReplaceAlpha(index, name, preload) ? 1 : 0);
}

// ---- table operations -------------------------------------------------------------

BUILTIN_FUNCTION(F_BackgroundSetAlphaFromBackground) {
    CBackground* target = Background_Get(DVGI32(args, 0));
    const CBackground* source = Background_Get(DVGI32(args, 1));
    // A missing target or source does nothing: no report, and the result is not set.
    if (target != nullptr && source != nullptr) target->AlphaFromBackground(source);
}

BUILTIN_FUNCTION(F_BackgroundDelete) {
    const int32_t index = DVGI32(args, 0);
    // A missing index gives 0 after the report; otherwise 1 or 0 from Background_Delete.
    result.setReal(0);
    if (!Background_Exists(index)) {
        Error_Report("Trying to delete non-existing background.", false);
        return;
    }
    result.setReal(Background_Delete(index) ? 1 : 0);
}

BUILTIN_FUNCTION(F_BackgroundDuplicate) {
    const int32_t index = DVGI32(args, 0);
    // -1 stays the result for a missing index; otherwise it is the value Background_Duplicate
    // returns.
    result.setReal(-1);
    if (!Background_Exists(index)) {
        Error_Report("Trying to duplicate non-existing background.", false);
        return;
    }
    result.setReal(Background_Duplicate(index));
}

BUILTIN_FUNCTION(F_BackgroundAssign) {
    const int32_t destination = DVGI32(args, 0), source = DVGI32(args, 1);
    // Only failure is reported; the result is never set here.
    if (!Background_Assign(destination, source)) Error_Report("Error assigning a background.", false);
}

BUILTIN_FUNCTION(F_BackgroundSave) {
    const int32_t index = DVGI32(args, 0);
    const char* name = DVGS(args, 1);
    const CBackground* background = Background_Get(index);
    // A null or empty file name is rejected with the same message as a missing background.
    if (name == nullptr || *name == '\0' || background == nullptr) {
        Error_Report("Trying to save non-existing background bitmap.", false);
        return;
    }
    // The copy is owned here and deleted after writing. A background with no bitmap gives a
    // console line rather than an Error_Report.
    TBitmap* copy = background->bitmap != nullptr ? background->bitmap->ToTBitmap() : nullptr;
    if (copy == nullptr) {
        MainConsole->Output("background_save() failed - no bitmap data available\n");
        return;
    }
    // The image's own size: a background made smaller than 1 x 1 keeps its
    // recorded size over a 1 x 1 image, and only the image's pixels exist.
    copy->WritePng(name);
    // Freed only on the path that wrote the file; the earlier returns have nothing to free.
    delete copy;
}

BUILTIN_FUNCTION(F_BackgroundUnsupported) {
    MainConsole->Output("unsupported function\n");
    // Stands in for the newer-header names that have no behaviour; it logs and answers -1.
    result.setReal(-1);
}

}  // namespace

void InitBackgroundResourceFunctions() {
    // The header is read once here, so the argument counts below are fixed for the run. Each
    // optional preload adds one: background_add takes 4 under older headers, 3 otherwise.
    const bool older = OlderSignatures();
    Function_Register("background_exists", F_BackgroundExists, 1);
    // Both script names map to the same builtin.
    Function_Register("background_name", F_BackgroundGetName, 1);
    Function_Register("background_get_name", F_BackgroundGetName, 1);
    Function_Register("background_get_width", F_BackgroundGetWidth, 1);
    Function_Register("background_get_height", F_BackgroundGetHeight, 1);
    Function_Register("background_get_transparent", F_BackgroundGetTransparent, 1);
    Function_Register("background_get_smooth", F_BackgroundGetSmooth, 1);
    Function_Register("background_get_preload", F_BackgroundGetPreload, 1);
    // Both spellings share one builtin and one argument count.
    Function_Register("background_create_color", F_BackgroundCreateColour, older ? 4 : 3);
    Function_Register("background_create_colour", F_BackgroundCreateColour, older ? 4 : 3);
    Function_Register("background_create_gradient", F_BackgroundCreateGradient, older ? 6 : 5);
    // The screen builtin under older headers takes argument 6 as well, hence 7 against 6.
    Function_Register("background_create_from_screen", F_BackgroundCreateFromScreen, older ? 7 : 6);
    Function_Register("background_create_from_surface", F_BackgroundCreateFromSurface, older ? 8 : 7);
    Function_Register("background_add", F_BackgroundAdd, older ? 4 : 3);
    // Each header gets exactly one of each pair: older ones get add_alpha and replace_alpha, newer
    // ones the unsupported background-from-background names.
    if (older)
        Function_Register("background_add_alpha", F_BackgroundAddAlpha, 2);
    else
        Function_Register("background_add_background", F_BackgroundUnsupported, 1);
    Function_Register("background_replace", F_BackgroundReplace, older ? 5 : 4);
    if (older)
        Function_Register("background_replace_alpha", F_BackgroundReplaceAlpha, 3);
    else
        Function_Register("background_replace_background", F_BackgroundUnsupported, 2);
    Function_Register("background_set_alpha_from_background", F_BackgroundSetAlphaFromBackground, 2);
    Function_Register("background_delete", F_BackgroundDelete, 1);
    Function_Register("background_duplicate", F_BackgroundDuplicate, 1);
    Function_Register("background_assign", F_BackgroundAssign, 2);
    Function_Register("background_save", F_BackgroundSave, 2);
}
