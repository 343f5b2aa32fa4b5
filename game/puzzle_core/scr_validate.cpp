// scr_validate(x, y, hit): judges one pick, in the context of the picked
// instance. It shows the mark, scores the pick, plays its sound, flashes
// the heads-up display, keeps the streak counters behind the achievements,
// marks the instance found (-1) or wrongly accused (1) and, outside endless
// play, records the standing and saves.
#include "game/identity/identity.h"

using gs::Val;

namespace {

// The instance of the running puzzle controller (its parent's first).
Val Controller(gs::Frame& F) { return F.call(bi::instance_find, obj::o_controllerparent, 0); }

// Does nothing without an o_KESTRAVO; its alpha is set to 1.5, above full.
void Flash(gs::Frame& F, int32_t colour) {
    if (!F.call(bi::instance_exists, obj::o_KESTRAVO)) return;
    F.on(obj::o_KESTRAVO).set(bv::image_blend, colour);
    F.on(obj::o_KESTRAVO).set(bv::image_alpha, 1.5);
}

}  // namespace

GS_SCRIPT(scr_validate) {
    const Val x = F.arg(0), y = F.arg(1), hit = F.arg(2);
    const Val mark = F.call(bi::instance_create_depth, x, y, -500, obj::o_validation);
    // The frame shows the verdict (a mark already gone is left alone).
    if (F.call(bi::instance_exists, mark)) F.on(mark).set(bv::image_index, hit);

    const Val r = F.me(bv::room);
    // The last level of the ultimate shuffle outside endless play, where a miss costs extra and
    // blocks later points.
    const bool finalStage = F.g(v::shufflemode) == 1 && F.g(v::shuffletype) == rm::UltimateShuffle &&
                            F.g(v::level) == 6 && F.g(v::endlessmode) == 0;
    if (hit == 1) {
        F.g(v::won) = gs::b(true);
        F.g(v::blink) = 0;
        if (!F.g(v::endlessmode)) {
            // In the final stage, a hit scores nothing once any figure has been wrongly accused,
            // which every miss there brings about.
            bool missOnRecord = false;
            if (finalStage) {
                const Val figures = F.on(Controller(F)).get(v::illusioninstance);
                for (auto _ : F.with(figures))
                    if (F.me(v::accusedstate) == 1) missOnRecord = true;
            }
            if (!missOnRecord) {
                // Capped at the goal: with 8 points, 3 per hit and 10 to win, the result is 10.
                F.g(v::points) = gs::min(F, F.g(v::points) + F.g(v::pointsperhit), F.g(v::pointstowin));
                Flash(F, 32768);
            }
        }
        // Only the hit sounds are skipped while autoplaying; the miss sound always plays.
        if (!F.script(krl_Script_is_autoplaying)) {
            if (F.g(v::points) >= F.g(v::pointstowin))
                F.script(krl_Script_sound_pitch, snd::snd_win, 1, 1, 0.8);
            else
                F.script(krl_Script_sound_pitch, gs::choose(F, snd::snd_hit1, snd::snd_hit2, snd::snd_hit3), 1, 1,
                         0.8);
        }
        if (r != rm::Tutorial) {
            // The streak stops at 9, and each further hit with the streak at 9 calls the
            // achievement; the infinite and hard counters below work the same way at 49 and 19.
            if (F.g(v::consecutivewins) >= 9)
                F.script(krl_Script_achievement, "TenConsecutive");
            else
                F.g(v::consecutivewins) += 1;
        }
        if (F.g(v::endlessmode)) {
            if (F.g(v::infinitewins) >= 49)
                F.script(krl_Script_achievement, "FiftyInfinite");
            else
                F.g(v::infinitewins) += 1;
            Val on = 0;
            // Sums the five distraction flags; three or more on counts as a hard win.
            for (int32_t i = 0; i < 5; ++i) on += F.g(v::distractions)[i];
            if (on >= 3) {
                if (F.g(v::difficultwins) >= 19) {
                    F.script(krl_Script_achievement, "TwentyHard");
                } else {
                    F.g(v::difficultwins) += 1;
                    F.call(bi::show_debug_message, F.g(v::difficultwins));
                }
            }
        }
        if (r != rm::LevelSelect) F.script(krl_Script_removecursorhover, gs::b(true));
        F.me(v::accusedstate) = -1;
    } else {
        // The penalty uses the magnitude of pointspermiss and never goes below 0: with 2 points
        // and -3 per miss, points become 0.
        if (F.g(v::points) > 0 && r != rm::Tutorial && !F.g(v::endlessmode))
            F.g(v::points) = gs::max(F, F.g(v::points) - gs::abs(F, F.g(v::pointspermiss)), 0);
        F.script(krl_Script_sound_pitch, snd::snd_miss, 1, 1, 0.8);
        Flash(F, 255);
        if (r != rm::LevelSelect) F.script(krl_Script_removecursorhover, gs::b(false));
        F.me(v::accusedstate) = 1;
        if (r != rm::LevelSelect) F.g(v::consecutivewins) = 0;
        if (finalStage) {
            // An extra penalty of one less than a hit's worth: with 3 per hit, 2 more points go.
            F.g(v::points) = gs::max(F, F.g(v::points) - (gs::abs(F, F.g(v::pointsperhit)) - 1), 0);
            const Val controller = Controller(F);
            const Val figures = F.on(controller).get(v::illusioninstance);
            const Val faker = F.on(controller).get(v::rand);
            // Every figure but the controller's chosen faker is marked as accused.
            for (auto _ : F.with(figures))
                if (F.me(v::iid) != faker) F.me(v::accusedstate) = 1;
        }
    }
    // The standing is recorded under the current room before saving.
    if (!F.g(v::endlessmode)) {
        F.script(krl_Script_savescore, r);
        F.script(krl_Script_save);
    }
}
