// The one operation that data-structure grids apply to a cell's value.
#pragma once

#include <cstdint>

struct ScriptValue;

namespace DsCellOp {
constexpr int32_t Set = 1;
constexpr int32_t Add = 2;
constexpr int32_t Multiply = 3;
}  // namespace DsCellOp

// Applies operation 1 (set), 2 (add) or 3 (multiply) of source to the cell
// target in place; other operation numbers do nothing.
//   set:      target releases a string or array it holds and becomes a copy
//             of source.
//   add:      two strings join (at most 1023 bytes survive); when exactly
//             one side is a string, target becomes a copy of source;
//             otherwise target becomes the real sum.
//   multiply: nothing when either side is a string; otherwise the real
//             product.
// A real result keeps the target's flags word.
void DsGrid_CellOp(int32_t operation, ScriptValue* target, const ScriptValue* source);
