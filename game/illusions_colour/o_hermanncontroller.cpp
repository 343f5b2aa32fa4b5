// o_hermanncontroller: the Hermann-grid puzzle's controller. It puts a dot
// on each of the grid's 28 crossings (seven across, four down), makes only
// the faker's dot faintly visible, picks the grid picture of the
// distraction flags every step, drifts the grid with everything on it
// while distraction 3 is on, and sends objects along the grid lines with
// distractions 2 and 4. The grid picture is the room's "Bg" layer.
#include "game/identity/identity.h"
#include "game/library/motion.h"

using gs::Val;

namespace {
bool Difficulty(gs::Frame& F, int32_t n) { return static_cast<bool>(F.script(krl_Script_difficulty, n)); }
}  // namespace

GS_EVENT(o_hermanncontroller, PreCreate, 0) { F.call(bi::event_inherited); }

// The seeded draws, in this order: the drift's axis and sign, then per
// travelling object its head start, its speed and its track.
GS_EVENT(o_hermanncontroller, Create, 0) {
    F.call(bi::event_inherited);
    F.me(v::firstrow) = 76;
    F.me(v::firstcolumn) = 96;
    F.me(v::spacebetween) = 180;
    F.me(v::amountofrows) = 7;
    F.me(v::amountofcolumns) = 4;
    for (Val i = 0; i != F.me(v::amountofcolumns); ++i)
        for (Val j = 0; j != F.me(v::amountofrows); ++j)
            F.call(bi::instance_create_layer, F.me(v::firstrow) + F.me(v::spacebetween) * j,
                   F.me(v::firstcolumn) + F.me(v::spacebetween) * i, lay::Depth_0, obj::o_scintdot);
    F.me(v::illusioninstance) = obj::o_scintdot;
    F.me(v::illusionsstart) = gk::ReleaseCount(F, 4, 24);
    F.me(v::xdelta) = 0;
    F.me(v::ydelta) = 0;
    if (F.script(krl_Script_schoose, 1, 0))
        F.me(v::xdelta) = F.script(krl_Script_schoose, 1, -1) * Val(0.75);
    else
        F.me(v::ydelta) = F.script(krl_Script_schoose, 1, -1) * Val(0.5);
    if (Difficulty(F, 2))
        for (int32_t k = 0; k < 20; ++k) {
            const Val head = Val(20) + F.script(krl_Script_sirandom, 200);
            const Val s = F.script(krl_Script_srandom_range, 4, 8);
            F.script(krl_Script_create_moving_object, obj::o_HermannDistraction, 300, 600, s, head);
        }
    if (Difficulty(F, 4))
        for (int32_t k = 0; k < 10; ++k) {
            const Val head = Val(20) + F.script(krl_Script_sirandom, 150);
            const Val s = F.script(krl_Script_srandom_range, 3, 6);
            F.script(krl_Script_create_moving_object, obj::o_HermannShadow, 400, 700, s, head);
        }
}

// Only the faker's dot gets a target opacity.
GS_EVENT(o_hermanncontroller, User, 0) {
    if (F.me(v::faker)) F.on(F.me(v::ins)).set(v::alphmax, Val(0.35) * F.g(v::diffmultiplier));
}

GS_EVENT(o_hermanncontroller, Step, 0) {
    F.call(bi::event_inherited);
    const Val picture = Difficulty(F, 5) ? spr::spr_hermanngrid_d5
                        : Difficulty(F, 6) ? spr::spr_hermanngrid_d6
                                           : spr::spr_hermanngrid;
    F.call(bi::layer_background_sprite, F.call(bi::layer_background_get_id, lay::Bg), picture);

    // Objects started now run along the grid lines as the grid has drifted.
    if (Difficulty(F, 2) && F.call(bi::instance_number, obj::o_HermannDistraction) <= 50 &&
        F.script(krl_Script_sirandom, 20) == 20) {
        const Val l = F.call(bi::layer_get_id, lay::Bg);
        const Val s = F.script(krl_Script_srandom_range, 4, 8);
        F.script(krl_Script_create_moving_object, obj::o_HermannDistraction, 300, 600, s, 0,
                 F.call(bi::layer_get_x, l), F.call(bi::layer_get_y, l));
    }

    if (Difficulty(F, 3)) {
        const Val l = F.call(bi::layer_get_id, lay::Bg);
        F.call(bi::layer_x, l, F.call(bi::layer_get_x, l) + F.me(v::xdelta));
        // Only the right edge wraps the picture, by the dots' wrap period.
        if (F.call(bi::layer_get_x, l) > F.me(bv::room_width))
            F.call(bi::layer_x, l, F.call(bi::layer_get_x, l) - F.me(bv::room_width) + Val(19));
        F.call(bi::layer_y, l, F.call(bi::layer_get_y, l) + F.me(v::ydelta));
        for (const Val& object : {F.me(v::illusioninstance).get(), Val(obj::o_HermannDistraction),
                                 Val(obj::o_HermannShadow)})
            for (auto _ : F.with(object)) {
                F.me(bv::x) += F.oth(v::xdelta);
                F.me(bv::y) += F.oth(v::ydelta);
            }
        for (auto _ : F.with(obj::o_focus)) F.me(v::animated) = 0;
    }

    if (Difficulty(F, 4) && F.call(bi::instance_number, obj::o_HermannShadow) <= 20 &&
        F.script(krl_Script_sirandom, 25) == 20) {
        const Val l = F.call(bi::layer_get_id, lay::Bg);
        const Val s = F.script(krl_Script_srandom_range, 3, 6);
        F.script(krl_Script_create_moving_object, obj::o_HermannShadow, 400, 700, s, 0, F.call(bi::layer_get_x, l),
                 F.call(bi::layer_get_y, l));
    }
}
