// Array utility scripts of the library (code/library_b.def).
#include "game/identity/identity.h"

using gs::Val;

// array_remove_2d(array, value): a new two-dimensional array without the
// elements equal to value; the rest of a row closes up, and each removal
// is logged as row-slot.
GS_SCRIPT(array_remove_2d) {
    const Val a = F.arg(0);
    const Val value = F.arg(1);
    Val result = F.call(bi::new_array);
    for (Val i = 0; i != F.call(bi::array_height_2d, a); ++i) {
        for (Val j = 0; j != F.call(bi::array_length_2d, a, i); ++j) {
            if (a(i, j) == value) {
                F.call(bi::show_debug_message, F.call(bi::string, i) + "-" + F.call(bi::string, j) + ": " +
                                                   F.call(bi::string, value) + " removed from array.");
            } else {
                const Val c = F.call(bi::array_length_2d, result, i);
                result.at(i, c) = a(i, j);
            }
        }
    }
    return F.ret(result);
}
