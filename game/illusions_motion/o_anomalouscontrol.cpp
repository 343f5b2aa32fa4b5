// o_anomalouscontrol: the anomalous-motion puzzle's controller. The circles
// stand in a grid of `width` columns; each is turned 36 degrees further
// than its left and upper neighbours, and only the faker gets the timer
// that makes it run, now and then, through its sprite's frames. The
// controller also keeps the flashlight on the room's "L_Flashlight" layer,
// shown with distraction 5, and bobs the whole grid with distraction 4.
#include "game/identity/identity.h"
#include "game/library/motion.h"
#include "game/library/game_constants.h"

using gs::Val;

GS_EVENT(o_anomalouscontrol, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_anomalouscontrol, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::width) = 11;
    F.me(v::illusioninstance) = obj::o_anomalouscircle;
    F.me(v::inited) = gs::b(false);
    F.me(v::levelsinus) = 1.5707963267948966;
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 1, 14);
    F.me(v::illusionsmax) = 15;
    F.me(v::lateinit) = gs::b(false);
    F.me(v::flashlay) = gk::noone;
    F.me(v::originalflashlight) = gk::noone;
}

// Shapes the circle in ins (place i): its turn, and the faker's first rest.
GS_EVENT(o_anomalouscontrol, User, 0) {
    const Val i = F.me(v::i);
    const Val row = F.call(bi::floor, i / F.me(v::width));
    const Val col = i % F.me(v::width);
    const Val ins = F.me(v::ins);
    F.on(ins).set(bv::image_angle, (col + row) / Val(10) * Val(360));
    if (F.me(v::faker)) F.on(ins).set(bv::alarm, 0, F.script(krl_Script_sirandom_range, 60, 180));
}

GS_EVENT(o_anomalouscontrol, Step, 0) {
    F.call(bi::event_inherited);
    if (!F.me(v::lateinit)) {
        F.me(v::lateinit) = gs::b(true);
        F.me(v::flashlay) = F.call(bi::layer_get_name, lay::L_Flashlight);
        F.me(v::originalflashlight) =
            F.call(bi::instance_create_layer, 800, 384, F.me(v::flashlay), obj::o_flashlight);
    }
    const bool shown = static_cast<bool>(F.script(krl_Script_difficulty, 5));
    // In a room without the layer there is no flashlight: the write through
    // noone does nothing.
    F.on(F.me(v::originalflashlight)).set(bv::visible, gs::b(shown));
    F.call(bi::layer_set_visible, F.me(v::flashlay), gs::b(shown));
    if (F.script(krl_Script_difficulty, 4)) {
        F.me(v::levelsinus) += 0.01;
        if (F.me(v::levelsinus) >= Val(6.28318530717959)) F.me(v::levelsinus) -= Val(6.28318530717959);
        for (auto _ : F.with(obj::o_anomalouscircle))
            F.me(bv::y) += F.call(bi::sin, F.oth(v::levelsinus)) * Val(0.7);
    }
}
