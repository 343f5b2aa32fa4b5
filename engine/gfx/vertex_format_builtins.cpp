// The vertex_format_* builtins: a format is begun, elements are added in
// order and ending it registers the format under its id.
#include "engine/gfx/graphics.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/gfx/vertex_format/vertex_format.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

#include <cstdio>

namespace {

// The message reads "name(): text" and is cut to fit 256 bytes.
void Report(const char* builtin, const char* text) {
    char message[256];
    std::snprintf(message, sizeof message, "%s(): %s", builtin, text);
    Error_Show(message, false);
}

// The named adders: a format must be under construction and have an element
// bit left.
void AddNamed(const char* builtin, int32_t kind, int32_t usage) {
    // Every adder, vertex_format_add_custom included, refuses to act when no format has been
    // begun.
    VertexFormat* f = VertexFormat_Building();
    if (f == nullptr) {
        Report(builtin, "haven't started a new format.");
        return;
    }
    int32_t& bit = VertexFormat_NextBit();
    // The bit is 0 once all 32 bits are used, so a 33rd element is refused.
    if (bit == 0) {
        Report(builtin, "Too many elements");
        return;
    }
    f->AddElement(kind, usage, bit);
    // Shifting after the add gives the next element the next bit.
    bit <<= 1;
}

BUILTIN_FUNCTION(vertex_format_begin) {
    // Answers -1 on every path, success included; a format only gets an id when it ends.
    result.setReal(-1.0);
    if (argc != 0) {
        Report("vertex_format_begin", "Illegal argument count");
        return;
    }
    // Only one format can be under construction at a time.
    if (VertexFormat_Building() != nullptr) {
        Report("vertex_format_begin", "Can't start a new format, still creating another one.");
        return;
    }
    VertexFormat_SetBuilding(new VertexFormat());
    // Resets the counter so the first element of the new format gets bit 1.
    VertexFormat_NextBit() = 1;
}

BUILTIN_FUNCTION(vertex_format_add_position) {
    AddNamed("vertex_format_add_position", VERTEX_FLOAT2, VERTEX_USAGE_POSITION);
}
BUILTIN_FUNCTION(vertex_format_add_position_3d) {
    AddNamed("vertex_format_add_position_3d", VERTEX_FLOAT3, VERTEX_USAGE_POSITION);
}
BUILTIN_FUNCTION(vertex_format_add_normal) { AddNamed("vertex_format_add_normal", VERTEX_FLOAT3, VERTEX_USAGE_NORMAL); }
BUILTIN_FUNCTION(vertex_format_add_colour) { AddNamed("vertex_format_add_colour", VERTEX_COLOUR, VERTEX_USAGE_COLOUR); }
BUILTIN_FUNCTION(vertex_format_add_textcoord) {
    AddNamed("vertex_format_add_textcoord", VERTEX_FLOAT2, VERTEX_USAGE_TEXCOORD);
}

// Checks like its siblings, under its own name, so that it never touches a
// format that does not exist.
BUILTIN_FUNCTION(vertex_format_add_custom) {
    const int32_t kind = DVGI32(args, 0);
    int32_t usage = DVGI32(args, 1);
    // The kind must lie in 1..6, VERTEX_FLOAT1 to VERTEX_UBYTE4.
    if (kind < VERTEX_FLOAT1 || kind > VERTEX_UBYTE4) {
        Report("vertex_format_add_custom", "illegal types");
        return;
    }
    // Usages 1 to 14 are accepted; those outside the four named usages are stored as given, except
    // 5 and 6.
    if (usage < 1 || usage > 14) {
        Report("vertex_format_add_custom", "illegal usage");
        return;
    }
    // Usages 5 and 6 become texcoords, so they share usageIndex numbering with the other
    // texcoords.
    if (usage == 5 || usage == 6) usage = VERTEX_USAGE_TEXCOORD;
    // The kind and usage are checked first, so a bad kind reports "illegal types" even when no
    // format has been begun.
    AddNamed("vertex_format_add_custom", kind, usage);
}

BUILTIN_FUNCTION(vertex_format_end) {
    VertexFormat* f = VertexFormat_Building();
    if (f == nullptr) {
        Report("vertex_format_end", "Can't end format, you haven't started one yet.");
        return;
    }
    // Clearing the builder first hands the format to the registry and lets a later
    // vertex_format_begin start anew.
    VertexFormat_SetBuilding(nullptr);
    // The id is answered as a real: the first format gives 16777216.
    result.setReal(static_cast<double>(VertexFormat_Register(f)));
}

BUILTIN_FUNCTION(vertex_format_delete) {
    // Batched vertices are flushed before any format can be freed.
    Batch_Flush();
    // An unknown id finds null, and Delete ignores null.
    VertexFormat_Delete(VertexFormat_Find(DVGI32(args, 0)));
}

}  // namespace

// Both the "colour"/"color" and the "textcoord"/"texcoord" spellings are registered to one shared
// handler each.
void InitVertexFormatFunctions() {
    Function_Register("vertex_format_begin", vertex_format_begin, 0);
    Function_Register("vertex_format_add_position", vertex_format_add_position, 0);
    Function_Register("vertex_format_add_position_3d", vertex_format_add_position_3d, 0);
    Function_Register("vertex_format_add_normal", vertex_format_add_normal, 0);
    Function_Register("vertex_format_add_colour", vertex_format_add_colour, 0);
    Function_Register("vertex_format_add_color", vertex_format_add_colour, 0);
    Function_Register("vertex_format_add_textcoord", vertex_format_add_textcoord, 0);
    Function_Register("vertex_format_add_texcoord", vertex_format_add_textcoord, 0);
    Function_Register("vertex_format_add_custom", vertex_format_add_custom, 2);
    Function_Register("vertex_format_end", vertex_format_end, 0);
    Function_Register("vertex_format_delete", vertex_format_delete, 1);
}
