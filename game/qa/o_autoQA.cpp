// o_autoQA: the automated tester. It walks the puzzle rooms of `totest`,
// picks figures through the puzzle core's protocol until each room is won,
// and varies the distraction flags, the difficulty multiplier and dark mode
// between rooms. Its kinds of run are set by the creator in the step of
// creation: a test run (no flags), a GIF run (`gifrecord`), a replay run
// (`recordonce`, with or without GIF) and the title-screen run
// (`titlescreen`), which plays random puzzles behind the game's title.
// The instance is persistent: it issues the room changes itself and its
// alarms keep counting across them.
#include "game/identity/identity.h"
#include "game/library/blocked_keys.h"
#include "game/library/game_constants.h"

using gs::Val;

namespace {

// The puzzle rooms in the order a test run plays them.
constexpr int32_t kToTest[] = {
    rm::ColorContrast, rm::Ebbinghaus, rm::Ponzo, rm::HermannGrid, rm::MullerLyer, rm::TLine,
    rm::AnomalousMotion, rm::Zollner, rm::IllusoryContour, rm::Poggendorff, rm::Watercolor, rm::FlashLag,
    rm::Cornsweet, rm::CheckerShadow, rm::Jastrow, rm::Ehrenstein, rm::CafeWall, rm::Munker,
};

constexpr const char* kNoFigure =
    "AUTOQA: No illusions with this number were found, or the end of available solutions was reached "
    "without finding a faker.";
constexpr const char* kManyFigures =
    "AUTOQA: More than one illusion with this number was found. We expected only one to be found.";


Val ToTestLength(gs::Frame& F) { return F.call(bi::array_length_1d, F.me(v::totest)); }

// The GIF step of the room step; false when the run ended here.
bool GifStep(gs::Frame& F) {
    if (F.me(v::recordonce)) {
        // The second room step of a replay: the replayed room is done.
        if (F.me(v::totalroomstested) >= Val(1)) {
            F.call(bi::instance_destroy);
            return false;
        }
    } else {
        F.g(v::points) = F.g(v::pointstowin);
        if (F.me(v::gifID) != Val(-1)) {
            const Val name =
                F.g(v::name)[F.me(bv::room)] + Val(" ") + F.call(bi::string, F.me(v::gifround) + Val(1)) + Val(".gif");
            F.call(bi::gif_save, F.me(v::gifID), name);
        }
    }
    F.me(v::gifID) = F.call(bi::gif_open, F.call(bi::window_get_width), F.call(bi::window_get_height));
    F.me(v::recordframein) = F.me(v::gifframes);
    return true;
}

// The next puzzle's position in `totest`.
void ChooseNext(gs::Frame& F) {
    if (F.me(v::titlescreen)) {
        if (F.me(v::totalroomstested) == Val(1)) {
            F.me(v::current) = F.script(krl_Script_schoose, 11, 12);
        } else {
            Val n = F.script(krl_Script_sirandom, ToTestLength(F) - Val(1));
            if (n == F.me(v::current)) {
                n += 1;
                if (n > ToTestLength(F) - Val(1)) n = 0;
            }
            F.me(v::current) = n;
        }
    } else if (F.me(v::gifrecord)) {
        if (F.me(v::recordonce)) {
            const Val room = F.me(bv::room);
            for (Val i = 0; i < ToTestLength(F); ++i) {
                if (F.me(v::totest)[i] == room) {
                    F.me(v::current) = i;
                    break;
                }
            }
        } else {
            F.me(v::gifillusion) += 1;
            if (F.me(v::gifillusion) > F.me(v::gifillusionmax)) {
                F.me(v::gifround) += 1;
                F.me(v::gifillusion) = 0;
            }
            F.me(v::current) = F.me(v::gifillusion);
        }
    }
}

}  // namespace

GS_EVENT(o_autoQA, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_autoQA, Create, 0) {
    F.me(v::seed) = F.g(v::savedseed);
    F.me(v::prev) = F.g(v::savedprev);
    F.me(v::gifrecord) = 0;
    F.me(v::recordonce) = 0;
    F.me(v::titlescreen) = 0;
    F.me(v::endtransition) = 0;
    F.me(v::bruteforce) = 1;
    F.me(v::changediffmultiplier) = 1;
    F.me(v::changedarkmode) = 0;
    F.me(v::ultimateshuffledump) = 1;
    F.me(v::randomtogglediffs) = 1;
    Val list = F.call(bi::array_create, 0);
    int32_t n = 0;
    for (int32_t r : kToTest) list.at(n++) = r;
    F.me(v::totest) = list;
    F.me(v::current) = 0;
    F.me(v::stage) = 0;
    F.me(v::amountofstages) = 32;
    F.me(v::amountofrounds) = 5;
    F.me(v::currentround) = 0;
    F.me(v::guess) = 0;
    F.me(v::timebetweentransitions) = 3;
    F.me(v::timebetweenguesses) = 1;
    F.me(v::timeaftercorrectguess) = 1;
    F.me(v::totalroomstested) = 0;
    F.me(v::lateinit) = 0;
    F.me(v::blink) = 1;
    F.me(v::rot) = 0;
    F.me(v::gifID) = -1;
    F.me(v::recordframein) = -1;
    F.me(v::gifillusion) = -1;
    F.me(v::gifillusionmax) = ToTestLength(F) - Val(1);
    F.me(v::gifround) = 10;
    F.me(bv::alarm, 0) = 1;
    F.me(bv::alarm, 11) = 5;
}

// The room step: settings of the run's kind (first time), the alarms of the
// new room, the GIF step, the choice of the next puzzle and the room change.
GS_EVENT(o_autoQA, Alarm, 0) {
    if (!F.me(v::lateinit)) {
        F.me(v::lateinit) = 1;
        if (F.me(v::gifrecord)) {
            F.me(v::timebetweentransitions) = 450;
            F.me(v::timeaftercorrectguess) = 300;
            F.me(v::bruteforce) = 0;
            F.me(v::gifframes) = 6;
            F.me(v::gifID) = -1;
            F.me(v::changedarkmode) = 0;
            F.me(v::randomtogglediffs) = 0;
            F.me(v::ultimateshuffledump) = 0;
            F.g(v::ui) = 1;
            if (F.me(v::recordonce)) {
                F.me(v::changediffmultiplier) = 0;
                F.me(v::timebetweentransitions) = 300;
                F.me(v::timeaftercorrectguess) = 180;
            }
        }
        if (F.me(v::titlescreen)) {
            F.call(bi::texture_flush, "IntroAnimations");
            F.me(v::timebetweentransitions) = 720;
            F.me(v::timeaftercorrectguess) = 0;
            F.me(v::endtransition) = 1;
            F.me(v::bruteforce) = 0;
            F.me(v::changedarkmode) = 0;
            F.me(v::randomtogglediffs) = 0;
            F.me(v::ultimateshuffledump) = 0;
            F.me(v::changediffmultiplier) = 0;
            F.g(v::ui) = 0;
            F.g(v::temphideids) = 1;
        }
    }
    F.me(v::guess) = 0;
    if (F.me(v::titlescreen) && (F.call(bi::window_get_width) < Val(100) || F.call(bi::window_get_height) < Val(100))) {
        F.me(bv::alarm, 0) = 1;
        return;
    }
    F.me(bv::alarm, 1) = F.me(v::timebetweentransitions);
    if (F.me(v::randomtogglediffs)) F.me(bv::alarm, 2) = F.call(bi::ceil, F.me(v::timebetweentransitions) * Val(0.5));
    if (F.me(v::gifrecord) && !GifStep(F)) return;
    F.me(v::totalroomstested) += 1;
    ChooseNext(F);
    if (F.me(v::recordonce))
        F.call(bi::room_restart);
    else
        F.call(bi::room_goto, F.me(v::totest)[F.me(v::current)]);
}

// The guessing step: one pick (by number, or the faker at once), then the
// count of rounds, stages and puzzles after a win, or the next guess.
GS_EVENT(o_autoQA, Alarm, 1) {
    Val figures;
    Val rand;
    bool controller = false;
    for (auto _ : F.with(obj::o_controllerparent)) {
        figures = F.me(v::illusioninstance);
        rand = F.me(v::rand);
        controller = true;
    }
    if (!controller) {
        // A replay started by the debug key in a room without a puzzle has
        // nothing to pick: the run ends.
        F.call(bi::show_debug_message, "AUTOQA: No puzzle controller in this room.");
        F.call(bi::instance_destroy);
        return;
    }
    int picked = 0;
    if (F.me(v::bruteforce)) {
        const Val guess = F.me(v::guess);
        for (auto _ : F.with(figures)) {
            if (F.me(v::nid) == guess) {
                F.call(bi::event_user, 0);
                ++picked;
            }
        }
    } else {
        F.call(bi::show_debug_message, Val("Rand: ") + F.call(bi::string, rand));
        for (auto _ : F.with(figures)) {
            if (F.me(v::iid) == rand) {
                F.call(bi::event_user, 0);
                ++picked;
            }
        }
    }
    if (picked == 0) F.call(bi::show_error, kNoFigure, gs::b(true));
    if (picked >= 2) F.call(bi::show_error, kManyFigures, gs::b(true));
    if (F.g(v::won)) {
        F.me(v::currentround) += 1;
        if (F.me(v::currentround) >= F.me(v::amountofrounds)) {
            F.me(v::guess) = 0;
            F.me(v::stage) += 1;
            F.me(v::currentround) = 0;
            if (F.me(v::stage) >= F.me(v::amountofstages)) {
                F.me(v::current) += 1;
                F.me(v::stage) = 0;
                if (F.me(v::current) >= ToTestLength(F)) {
                    F.call(bi::instance_destroy);
                    return;
                }
            }
        }
        if (F.me(v::timeaftercorrectguess) == Val(0))
            F.call(bi::event_perform, k::ev_alarm, 0);
        else
            F.me(bv::alarm, 0) = F.me(v::timeaftercorrectguess);
    } else {
        F.me(v::guess) += 1;
        F.me(bv::alarm, 1) = F.me(v::timebetweenguesses);
    }
}

// Halfway to the first guess: the distraction flag of the round flips.
GS_EVENT(o_autoQA, Alarm, 2) {
    const Val i = F.me(v::currentround);
    F.g(v::distractions).at(i) = gs::b(!F.g(v::distractions)[i]);
}

GS_EVENT(o_autoQA, Alarm, 11) {
    F.me(v::blink) = gs::b(F.me(v::blink) == Val(0));
    F.me(bv::alarm, 11) = 30;
}

// Room End: the next room's distraction flags, multiplier, palette, or the
// saved random state of a replay.
GS_EVENT(o_autoQA, RoomEnd) {
    if (!F.me(v::recordonce)) {
        if (F.me(v::gifrecord) || F.me(v::titlescreen)) {
            F.g(v::points) = F.g(v::pointstowin);
            F.script(krl_Script_disable_distractions);
            if (F.me(v::gifrecord)) F.g(v::distractions).at(F.script(krl_Script_sirandom, 4)) = 1;
            if (F.me(v::titlescreen)) F.g(v::distractions).at(F.script(krl_Script_sirandom, 2) + Val(1)) = 1;
        } else {
            const Val row = F.script(krl_Script_lazybitshift, F.me(v::stage));
            for (Val i = 0; i < 5; ++i) F.g(v::distractions).at(i) = row[i];
            if (F.g(v::points) > F.g(v::pointstowin)) F.g(v::points) = F.g(v::pointstowin);
        }
    }
    F.g(v::won) = 0;
    if (F.me(v::changediffmultiplier)) F.g(v::diffmultiplier) = F.script(krl_Script_srandom_range, 0.5, 2);
    if (F.me(v::changedarkmode)) F.g(v::darkmode) = F.script(krl_Script_even, F.me(v::currentround));
    if (F.me(v::recordonce)) {
        F.g(v::randompointer) = F.me(v::seed);
        F.g(v::prevrandom) = F.me(v::prev);
    }
}

// Room Start: the extra distraction object of the round.
GS_EVENT(o_autoQA, RoomStart) {
    if (!F.me(v::ultimateshuffledump)) return;
    const Val round = F.me(v::currentround);
    if (round == Val(1)) {
        F.call(bi::instance_create_depth, 0, 0, -1000, obj::o_blockerorb);
    } else if (round == Val(2)) {
        const Val layer = F.call(bi::layer_create, -1000, lay::TEMP_LAYER_FLASHLIGHT);
        const Val light = F.call(bi::instance_create_layer, 800, 400, layer, obj::o_flashlight);
        F.on(light).set(bv::visible, 1);
    } else if (round == Val(3)) {
        F.call(bi::instance_create_depth, 0, 0, 0, obj::o_jailbars);
    } else if (round == Val(4)) {
        F.call(bi::instance_destroy, obj::o_movingring);
        const Val layer = F.call(bi::layer_create, -1000, lay::TEMP_LAYER_RINGS);
        for (int i = 0; i < 3; ++i) {
            const Val ring = F.call(bi::instance_create_layer, 800, 400, layer, obj::o_movingring);
            F.on(ring).set(bv::visible, 1);
        }
    }
}

// The stop check: a held confirm or back action, or a left click, ends
// every run but a replay.
GS_EVENT(o_autoQA, Step, 0) {
    if (F.me(v::recordonce)) return;
    if (F.script(krl_Script_key_check, action::Select) || F.script(krl_Script_key_check, action::Back) ||
        gk::MouseButton(F, k::mb_left, 2))
        F.call(bi::instance_destroy);
}

// End Step: one frame of the recording every `gifframes` steps, while the
// application surface is large enough.
GS_EVENT(o_autoQA, EndStep) {
    const Val surface = F.me(bv::application_surface);
    if (F.call(bi::surface_get_width, surface) < Val(100) || F.call(bi::surface_get_height, surface) < Val(100)) return;
    F.me(v::recordframein) = gs::max(F, F.me(v::recordframein) - Val(1), -1);
    if (F.me(v::gifID) != Val(-1) && F.me(v::recordframein) == Val(0)) {
        const Val delay = F.me(v::gifframes) / Val(60) * Val(100);
        if (F.call(bi::gif_add_surface, F.me(v::gifID), surface, delay, 0, 0, 1) == Val(-1)) {
            if (F.me(v::recordonce)) {
                F.call(bi::instance_destroy);
                return;
            }
            F.call(bi::show_error, "Ran out of memory while recording GIF.", gs::b(true));
        }
        F.me(v::recordframein) = F.me(v::gifframes);
    }
}

// The operator keys (none but Escape on the title screen or in a GIF run).
namespace {
bool KeysActive(gs::Frame& F) { return !F.me(v::titlescreen) && !F.me(v::gifrecord); }
}  // namespace

// Keypad plus: the next puzzle.
GS_EVENT(o_autoQA, KeyPress, 107) {
    if (!KeysActive(F)) return;
    if (F.me(v::current) + Val(1) != ToTestLength(F)) {
        F.me(v::current) += 1;
        F.me(v::stage) = 0;
        F.me(v::currentround) = 0;
        F.me(v::guess) = 0;
    }
}

// Keypad minus: the previous puzzle.
GS_EVENT(o_autoQA, KeyPress, 109) {
    if (!KeysActive(F)) return;
    if (F.me(v::current) > Val(0)) {
        F.me(v::current) -= 1;
        F.me(v::stage) = 0;
        F.me(v::currentround) = 0;
        F.me(v::guess) = 0;
    }
}

// Shift: brute force on or off.
GS_EVENT(o_autoQA, KeyPress, 16) {
    if (!KeysActive(F)) return;
    if (F.me(v::bruteforce)) {
        F.me(v::bruteforce) = 0;
        F.me(v::guess) = 0;
    } else {
        F.me(v::bruteforce) = 1;
    }
}

// Ctrl: slow (5 and 10 steps) or fast (1 and 1).
GS_EVENT(o_autoQA, KeyPress, 17) {
    if (!KeysActive(F)) return;
    if (F.me(v::timebetweenguesses) == Val(1)) {
        F.me(v::timebetweenguesses) = 5;
        F.me(v::timeaftercorrectguess) = 10;
    } else {
        F.me(v::timebetweenguesses) = 1;
        F.me(v::timeaftercorrectguess) = 1;
    }
}

// Alt: the multiplier variation on or off (off: back to 1.25).
GS_EVENT(o_autoQA, KeyPress, 18) {
    if (!KeysActive(F)) return;
    F.me(v::changediffmultiplier) = gs::b(!F.me(v::changediffmultiplier));
    if (!F.me(v::changediffmultiplier)) F.g(v::diffmultiplier) = 1.25;
}

GS_EVENT(o_autoQA, KeyPress, 76) {
    if (!KeysActive(F)) return;
    F.me(v::changedarkmode) = gs::b(!F.me(v::changedarkmode));
}

GS_EVENT(o_autoQA, KeyPress, 78) {
    if (!KeysActive(F)) return;
    F.me(v::randomtogglediffs) = gs::b(!F.me(v::randomtogglediffs));
}

GS_EVENT(o_autoQA, KeyPress, 85) {
    if (!KeysActive(F)) return;
    F.me(v::ultimateshuffledump) = gs::b(!F.me(v::ultimateshuffledump));
}

// Escape stops every kind of run.
GS_EVENT(o_autoQA, KeyPress, 27) { F.call(bi::instance_destroy); }

// The end of a run: the open recording, then the way out (room 1, the
// title screen's transition, or a replay ending as a win in its room).
GS_EVENT(o_autoQA, Destroy, 0) {
    F.g(v::won) = 0;
    if (F.me(v::gifrecord) && F.me(v::gifID) != Val(-1)) {
        if (F.me(v::recordonce))
            F.script(krl_Script_gif_asksave, F.me(v::gifID));
        else
            F.call(bi::gif_save, F.me(v::gifID), "final.gif");
    }
    if (!F.me(v::recordonce)) {
        if (F.me(v::endtransition)) {
            const Val t = F.call(bi::instance_create_depth, 0, 0, -10, obj::o_transition);
            if (F.g(v::completed)[rm::Tutorial] == Val(-2)) {
                F.on(t).set(v::target, rm::Tutorial);
                F.g(v::points) = 0;
            } else {
                F.on(t).set(v::target, rm::LevelSelect);
            }
        } else {
            F.call(bi::room_goto, rm::LevelSelect);
        }
        return;
    }
    if (F.me(bv::alarm, 0) < Val(0))
        F.g(v::points) = gs::min(F, F.g(v::pointstowin), F.g(v::points) + F.g(v::pointsperhit));
    F.g(v::won) = 1;
    F.on(obj::o_KESTRAVO).set(bv::image_blend, k::c_green);
    F.on(obj::o_KESTRAVO).set(bv::image_alpha, 1.5);
    F.call(bi::instance_create_depth, 0, 0, -100, obj::o_gifrecord);
    F.script(krl_Script_achievement, "RecordGif");
}

// Draw End (room space, so it is in the recordings): the status text of a
// test or replay run, or the progress bar and logo of a GIF run.
GS_EVENT(o_autoQA, DrawEnd) {
    gs::draw_set_colour(F, 0);
    gs::draw_set_alpha(F, 1);
    F.script(krl_Script_shadermode, 1);
    if (F.me(v::titlescreen) == Val(0) && F.g(v::ui) == Val(1) && F.me(v::gifrecord) == Val(0)) {
        const Val stages = F.me(v::amountofstages);
        const Val rounds = F.me(v::amountofrounds);
        const Val length = ToTestLength(F);
        const Val total = length * stages * rounds;
        const Val done = F.me(v::current) * stages * rounds + F.me(v::stage) * rounds + F.me(v::currentround);
        const Val fraction = done / total;
        const auto str = [&](const Val& x) { return F.call(bi::string, x); };
        const Val nl = "\r\n";
        Val text = Val("Automated QA running - Room ") + str(F.me(v::current) + Val(1)) + Val(" of ") + str(length) +
                   nl + Val("Difficulty ") + str(F.me(v::stage)) + Val("/") + str(stages) + Val(" - Puzzle ") +
                   str(F.me(v::currentround)) + Val("/") + str(rounds) + Val(" - ") +
                   str(F.call(bi::round, fraction * Val(100))) + Val("% - ");
        const Val flags = F.g(v::distractions);
        for (Val i = 0; i < F.call(bi::array_length_1d, flags); ++i) text = text + (flags[i] ? Val("#") : Val("_"));
        text = text + nl + Val("Stop with left mouse click , + or - for next/prev");
        text = text + nl + Val("[Ctrl] to change speed (") + str(F.me(v::timebetweentransitions)) + Val("/") +
               str(F.me(v::timebetweenguesses)) + Val("/") + str(F.me(v::timeaftercorrectguess)) + Val(")");
        text = text + nl + Val("[Shift] to toggle brute forcing (") + str(F.me(v::bruteforce)) + Val(")");
        text =
            text + nl + Val("[Alt] to toggle diff multiplier adj. (") + str(F.me(v::changediffmultiplier)) + Val(")");
        text = text + nl + Val("[L] for dark mode adj. (") + str(F.me(v::changedarkmode)) + Val(")");
        text = text + nl + Val("[N] to randomly toggle diffs. (") + str(F.me(v::randomtogglediffs)) + Val(")");
        text = text + nl + Val("[U] to show Ultimate distr. (") + str(F.me(v::ultimateshuffledump)) + Val(")");
        F.call(bi::draw_set_halign, k::fa_left);
        F.script(krl_Script_drawtxtoutline, 50, 50, text, 0);
        const Val c = k::c_white;
        F.call(bi::draw_text_color, 50, 50, text, c, c, c, c, 1);
    } else if (F.me(v::gifrecord) == Val(1)) {
        const Val w = F.me(bv::room_width);
        const Val h = F.me(bv::room_height);
        const Val a = 10, b = 2, c = 2;
        gs::draw_set_alpha(F, 1);
        if (F.me(bv::alarm, 0) > Val(0)) {
            const Val after = F.me(v::timeaftercorrectguess);
            const Val p = (after - F.me(bv::alarm, 0)) / after;
            gs::draw_set_colour(F, 0);
            gs::draw_rectangle(F, -c, h - a - b, w * p + c, h + b, 0);
            gs::draw_set_colour(F, k::c_white);
            gs::draw_rectangle(F, 0, h - a, w * p, h, 0);
        } else {
            const Val before = F.me(v::timebetweentransitions);
            const Val p = (before - F.me(bv::alarm, 1)) / before;
            gs::draw_set_colour(F, 0);
            gs::draw_rectangle(F, w * p - c, h - a - b, w, h + b, 0);
            gs::draw_set_colour(F, k::c_white);
            gs::draw_rectangle(F, w * p, h - a, w, h, 0);
        }
        gs::draw_sprite_ext(F, spr::spr_logoshadow, 0, 135 + 2, 655 + 2, 0.5, 0.5, 0, k::c_white, 0.7);
        gs::draw_sprite_ext(F, spr::spr_logo, 0, 135, 655, 0.5, 0.5, 0, k::c_white, 0.7);
    }
}

// Draw GUI End (never in the recordings): the title screen over the
// puzzles, or the replay's recording indicator.
GS_EVENT(o_autoQA, DrawGuiEnd) {
    const Val w = F.call(bi::round, F.call(bi::surface_get_width, F.me(bv::application_surface)));
    const Val h = F.call(bi::round, F.call(bi::surface_get_height, F.me(bv::application_surface)));
    const Val cx = F.call(bi::round, w / Val(2));
    const Val cy = F.call(bi::round, h / Val(2));
    if (F.me(v::titlescreen) == Val(1) && F.me(bv::room) != Val(rm::Startup)) {
        gs::draw_set_alpha(F, 0.5);
        gs::draw_rectangle(F, 0, h * Val(0.5) - Val(150), w, h * Val(0.5) + Val(150), 0);
        gs::draw_set_alpha(F, 1);
        F.me(v::rot) += 0.1;
        const Val r = F.me(v::rot) / Val(180) * Val(gk::pi);
        F.me(v::xx) = F.me(bv::x) + Val(gs::cos(F, r)) * Val(5);
        F.me(v::yy) = F.me(bv::y) - F.call(bi::sin, r) * Val(5);
        const Val dx = F.me(v::xx);
        const Val dy = F.me(v::yy);
        gs::draw_sprite(F, spr::spr_logo, 0, cx + dx, cy + dy);
        gs::draw_sprite(F, spr::spr_logoshadow, 0, cx - dx + Val(2), cy - dy + Val(2));
        Val prompt = spr::spr_startprompt_mouse;
        if (F.g(v::inputmethod) == Val(1))
            prompt = F.g(v::promptstodisplay) == Val(1) ? spr::spr_startprompt_pad : spr::spr_startprompt_keys;
        gs::draw_sprite(F, prompt, F.me(v::blink), cx + Val(300), cy + Val(100));
        F.call(bi::draw_set_font, fnt::fnt_label);
        F.call(bi::draw_set_halign, k::fa_center);
        F.call(bi::draw_set_valign, k::fa_top);
        gs::draw_set_colour(F, k::c_white);
        F.call(bi::draw_text, cx, cy + Val(110), "v2.0.2");
    } else if (F.me(v::recordonce) == Val(1)) {
        const Val total = (F.me(v::timebetweentransitions) + F.me(v::timeaftercorrectguess)) / Val(60);
        F.script(krl_Script_shadermode, 0);
        gs::draw_set_alpha(F, Val(1) - F.g(v::blink));
        F.call(bi::draw_circle_color, 40, 40, 20, k::c_red, k::c_red, 0);
        gs::draw_set_alpha(F, 1);
        F.script(krl_Script_shadermode, 1);
        F.call(bi::draw_set_halign, k::fa_left);
        F.call(bi::draw_set_valign, k::fa_top);
        Val t;
        if (F.me(bv::alarm, 0) > Val(0))
            t = total - F.me(bv::alarm, 0) / Val(60);
        else
            t = F.me(v::timebetweentransitions) / Val(60) - F.me(bv::alarm, 1) / Val(60);
        const Val text = F.call(bi::string, F.call(bi::round, t / total * Val(100))) + Val("%");
        F.script(krl_Script_drawtxtoutline, 70, 20, text, k::c_white, -1, 1);
        const Val c = 0;
        F.call(bi::draw_text_color, 70, 21, text, c, c, c, c, 1);
    }
}
