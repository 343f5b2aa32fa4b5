// Pre-creation code of the Ebbinghaus room: seven of its figures take the
// large, far surround before their Create runs.
#include "game/identity/identity.h"

GS_ROOMCODE(Ebbinghaus, 0, PreCreate) { F.me(v::outcirclemode) = 1; }
GS_ROOMCODE(Ebbinghaus, 1, PreCreate) { F.me(v::outcirclemode) = 1; }
GS_ROOMCODE(Ebbinghaus, 2, PreCreate) { F.me(v::outcirclemode) = 1; }
GS_ROOMCODE(Ebbinghaus, 3, PreCreate) { F.me(v::outcirclemode) = 1; }
GS_ROOMCODE(Ebbinghaus, 4, PreCreate) { F.me(v::outcirclemode) = 1; }
GS_ROOMCODE(Ebbinghaus, 5, PreCreate) { F.me(v::outcirclemode) = 1; }
GS_ROOMCODE(Ebbinghaus, 6, PreCreate) { F.me(v::outcirclemode) = 1; }
