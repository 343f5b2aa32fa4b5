/*
 * Keeps the realm cells in one file-local JSRealm: intrinsic object pointers indexed by
 * JSIntrinsic, plus the Date NaN. Reset assigns a freshly value-initialised realm.
 */
#include "engine/js/js_realm.h"

namespace {

struct JSRealm {
    DVObjectBase* intrinsics[static_cast<int>(JSIntrinsic::Count)] = {};
    double dateNaN = 0;
};

JSRealm g_JSRealm;

}  // namespace

DVObjectBase* JS_Intrinsic(JSIntrinsic which) { return g_JSRealm.intrinsics[static_cast<int>(which)]; }

void JS_SetIntrinsic(JSIntrinsic which, DVObjectBase* object) {
    g_JSRealm.intrinsics[static_cast<int>(which)] = object;
}

double JS_DateNaN() { return g_JSRealm.dateNaN; }

void JS_SetDateNaN(double nan) { g_JSRealm.dateNaN = nan; }

void JS_Realm_Reset() { g_JSRealm = JSRealm{}; }
