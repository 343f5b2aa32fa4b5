// Small utilities (code/library_a.def): the parity test, a join of values
// into one string, and an empty script.
#include "game/identity/identity.h"

// (n) -> 1 when n / 2 is a whole number (within the epsilon), else 0.
GS_SCRIPT(even) {
    const gs::Val half = F.arg(0) / 2;
    return F.ret(gs::b(half == F.call(bi::floor, half)));
}

// (values...) -> the values as text, run together.
GS_SCRIPT(stringtogether) {
    gs::Val s = "";
    for (int32_t i = 0; i != F.argc(); ++i) s = s + F.call(bi::string, F.arg(i));
    return F.ret(s);
}

// Nothing.
GS_SCRIPT(pragma) {}
