// o_controllerparent: the parent of every puzzle controller. Its first Step
// releases the candidate figures, draws the faker from the seeded sequence,
// numbers the figures, lets the concrete controller shape each one through
// its User Event 0 and puts the focus near the middle of the layout. Key E,
// held in debug mode, accuses the figures one after another.
#include "game/identity/identity.h"
#include "game/library/game_constants.h"

using gs::Val;

GS_EVENT(o_controllerparent, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_controllerparent, Create, 0) {
    F.me(v::inited) = gs::b(false);
    F.me(v::illusioninstance) = obj::o_interactableparent;
    F.me(v::illusionsstart) = 9000;
    F.me(v::illusionsmax) = 100;
    F.me(v::rand) = -1;
}

// One-time set-up; nothing once it has run.
GS_EVENT(o_controllerparent, Step, 0) {
    if (F.me(v::inited)) return;
    const Val figures = F.me(v::illusioninstance);
    if (figures == obj::o_interactableparent)
        F.call(bi::show_debug_message, "Controller: Consider setting illusioninstance!");

    // Every figure not already excluded by itself becomes a candidate, held
    // back for now.
    Val candidates = F.call(bi::new_array);
    for (Val k = 0; k < F.call(bi::instance_number, figures); ++k) {
        const Val inst = F.call(bi::instance_find, figures, k);
        if (inst != gk::noone && !F.on(inst).get(v::i_cantbefaker)) {
            F.on(inst).set(v::i_cantbefaker, gs::b(true));
            candidates = F.script(krl_Script_array_push, candidates, inst);
        }
    }

    // Release count: round(illusionsstart) at the base difficulty in
    // ordinary play, illusionsmax otherwise.
    Val n = F.call(bi::round, F.me(v::illusionsstart));
    if (!F.script(krl_Script_difficulty, 1) || F.g(v::shufflemode) || F.g(v::endlessmode))
        n = F.me(v::illusionsmax);
    for (Val j = 0; j != n; ++j) {
        if (F.call(bi::array_length_1d, candidates) == 0) break;
        F.me(v::randindex) = F.script(krl_Script_array_randomindex, candidates);
        const Val inst = candidates[F.me(v::randindex)];
        if (F.call(bi::instance_exists, inst)) F.on(inst).set(v::i_cantbefaker, gs::b(false));
        candidates = F.script(krl_Script_array_remove, candidates, F.me(v::randindex));
        if (F.call(bi::array_length_1d, candidates) == 0) break;
    }

    // The positions that may be the faker.
    F.me(v::viablefakers) = F.call(bi::ds_list_create);
    for (Val k = 0; k < F.call(bi::instance_number, figures); ++k) {
        const Val inst = F.call(bi::instance_find, figures, k);
        if (!F.on(inst).get(v::i_cantbefaker)) F.call(bi::ds_list_add, F.me(v::viablefakers), k);
    }
    const Val size = F.call(bi::ds_list_size, F.me(v::viablefakers));
    F.call(bi::show_debug_message, Val("Viable fakers: ") + F.call(bi::string, size));
    if (size == 0) {
        F.call(bi::show_error, "WARNING: No viable faker positions were found.", gs::b(true));
        // The error ends the game; nothing below has a faker to work with.
        F.call(bi::ds_list_destroy, F.me(v::viablefakers));
        return;
    }

    F.me(v::rand) = F.call(bi::ds_list_find_value, F.me(v::viablefakers), F.script(krl_Script_sirandom, size - 1));
    if (F.me(v::rand) == F.g(v::prevrandom))
        F.me(v::rand) =
            F.call(bi::ds_list_find_value, F.me(v::viablefakers), F.script(krl_Script_sirandom, size - 1));
    F.call(bi::ds_list_destroy, F.me(v::viablefakers));
    F.g(v::prevrandom) = F.me(v::rand);
    F.call(bi::show_debug_message, Val("Chose nr ") + F.call(bi::string, F.me(v::rand) + 1) + " out of " +
                                       F.call(bi::string, F.call(bi::instance_number, figures)) + " instances.");

    // Number the figures and let the concrete controller shape each one.
    Val c = 0;
    const Val count = F.call(bi::instance_number, figures);
    for (F.me(v::i) = 0; F.me(v::i) < count; ++F.me(v::i)) {
        F.me(v::ins) = F.call(bi::instance_find, figures, F.me(v::i));
        // Mended: a figure gone since the count was taken (destroyed in its
        // own Create or by the shaping of an earlier figure) was handed to
        // User Event 0 as noone, whose built-in writes stop the game; it is
        // left out.
        if (!F.call(bi::instance_exists, F.me(v::ins))) continue;
        const Val ins = F.me(v::ins);
        F.on(ins).set(v::iid, F.me(v::i));
        F.me(v::faker) = gs::b(F.me(v::i) == F.me(v::rand));
        if (F.on(ins).get(v::i_cantbefaker)) {
            F.on(ins).set(v::i_cantbefaker, gs::b(true));
            F.on(ins).set(v::nid, -1);
            if (F.on(ins).get(v::i_mouseover)) F.script(krl_Script_removecursorhover, gs::b(false));
            if (F.me(v::faker)) {
                F.me(v::rand) += 1;
                F.me(v::faker) = gs::b(false);
            }
            F.call(bi::event_user, 0);
        } else {
            F.on(ins).set(v::nid, c);
            F.call(bi::event_user, 0);
            c += 1;
        }
    }

    // The focus goes to a figure near the middle of the layout.
    Val f = 0.5;
    if (F.me(bv::room) == rm::AnomalousMotion) f = 0.409090909090909;
    if (F.me(bv::room) == rm::HermannGrid) f = 0.607142857142857;
    const Val m = F.call(bi::floor, count * f);
    F.call(bi::show_debug_message, m);
    F.script(krl_Script_move_focus, F.call(bi::instance_find, figures, m), gs::b(false), gs::b(true), gs::b(false));
    F.me(v::inited) = gs::b(true);
}

// Alarm 0 only paces the debug key.
GS_EVENT(o_controllerparent, Alarm, 0) {}

// The hook every concrete controller overrides.
GS_EVENT(o_controllerparent, User, 0) {}

// Key E held, in debug mode: accuses the next unaccused numbered figure,
// one every 8 steps, until the faker is found.
GS_EVENT(o_controllerparent, Keyboard, 69) {
    if (F.g(v::won) || !F.g(v::debug) || F.me(bv::alarm, 0) != -1 || F.script(krl_Script_transition_active)) return;
    const Val figures = F.me(v::illusioninstance);
    for (Val k = 0; k < F.call(bi::instance_number, figures); ++k) {
        bool accused = false;
        for (auto _ : F.with(F.call(bi::instance_find, figures, k))) {
            // Only figures in play are accused: numbered from 0 (the set-up
            // marks the others -1, an unnumbered figure keeps -4).
            if (F.me(v::nid) >= 0 && F.me(v::accusedstate) == 0) {
                F.call(bi::event_user, 0);
                F.oth(bv::alarm, 0) = 8;
                accused = true;
            }
        }
        if (accused) break;
    }
}
