// Compatibility background scripts (code/library_a.def): the eight numbered
// background slots and the background colour of the older room model, each
// kept as a layer of its own named after its slot, stacked behind (or, for
// foreground slots, in front of) every other layer of the room; and the
// start-up scripts the global initialisation runs.
#include "game/identity/identity.h"

namespace {

// The highest and lowest depth a layer can take (32-bit integers).
constexpr gs::Real kDeepest = 2147483647;
constexpr gs::Real kFrontmost = -2147483648.0;
// Foreground slot s lies 100 * s in front of the front bound; the slot
// digit reaches 9.
constexpr gs::Real kForegroundRoom = 900;

// A depth as layer_depth and layer_create can take it.
// Mended: a depth beyond the 32-bit range wrapped round when the builtin took
// it as an integer, throwing the layer from the back to the front.
gs::Val LayerDepth(const gs::Val& depth) {
    const gs::Real d = depth.num();
    if (d > kDeepest) return kDeepest;
    if (d < kFrontmost) return kFrontmost;
    return depth;
}

}  // namespace

// (slot, visible, foreground, image, x, y, htiled, vtiled, xscale, yscale,
// stretch, hspeed, vspeed, blend, alpha) -> [element, layer]: re-creates the
// layer of a slot (-1: the colour) with one background element, after
// restacking every compatibility layer of the room.
GS_SCRIPT(__background_set_element) {
    const gs::Val slot = F.arg(0), visible = F.arg(1), foreground = F.arg(2), image = F.arg(3);
    const gs::Val x = F.arg(4), y = F.arg(5), htiled = F.arg(6), vtiled = F.arg(7);
    const gs::Val xscale = F.arg(8), yscale = F.arg(9), stretch = F.arg(10);
    const gs::Val hspeed = F.arg(11), vspeed = F.arg(12), blend = F.arg(13), alpha = F.arg(14);

    gs::Val result = F.call(bi::new_array, -1, -1);
    gs::Val least = 1000000000, greatest = -1000000000, colour = -1;
    gs::Val slots, isforeground;
    for (int32_t s = 0; s < 8; ++s) {
        slots.at(s) = -1;
        isforeground.at(s) = 0;
    }
    const gs::Val fglength = F.call(bi::string_length, lay::Compatibility_Foreground_);
    const gs::Val bglength = F.call(bi::string_length, lay::Compatibility_Background_);

    // Colour layers take the greatest depth found before them in the list;
    // the moves wait until the slot is known to be good.
    gs::Val colourLayers, colourDepths;
    gs::Val colourCount = 0;
    const gs::Val layers = F.call(bi::layer_get_all);
    const gs::Val n = F.call(bi::array_length_1d, layers);
    for (gs::Val i = 0; i < n; ++i) {
        const gs::Val l = layers[i];
        const gs::Val name = F.call(bi::layer_get_name, l);
        if (F.call(bi::string_pos, lay::Compatibility_Foreground_, name) > 0) {
            const gs::Val c = F.call(bi::string_char_at, name, fglength + 1);
            if (c != "") {
                const gs::Val s = F.call(bi::real, c);
                slots.at(s) = l;
                isforeground.at(s) = 1;
            }
        } else if (F.call(bi::string_pos, lay::Compatibility_Background_, name) > 0) {
            const gs::Val c = F.call(bi::string_char_at, name, bglength + 1);
            if (c != "") {
                const gs::Val s = F.call(bi::real, c);
                slots.at(s) = l;
                isforeground.at(s) = 0;
            }
        } else if (F.call(bi::string_pos, lay::Compatibility_Colour, name) > 0) {
            colour = l;
            colourLayers.at(colourCount) = l;
            colourDepths.at(colourCount) = greatest;
            ++colourCount;
        } else {
            const gs::Val d = F.call(bi::layer_get_depth, l);
            if (d < least) least = d;
            if (d > greatest) greatest = d;
        }
    }

    // Mended: a slot outside the table restacked every layer and only then
    // failed on the table; it now fails before anything is moved.
    if (slot != -1) {
        const gs::Index index(slot);
        if (index.packed < 0 || gs::Val(index.packed) >= F.call(bi::array_length_1d, slots)) {
            static_cast<void>(slots[slot]);  // the engine's index error
            return F.ret(result);
        }
    }
    for (gs::Val k = 0; k < colourCount; ++k) F.call(bi::layer_depth, colourLayers[k], colourDepths[k]);

    greatest = gs::max(F, greatest + 1100, 2147483600);
    least = gs::min(F, least - 100, -2147482000);
    // Mended: bounds beyond the 32-bit range (a room layer at its very end)
    // gave slot depths that wrapped round.
    greatest = gs::min(F, greatest, kDeepest);
    least = gs::max(F, least, kFrontmost + kForegroundRoom);

    for (int32_t s = 0; s < 8; ++s) {
        if (slots[s] == -1) continue;
        const gs::Val depth = isforeground[s] == 1 ? least - 100 * s : greatest - 100 - 100 * s;
        F.call(bi::layer_depth, slots[s], LayerDepth(depth));
    }
    if (colour != -1) F.call(bi::layer_depth, colour, LayerDepth(greatest));

    gs::Val name, depth, predecessor;
    if (slot == -1) {
        name = lay::Compatibility_Colour;
        depth = greatest;
        predecessor = colour;
    } else if (foreground == 1) {
        name = lay::Compatibility_Foreground_ + F.call(bi::string, slot);
        depth = least - 100 * slot;
        predecessor = slots[slot];
    } else {
        name = lay::Compatibility_Background_ + F.call(bi::string, slot);
        depth = greatest - 100 - 100 * slot;
        predecessor = slots[slot];
    }
    if (predecessor != -1) F.call(bi::layer_destroy, predecessor);

    const gs::Val layer = F.call(bi::layer_create, LayerDepth(depth), name);
    F.call(bi::layer_x, layer, x);
    F.call(bi::layer_y, layer, y);
    F.call(bi::layer_hspeed, layer, hspeed);
    F.call(bi::layer_vspeed, layer, vspeed);

    const gs::Val element = F.call(bi::layer_background_create, layer, image);
    F.call(bi::layer_background_visible, element, visible);
    F.call(bi::layer_background_htiled, element, htiled);
    F.call(bi::layer_background_vtiled, element, vtiled);
    F.call(bi::layer_background_xscale, element, xscale);
    F.call(bi::layer_background_yscale, element, yscale);
    F.call(bi::layer_background_stretch, element, stretch);
    F.call(bi::layer_background_blend, element, blend);
    F.call(bi::layer_background_alpha, element, alpha);

    result.at(0) = element;
    result.at(1) = layer;
    return F.ret(result);
}

// () -> [element, layer] of the colour layer (the first layer whose name
// holds "Compatibility_Colour", its last background element), creating the
// colour layer with an invisible black element when the room has none.
GS_SCRIPT(__background_get_colour_element) {
    gs::Val colinfo = F.call(bi::new_array, -1, -1);
    const gs::Val layers = F.call(bi::layer_get_all);
    const gs::Val n = F.call(bi::array_length_1d, layers);
    gs::Val found = -1;
    for (gs::Val i = 0; i < n; ++i) {
        if (F.call(bi::string_pos, lay::Compatibility_Colour, F.call(bi::layer_get_name, layers[i])) > 0) {
            found = layers[i];
            break;
        }
    }
    if (found == -1) {
        const gs::Val created =
            F.script(krl_Script___background_set_element, -1, 0, 0, -1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 1);
        colinfo.at(0) = created[0];
        colinfo.at(1) = created[1];
    } else {
        const gs::Val elements = F.call(bi::layer_get_all_elements, found);
        for (gs::Val j = 0; j < F.call(bi::array_length_1d, elements); ++j) {
            if (F.call(bi::layer_get_element_type, elements[j]) == 1) {
                colinfo.at(0) = elements[j];
                colinfo.at(1) = found;
            }
        }
    }
    return F.ret(colinfo);
}

// () -> the blend colour of the colour element, or 0 without one.
GS_SCRIPT(__background_get_colour) {
    const gs::Val colinfo = F.script(krl_Script___background_get_colour_element);
    if (colinfo[0] == -1) return F.ret(0);
    return F.ret(F.call(bi::layer_background_get_blend, colinfo[0]));
}

// (colour) -> colour: sets the blend colour of the colour element (0, and
// nothing changed, without one).
GS_SCRIPT(__background_set_colour) {
    const gs::Val colour = F.arg(0);
    const gs::Val colinfo = F.script(krl_Script___background_get_colour_element);
    if (colinfo[0] == -1) return F.ret(0);
    F.call(bi::layer_background_blend, colinfo[0], colour);
    return F.ret(colour);
}

// (show) -> show: shows or hides the colour element (0, and nothing
// changed, without one).
GS_SCRIPT(__background_set_showcolour) {
    const gs::Val show = F.arg(0);
    const gs::Val colinfo = F.script(krl_Script___background_get_colour_element);
    if (colinfo[0] == -1) return F.ret(0);
    F.call(bi::layer_background_visible, colinfo[0], show);
    return F.ret(show);
}

// Start-up: every layer drawn at the forced depth 0, black drawing colour.
GS_SCRIPT(__init_global) {
    F.call(bi::layer_force_draw_depth, 1, 0);
    gs::draw_set_colour(F, 0);
}

// Start-up: the particle globals of the action library, sixteen empty
// entries each, and the relative flag off.
GS_SCRIPT(__init_action) {
    F.g(v::__part_syst) = -1;
    F.g(v::__part_emit) = F.call(bi::new_array);
    F.g(v::__argument_relative) = 0;
    F.g(v::__part_type) = F.call(bi::new_array);
    for (int32_t i = 0; i <= 15; ++i) {
        F.g(v::__part_type).at(i) = -1;
        F.g(v::__part_emit).at(i) = -1;
    }
}

// Nothing: no background needs setting up at start.
GS_SCRIPT(__init_background) {}
