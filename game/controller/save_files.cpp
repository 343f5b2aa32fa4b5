// Save files of the controller (code/library_b.def).
#include "game/identity/identity.h"

using gs::Val;

// The per-user folder of the save area: "user-" and the store account
// number, or "user-default" without the store.
GS_SCRIPT(get_save_location) {
    Val folder = "user-default";
    if (F.call(bi::steam_initialised)) folder = "user-" + F.call(bi::string, F.call(bi::steam_get_user_account_id));
    return F.ret(folder);
}
