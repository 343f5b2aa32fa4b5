// Array utilities (code/library_a.def): append, a seeded random index, remove
// at an index, and remove a value from a two-dimensional array. None changes
// the array it is given: each works on a local copy, whose first write copies
// the array, and the ones that build an array return the new one.
#include "game/identity/identity.h"

// (array, value) -> a copy of array with value appended to row 0 ([value]
// when array is no array).
GS_SCRIPT(array_push) {
    gs::Val a = F.arg(0);
    const gs::Val value = F.arg(1);
    const gs::Val n = F.call(bi::array_length_1d, a);
    a.at(n) = value;
    return F.ret(a);
}

// (array) -> a whole number from 0 to its length - 1 from the seeded random
// list (0 for an empty array); uses up one value of the list.
GS_SCRIPT(array_randomindex) { return F.ret(F.script(krl_Script_sirandom, F.call(bi::array_length_1d, F.arg(0)) - 1)); }

// (array, index) -> a new array of the elements of row 0 but the one at
// index (an index that matches none removes nothing).
GS_SCRIPT(array_remove) {
    const gs::Val a = F.arg(0);
    const gs::Val k = F.arg(1);
    gs::Val result = F.call(bi::new_array);
    for (gs::Val i = 0; i != F.call(bi::array_length_1d, a); ++i) {
        if (i != k) result = F.script(krl_Script_array_push, result, a[i]);
    }
    return F.ret(result);
}

// (array, value) -> a new two-dimensional array without the elements equal
// to value, each row closing up to the left; every removal is logged.
GS_SCRIPT(array_remove_2d) {
    const gs::Val a = F.arg(0);
    const gs::Val value = F.arg(1);
    gs::Val result = F.call(bi::new_array);
    for (gs::Val i = 0; i != F.call(bi::array_height_2d, a); ++i) {
        for (gs::Val j = 0; j != F.call(bi::array_length_2d, a, i); ++j) {
            if (a(i, j) == value) {
                F.call(bi::show_debug_message, F.call(bi::string, i) + "-" + F.call(bi::string, j) + ": " +
                                                   F.call(bi::string, value) + " removed from array.");
            } else {
                const gs::Val c = F.call(bi::array_length_2d, result, i);
                result.at(i, c) = a(i, j);
            }
        }
    }
    return F.ret(result);
}
