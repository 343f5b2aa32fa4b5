/*
 * Writes the text form of one script value through a console's Output, recursing into arrays.
 * ScriptValue_DebugPrint starts PrintValue with an empty path. PrintValue picks a format by the
 * value's kind and hands arrays to PrintArray. PrintArray prints at most 30 rows of 30 elements
 * and calls PrintValue back for each element, passing a PrintPath node that lives on its own stack
 * frame. The chain of those nodes is what lets a block that holds itself print " ... " instead of
 * recursing.
 */
#include "engine/script/console_output/value_printer.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>

#include "engine/foundation/console.h"

namespace {

// Caps on what PrintArray prints from one block. Rows or elements past them are replaced by a
// single " ... ".
constexpr int32_t kPrintedRows = 30;
constexpr int32_t kPrintedColumns = 30;

// The array blocks being printed, outermost first: an array that holds
// itself, directly or through its elements, prints " ... " where it recurs
// instead of recursing without end.
struct PrintPath {
    const RefArray* block;
    const PrintPath* outer;
    // Walks from the innermost block outwards, so the cost grows with the nesting depth of the
    // block being printed.
    bool Contains(const RefArray* b) const {
        for (const PrintPath* p = this; p != nullptr; p = p->outer) {
            if (p->block == b) return true;
        }
        return false;
    }
};

void PrintValue(tagIConsole* console, const ScriptValue* v, const PrintPath* path);

void PrintReal(tagIConsole* console, double d) {
    // A value with a fraction takes "%f", so 2.5 prints 2.500000. NaN also lands here, because NaN
    // never equals its rounding.
    if (d != std::round(d)) {
        console->Output("%f", d);
    } else if (d >= INT32_MIN && d <= INT32_MAX) {
        // A whole value inside the 32-bit range prints without decimals: 3.0 prints 3. A value
        // such as 5e10 falls through to "%.0f" and prints 50000000000.
        console->Output("%d", static_cast<int32_t>(d));
    } else {
        // Whole but beyond 32 bits (or infinite): no integer holds it.
        console->Output("%.0f", d);
    }
}

void PrintArray(tagIConsole* console, const RefArray* block, const PrintPath* path) {
    console->Output("{ ");
    if (block != nullptr) {
        if (path != nullptr && path->Contains(block)) {
            console->Output(" ... ");
        } else {
            // This node exists only while this block's elements print. Each element that is itself
            // an array sees this block on its path, which is how a block holding itself is caught.
            const PrintPath here{block, path};
            const int32_t rows = block->rowCount < kPrintedRows ? block->rowCount : kPrintedRows;
            for (int32_t r = 0; r < rows; ++r) {
                const RefArrayRow& row = block->rows[r];
                console->Output("{ ");
                const int32_t columns = row.length < kPrintedColumns ? row.length : kPrintedColumns;
                for (int32_t c = 0; c < columns; ++c) {
                    if (c > 0) console->Output(" ,");
                    PrintValue(console, &row.values[c], &here);
                }
                // A row longer than 30 shows its first 30 elements, then " ... ".
                if (row.length > kPrintedColumns) console->Output(" ... ");
                console->Output("},  ");
            }
            if (block->rowCount > kPrintedRows) console->Output(" ... ");
        }
    }
    console->Output(" }");
}

void PrintValue(tagIConsole* console, const ScriptValue* v, const PrintPath* path) {
    switch (v->kind()) {
        case ValueKind::Real:
            PrintReal(console, v->real);
            break;
        case ValueKind::String: {
            const char* text = ScriptValue_Text(v);
            console->Output("\"%s\"", text != nullptr ? text : "");
            break;
        }
        case ValueKind::Array:
            PrintArray(console, v->arr, path);
            break;
        case ValueKind::Pointer:
            console->Output("%p", v->ptr);
            break;
        case ValueKind::Undefined:
            console->Output("undefined");
            break;
        case ValueKind::Object:
            console->Output("[[Object %p]]", static_cast<void*>(v->obj));
            break;
        case ValueKind::Int32:
            console->Output("%d", v->i32);
            break;
        case ValueKind::Int64:
            console->Output("%" PRId64, v->i64);
            break;
        case ValueKind::Bool:
            // A Bool is stored in the real field: any nonzero value prints "true".
            console->Output("%s", v->real != 0.0 ? "true" : "false");
            break;
        case ValueKind::Iterator:
            console->Output("iterator");
            break;
        case ValueKind::Unset:
            console->Output("unset");
            break;
        default:
            console->Output("UNKNOWN TYPE!!!");
            break;
    }
}

}  // namespace

void ScriptValue_DebugPrint(tagIConsole* console, const ScriptValue* value) {
    // A null console or a null value prints nothing at all.
    if (console == nullptr || value == nullptr) return;
    PrintValue(console, value, nullptr);
}
