// The identity lists against the numbers the game's code uses: one table of
// every fixed index (copied from the game's texts, not from the lists), the
// shape of each list, the parent graph, and the object order that lets each
// puzzle controller step before its figures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/identity/resources.h"

namespace game_identity_test {

namespace {

// Selects which identity list a row of kFixed is checked against; List() maps each value to the
// matching namespace's count and name array.
enum class Kind { Object, Room, Sprite, Sound, Font, Shader, Path };

// One row of kFixed pairs an index the game's code uses with the name the identity list must hold
// at that index.
struct Fixed {
    Kind kind;
    // Must lie in [0, count) of the list that kind selects; the fixed-index test asserts both
    // bounds before reading the name there.
    int32_t index;
    const char* name;
    // Checked as a lower bound against spr::kMinFrames, so a sprite listed with more frames still
    // passes: spr_settingicons at 41 needs spr::kMinFrames[41] to be at least 25.
    int32_t frames;  // sprites: frames the code draws from it (0 elsewhere)
};

// Every fixed index. Objects and the rooms "LevelSelect" and "Ebbinghaus"
// carry the game's own names; the other resources are named after the role
// the texts give the number.
const Fixed kFixed[] = {
    {Kind::Object, 0, "o_KESTRAVO", 0},
    {Kind::Object, 1, "o_levelselect", 0},
    {Kind::Object, 2, "o_levelsparent", 0},
    {Kind::Object, 28, "o_credits", 0},
    {Kind::Object, 29, "o_normalmode", 0},
    {Kind::Object, 30, "o_endlessmode", 0},
    {Kind::Object, 31, "o_baseslider", 0},
    {Kind::Object, 32, "o_brightnessslider", 0},
    {Kind::Object, 33, "o_difficultyslider", 0},
    {Kind::Object, 34, "o_smallslider", 0},
    {Kind::Object, 35, "o_musicslider", 0},
    {Kind::Object, 36, "o_sfxslider", 0},
    {Kind::Object, 37, "o_zoomslider", 0},
    {Kind::Object, 38, "o_settingsbackground", 0},
    {Kind::Object, 39, "o_audiotoggle", 0},
    {Kind::Object, 40, "o_darkmodetoggle", 0},
    {Kind::Object, 41, "o_unlockalltoggle", 0},
    {Kind::Object, 42, "o_cursortoggle", 0},
    {Kind::Object, 43, "o_deletebutton", 0},
    {Kind::Object, 44, "o_numbertoggle", 0},
    {Kind::Object, 45, "o_fullscreentoggle", 0},
    {Kind::Object, 46, "o_close", 0},
    {Kind::Object, 47, "o_keymapredirect", 0},
    {Kind::Object, 48, "o_creditstoggle", 0},
    {Kind::Object, 49, "o_settingstoggle", 0},
    {Kind::Object, 50, "o_brightnessguide", 0},
    {Kind::Object, 51, "o_settingenable", 0},
    {Kind::Object, 52, "o_settingdisable", 0},
    {Kind::Object, 53, "o_hermannbrighttest", 0},
    {Kind::Object, 54, "o_circle", 0},
    {Kind::Object, 55, "o_softtransition", 0},
    {Kind::Object, 56, "o_mullerlyercontrol", 0},
    {Kind::Object, 57, "o_MLline", 0},
    {Kind::Object, 58, "o_hermanncontroller", 0},
    {Kind::Object, 59, "o_scintdot", 0},
    {Kind::Object, 60, "o_HermannDistraction", 0},
    {Kind::Object, 61, "o_HermannShadow", 0},
    {Kind::Object, 65, "o_colorcontroller", 0},
    {Kind::Object, 66, "o_colorparent", 0},
    {Kind::Object, 67, "o_ebbinghauscontroller", 0},
    {Kind::Object, 68, "o_ebbinghaus", 0},
    {Kind::Object, 70, "o_checkergridsquare", 0},
    {Kind::Object, 76, "o_anomalouscircle", 0},
    {Kind::Object, 77, "o_flashlight", 0},
    {Kind::Object, 82, "o_watercolor", 0},
    {Kind::Object, 84, "o_cornsweet", 0},
    {Kind::Object, 86, "o_movingring", 0},
    {Kind::Object, 87, "o_flashlag", 0},
    {Kind::Object, 89, "o_jastrovobject", 0},
    {Kind::Object, 90, "o_jastrovcontroller", 0},
    {Kind::Object, 96, "o_munkerline", 0},
    {Kind::Object, 100, "o_tutorialcolorcontroller", 0},
    {Kind::Object, 101, "o_colortut", 0},
    {Kind::Object, 105, "o_blockerorb", 0},
    {Kind::Object, 107, "o_jailbars", 0},
    {Kind::Object, 111, "o_focus", 0},
    {Kind::Object, 117, "o_validation", 0},
    {Kind::Object, 118, "o_backbutton", 0},
    {Kind::Object, 119, "o_gifrecord", 0},
    {Kind::Object, 120, "o_transition", 0},
    {Kind::Object, 124, "o_spatialAudio", 0},
    {Kind::Object, 125, "o_interactableparent", 0},
    {Kind::Object, 126, "o_controllerparent", 0},
    {Kind::Object, 127, "o_autoQA", 0},
    {Kind::Object, 128, "o_keymapmenu", 0},
    {Kind::Object, 129, "o_keymapbutton", 0},
    {Kind::Object, 130, "o_keymapreset", 0},
    {Kind::Room, 0, "Startup", 0},
    {Kind::Room, 1, "LevelSelect", 0},
    {Kind::Room, 2, "KeyMap", 0},
    {Kind::Room, 3, "EndScreen", 0},
    {Kind::Room, 4, "Tutorial", 0},
    {Kind::Room, 5, "MullerLyer", 0},
    {Kind::Room, 6, "HermannGrid", 0},
    {Kind::Room, 7, "Zollner", 0},
    {Kind::Room, 8, "ColorContrast", 0},
    {Kind::Room, 9, "Ebbinghaus", 0},
    {Kind::Room, 10, "CheckerShadow", 0},
    {Kind::Room, 11, "TLine", 0},
    {Kind::Room, 12, "IllusoryContour", 0},
    {Kind::Room, 13, "AnomalousMotion", 0},
    {Kind::Room, 14, "Ponzo", 0},
    {Kind::Room, 15, "Shuffle", 0},
    {Kind::Room, 16, "Poggendorff", 0},
    {Kind::Room, 17, "Watercolor", 0},
    {Kind::Room, 18, "Cornsweet", 0},
    {Kind::Room, 19, "FlashLag", 0},
    {Kind::Room, 20, "Jastrow", 0},
    {Kind::Room, 21, "Ehrenstein", 0},
    {Kind::Room, 22, "CafeWall", 0},
    {Kind::Room, 23, "Munker", 0},
    {Kind::Room, 24, "UltimateShuffle", 0},
    {Kind::Sprite, 0, "spr_hermanngrid_d5", 1},
    {Kind::Sprite, 1, "spr_hermanngrid", 1},
    {Kind::Sprite, 2, "spr_hermannbrighttest", 1},
    {Kind::Sprite, 3, "spr_hermanngrid_d6", 1},
    {Kind::Sprite, 7, "spr_checkerfan", 1},
    {Kind::Sprite, 8, "spr_scintdot", 2},
    {Kind::Sprite, 9, "spr_scintdot_alt", 1},
    {Kind::Sprite, 10, "spr_scintcover", 1},
    {Kind::Sprite, 13, "spr_zollnerline", 1},
    {Kind::Sprite, 17, "spr_colorminiature", 2},
    {Kind::Sprite, 18, "spr_colorfigure_d5", 2},
    {Kind::Sprite, 19, "spr_difficultyknob", 3},
    {Kind::Sprite, 20, "spr_multiplierbadge", 3},
    {Kind::Sprite, 21, "spr_difficultybadge", 3},
    {Kind::Sprite, 24, "spr_hermanntile", 1},
    {Kind::Sprite, 29, "spr_mullertile", 2},
    {Kind::Sprite, 30, "spr_cursor", 1},
    {Kind::Sprite, 32, "spr_cursorhand", 1},
    {Kind::Sprite, 34, "spr_logoshadow", 1},
    {Kind::Sprite, 36, "spr_logo", 1},
    {Kind::Sprite, 38, "spr_endlessmarker", 2},
    {Kind::Sprite, 41, "spr_settingicons", 25},
    {Kind::Sprite, 42, "spr_startprompt_mouse", 2},
    {Kind::Sprite, 43, "spr_startprompt_keys", 2},
    {Kind::Sprite, 44, "spr_startprompt_pad", 2},
    {Kind::Sprite, 49, "spr_brightnessknob", 3},
    {Kind::Sprite, 53, "spr_settingsmarker", 1},
    {Kind::Sprite, 55, "spr_slidericons", 2},
    {Kind::Sprite, 57, "spr_musicknob", 3},
    {Kind::Sprite, 58, "spr_sfxknob", 3},
    {Kind::Sprite, 59, "spr_zoomknob", 3},
    {Kind::Sprite, 62, "spr_checkerrect", 1},
    {Kind::Sprite, 63, "spr_flashlightspot", 1},
    {Kind::Sprite, 64, "spr_ebbingminiature", 2},
    {Kind::Sprite, 65, "spr_cafewallrow", 4},
    {Kind::Sprite, 66, "spr_cafewallproof", 2},
    {Kind::Sprite, 67, "spr_cafewallrow_d5", 4},
    {Kind::Sprite, 68, "spr_cafewalloverlay", 2},
    {Kind::Sprite, 70, "spr_jailbars", 1},
    {Kind::Sprite, 71, "spr_tglyph", 1},
    {Kind::Sprite, 73, "spr_anomalouscircle", 7},
    {Kind::Sprite, 74, "spr_anomalousminiature", 5},
    {Kind::Sprite, 75, "spr_anomalouscircle_alt", 7},
    {Kind::Sprite, 76, "spr_ponzobar", 1},
    {Kind::Sprite, 77, "spr_whitesquare", 1},
    {Kind::Sprite, 84, "spr_preview_darkmode", 2},
    {Kind::Sprite, 87, "spr_prompts_keys", 3},
    {Kind::Sprite, 88, "spr_prompts_pad", 3},
    {Kind::Sprite, 89, "spr_preview_numbers", 2},
    {Kind::Sprite, 91, "spr_cornsweet_left", 1},
    {Kind::Sprite, 92, "spr_cornsweet_right", 1},
    {Kind::Sprite, 93, "spr_cornsweet_overlay", 1},
    {Kind::Sprite, 100, "spr_preview_unlockall", 2},
    {Kind::Sprite, 101, "spr_preview_cursor", 2},
    {Kind::Sprite, 102, "spr_padbuttons", 24},
    {Kind::Sprite, 105, "spr_key_insert", 1},
    {Kind::Sprite, 106, "spr_key_comma", 1},
    {Kind::Sprite, 107, "spr_key_period", 1},
    {Kind::Sprite, 108, "spr_key_minus", 1},
    {Kind::Sprite, 109, "spr_key_numlock", 1},
    {Kind::Sprite, 110, "spr_key_pagedown", 1},
    {Kind::Sprite, 111, "spr_key_pageup", 1},
    {Kind::Sprite, 112, "spr_key_slash", 1},
    {Kind::Sprite, 113, "spr_key_numpadplus", 1},
    {Kind::Sprite, 114, "spr_key_equals", 1},
    {Kind::Sprite, 115, "spr_key_backslash", 1},
    {Kind::Sprite, 116, "spr_key_quote", 1},
    {Kind::Sprite, 117, "spr_key_semicolon", 1},
    {Kind::Sprite, 118, "spr_key_backtick", 1},
    {Kind::Sprite, 119, "spr_key_shift", 1},
    {Kind::Sprite, 120, "spr_key_shiftright", 1},
    {Kind::Sprite, 121, "spr_key_shiftleft", 1},
    {Kind::Sprite, 122, "spr_key_numpadminus", 1},
    {Kind::Sprite, 123, "spr_key_space", 1},
    {Kind::Sprite, 124, "spr_key_tab", 1},
    {Kind::Sprite, 125, "spr_key_numpadperiod", 1},
    {Kind::Sprite, 126, "spr_key_numpadslash", 1},
    {Kind::Sprite, 127, "spr_key_alt", 1},
    {Kind::Sprite, 128, "spr_key_altleft", 1},
    {Kind::Sprite, 129, "spr_key_altright", 1},
    {Kind::Sprite, 130, "spr_key_down", 1},
    {Kind::Sprite, 131, "spr_key_left", 1},
    {Kind::Sprite, 132, "spr_key_right", 1},
    {Kind::Sprite, 133, "spr_key_up", 1},
    {Kind::Sprite, 134, "spr_key_numpadstar", 1},
    {Kind::Sprite, 135, "spr_key_backspace", 1},
    {Kind::Sprite, 136, "spr_key_scrolllock", 1},
    {Kind::Sprite, 137, "spr_key_bracketleft", 1},
    {Kind::Sprite, 138, "spr_key_bracketright", 1},
    {Kind::Sprite, 139, "spr_key_capslock", 1},
    {Kind::Sprite, 140, "spr_key_command", 1},
    {Kind::Sprite, 141, "spr_key_ctrl", 1},
    {Kind::Sprite, 142, "spr_key_ctrlleft", 1},
    {Kind::Sprite, 143, "spr_key_ctrlright", 1},
    {Kind::Sprite, 144, "spr_key_delete", 1},
    {Kind::Sprite, 145, "spr_key_end", 1},
    {Kind::Sprite, 146, "spr_key_pause", 1},
    {Kind::Sprite, 147, "spr_key_enter", 1},
    {Kind::Sprite, 148, "spr_key_printscreen", 1},
    {Kind::Sprite, 149, "spr_key_escape", 1},
    {Kind::Sprite, 150, "spr_key_f1", 1},
    {Kind::Sprite, 151, "spr_key_f2", 1},
    {Kind::Sprite, 152, "spr_key_f3", 1},
    {Kind::Sprite, 153, "spr_key_f4", 1},
    {Kind::Sprite, 154, "spr_key_f5", 1},
    {Kind::Sprite, 155, "spr_key_f6", 1},
    {Kind::Sprite, 156, "spr_key_f7", 1},
    {Kind::Sprite, 157, "spr_key_f8", 1},
    {Kind::Sprite, 158, "spr_key_f9", 1},
    {Kind::Sprite, 159, "spr_key_f10", 1},
    {Kind::Sprite, 160, "spr_key_f11", 1},
    {Kind::Sprite, 161, "spr_key_f12", 1},
    {Kind::Sprite, 162, "spr_key_home", 1},
    {Kind::Sprite, 163, "spr_keycap_blank", 1},
    {Kind::Sprite, 164, "spr_keycap_digits", 10},
    {Kind::Sprite, 165, "spr_keycap_letters", 27},
    {Kind::Sprite, 166, "spr_keymapstate", 6},
    {Kind::Sprite, 167, "spr_actions", 7},
    {Kind::Sprite, 168, "spr_munkerstripes", 1},
    {Kind::Sprite, 169, "spr_munkerstripes_tiled", 1},
    {Kind::Sprite, 170, "spr_munkerstripes_fine_tiled", 1},
    {Kind::Sprite, 171, "spr_munkerstripes_fine", 1},
    {Kind::Sprite, 172, "spr_munkertile", 1},
    {Kind::Sprite, 173, "spr_ehrensteintile", 1},
    {Kind::Sprite, 174, "spr_reseticon", 1},
    {Kind::Sprite, 176, "spr_ehrenstein_v0", 1},
    {Kind::Sprite, 177, "spr_ehrenstein_v3", 1},
    {Kind::Sprite, 178, "spr_ehrenstein_v2", 1},
    {Kind::Sound, 0, "snd_track0", 0},
    {Kind::Sound, 1, "snd_track1", 0},
    {Kind::Sound, 2, "snd_track2", 0},
    {Kind::Sound, 3, "snd_track3", 0},
    {Kind::Sound, 4, "snd_track4", 0},
    {Kind::Sound, 5, "snd_track5", 0},
    {Kind::Sound, 6, "snd_track6", 0},
    {Kind::Sound, 7, "snd_track7", 0},
    {Kind::Sound, 8, "snd_track8", 0},
    {Kind::Sound, 9, "snd_track9", 0},
    {Kind::Sound, 10, "snd_track10", 0},
    {Kind::Sound, 11, "snd_track11", 0},
    {Kind::Sound, 12, "snd_track12", 0},
    {Kind::Sound, 13, "snd_track13", 0},
    {Kind::Sound, 14, "snd_track14", 0},
    {Kind::Sound, 15, "snd_track15", 0},
    {Kind::Sound, 16, "snd_win", 0},
    {Kind::Sound, 17, "snd_miss", 0},
    {Kind::Sound, 18, "snd_hit1", 0},
    {Kind::Sound, 19, "snd_hit2", 0},
    {Kind::Sound, 20, "snd_hit3", 0},
    {Kind::Sound, 24, "snd_drawer", 0},
    {Kind::Sound, 25, "snd_press", 0},
    {Kind::Sound, 26, "snd_click", 0},
    {Kind::Sound, 27, "snd_altclick1", 0},
    {Kind::Sound, 28, "snd_altclick2", 0},
    {Kind::Sound, 29, "snd_altclick3", 0},
    {Kind::Sound, 30, "snd_altclick4", 0},
    {Kind::Font, 0, "fnt_body", 0},
    {Kind::Font, 1, "fnt_label", 0},
    {Kind::Font, 2, "fnt_keycap", 0},
    {Kind::Font, 3, "fnt_title", 0},
    {Kind::Shader, 0, "sh_brightness", 0},
    {Kind::Shader, 1, "sh_brightness_shapes", 0},
    {Kind::Shader, 3, "sh_clip", 0},
    {Kind::Shader, 4, "sh_clip_outside", 0},
    {Kind::Path, 0, "pth_flashlight", 0},
    {Kind::Path, 1, "pth_rings", 0},
    {Kind::Path, 2, "pth_ebbinghaus", 0},
};

// Lets the tests treat all seven lists alike; names is read only at positions 0 to count-1 and
// points into the list's own array.
struct ListView {
    int32_t count;
    const char* const* names;
};

// Each case returns the namespace's kCount with its kName, so a Kind always reaches the list of
// its own resource kind.
ListView List(Kind kind) {
    switch (kind) {
        case Kind::Object: return {obj::kCount, obj::kName};
        case Kind::Room: return {rm::kCount, rm::kName};
        case Kind::Sprite: return {spr::kCount, spr::kName};
        case Kind::Sound: return {snd::kCount, snd::kName};
        case Kind::Font: return {fnt::kCount, fnt::kName};
        case Kind::Shader: return {sh::kCount, sh::kName};
        case Kind::Path: return {pth::kCount, pth::kName};
    }
    // Reached only for a value outside the enumeration; a count of 0 makes ASSERT_LT fail in the
    // fixed-index test before names, which is null here, is read.
    return {0, nullptr};
}

// Checks every row of kFixed against the live lists; for example {Kind::Room, 9, "Ebbinghaus"}
// needs rm::kCount above 9 and rm::kName[9] spelled "Ebbinghaus".
TEST(GameIdentity, EveryFixedIndexNamesItsResource) {
    for (const Fixed& f : kFixed) {
        SCOPED_TRACE(f.name);
        ListView list = List(f.kind);
        // ASSERT returns from the whole test, so the first row out of range ends the run rather
        // than letting names[f.index] read past the list.
        ASSERT_GE(f.index, 0);
        ASSERT_LT(f.index, list.count);
        // STREQ compares the characters, so a list holding an equal name in another buffer still
        // passes.
        EXPECT_STREQ(list.names[f.index], f.name);
        // Only sprite rows carry frame counts, and spr::kMinFrames is indexed by sprite index, so
        // reading it for an object or sound index would look at the wrong resource.
        if (f.kind == Kind::Sprite) {
            EXPECT_GE(spr::kMinFrames[f.index], f.frames);
        }
    }
}

// Lists whose every entry the game fixes get an exact size; the larger lists only get a floor from
// their highest fixed index.
TEST(GameIdentity, ListsHaveTheSizesTheGameNeeds) {
    // The 25 room rows of kFixed cover 0 to 24, the same count the harness test asserts before it
    // visits every room.
    EXPECT_EQ(rm::kCount, 25);
    EXPECT_EQ(fnt::kCount, 4);
    // kFixed names shader indices 0, 1, 3 and 4 only, so index 2 is counted here without a fixed
    // name.
    EXPECT_EQ(sh::kCount, 5);
    EXPECT_EQ(pth::kCount, 3);
    // The highest fixed index of each list lies inside it.
    EXPECT_GT(obj::kCount, 130);
    // 178 is spr_ehrenstein_v2 in kFixed, so spr::kCount must be at least 179; likewise 130 is
    // o_keymapreset and 30 is snd_altclick4.
    EXPECT_GT(spr::kCount, 178);
    EXPECT_GT(snd::kCount, 30);
}

// A list is dense and ascending when its kIndex holds i at every position i, so 0, 1, 2 with no
// gap or repeat; names are unique within one list but may repeat across lists.
TEST(GameIdentity, ListsAreDenseAscendingWithUniqueNames) {
    // indices[i] is read for every i below the view's count, so each kIndex array must be at least
    // as long as its kName list.
    const std::vector<std::pair<const int32_t*, ListView>> lists = {
        {obj::list_detail::kIndex, List(Kind::Object)}, {rm::list_detail::kIndex, List(Kind::Room)},
        {spr::list_detail::kIndex, List(Kind::Sprite)}, {snd::list_detail::kIndex, List(Kind::Sound)},
        {fnt::list_detail::kIndex, List(Kind::Font)},   {sh::list_detail::kIndex, List(Kind::Shader)},
        {pth::list_detail::kIndex, List(Kind::Path)},
    };
    for (const auto& [indices, view] : lists) {
        std::set<std::string> names;
        for (int32_t i = 0; i < view.count; ++i) {
            // A gap such as 0, 1, 3 fails at position 2, naming the resource that sits there.
            EXPECT_EQ(indices[i], i) << view.names[i];
            // set::insert reports false in .second when the name is already present, which marks
            // the second of two equal names.
            EXPECT_TRUE(names.insert(view.names[i]).second) << "repeated name " << view.names[i];
        }
    }
    // Layers have no index array, so only their names are checked: each is non-empty and none
    // repeats.
    std::set<std::string> layers;
    for (int32_t i = 0; i < lay::kCount; ++i) {
        EXPECT_GT(std::strlen(lay::kName[i]), 0u);
        EXPECT_TRUE(layers.insert(lay::kName[i]).second) << "repeated layer " << lay::kName[i];
    }
}

// The looked-up names are written out as literals rather than taken from lay::kName, so a list
// that lost or misspelled one of them fails here.
TEST(GameIdentity, LayersTheCodeLooksUpAreListed) {
    const char* const looked_up[] = {
        "Background", "Background_Moving", "Background_Radial", "Background_Finish",
        "Foreground_Blocker", "Backgrounds_1", "Lines", "L_Flashlight", "Bg", "Depth_0", "Cubes",
        "ForegroundHard", "Orbison", "TEMP_LAYER_RINGS", "TEMP_LAYER_FLASHLIGHT", "TEMP_LAYER_JAILBARS",
        "Compatibility_Colour", "Compatibility_Background_", "Compatibility_Foreground_",
    };
    // Built from the pointer range kName to kName + kCount, so count() compares string content and
    // not pointer identity.
    std::set<std::string> listed(lay::kName, lay::kName + lay::kCount);
    for (const char* name : looked_up) EXPECT_TRUE(listed.count(name)) << name;
    // The named constants must spell the layer exactly, since code passes them to lookups by name.
    EXPECT_STREQ(lay::Background, "Background");
    EXPECT_STREQ(lay::Depth_0, "Depth_0");
}

// Parent facts of the texts, with the objects that must be persistent.
TEST(GameIdentity, ParentsAndPersistence) {
    // A child object and its expected direct parent, where -1 means the object has no parent.
    struct Parent {
        int32_t child, parent;
    };
    // Only the direct parent obj::kParent[child] is compared: o_difficultyslider must name
    // o_baseslider, and o_interactableparent, the parent of o_baseslider, would not satisfy it.
    const Parent facts[] = {
        {obj::o_colortut, obj::o_colorparent},
        {obj::o_tutorialcolorcontroller, obj::o_colorcontroller},
        {obj::o_gifrecord, obj::o_interactableparent},
        {obj::o_backbutton, obj::o_interactableparent},
        {obj::o_keymapbutton, obj::o_interactableparent},
        {obj::o_keymapreset, obj::o_interactableparent},
        {obj::o_baseslider, obj::o_interactableparent},
        {obj::o_difficultyslider, obj::o_baseslider},
        {obj::o_brightnessslider, obj::o_baseslider},
        {obj::o_musicslider, obj::o_baseslider},
        {obj::o_sfxslider, obj::o_baseslider},
        {obj::o_zoomslider, obj::o_baseslider},
        {obj::o_keymapredirect, obj::o_levelsparent},
        {obj::o_settingstoggle, obj::o_levelsparent},
        {obj::o_bridgey, obj::o_bridgex},
        {obj::o_bridgez, obj::o_bridgex},
        {obj::o_KESTRAVO, -1},
        {obj::o_autoQA, -1},
        {obj::o_transition, -1},
        {obj::o_focus, -1},
    };
    // Each fact indexes kParent by the child's own index, so a wrong parent reports the child's
    // name.
    for (const Parent& p : facts) EXPECT_EQ(obj::kParent[p.child], p.parent) << obj::kName[p.child];

    // Every level-select tile, including the template, must have o_levelsparent as its direct
    // parent, not only as an ancestor.
    const int32_t tiles[] = {
        obj::o_levelselecttoggler, obj::o_tutorialselect, obj::o_mullerselect, obj::o_hermannselect,
        obj::o_zollnerselect, obj::o_colorillusionselect, obj::o_ebbingselect, obj::o_checkergridselect,
        obj::o_tillusionselect, obj::o_contourselect, obj::o_anomalousselect, obj::o_ponzoselect,
        obj::o_shuffleselect, obj::o_poggenselect, obj::o_pinnaselect, obj::o_cornsweetselect,
        obj::o_flashlagselect, obj::o_jastrovselect, obj::o_ehrensteinselect, obj::o_cafewallselect,
        obj::o_munkerselect, obj::o_leveltemplate,
    };
    for (int32_t t : tiles) EXPECT_EQ(obj::kParent[t], obj::o_levelsparent) << obj::kName[t];

    // The harness reset test relies on o_KESTRAVO being persistent when it counts two of them
    // after moving to LevelSelect.
    for (int32_t o : {obj::o_KESTRAVO, obj::o_autoQA, obj::o_transition}) EXPECT_TRUE(obj::kPersistent[o]) << obj::kName[o];

    // Every parent exists and no chain of parents comes back to where it began.
    for (int32_t o = 0; o < obj::kCount; ++o) {
        // Walks the chain from the object's parent upward, counting steps; -1 ends an acyclic
        // chain.
        int32_t p = obj::kParent[o];
        int32_t steps = 0;
        // Distinct objects give at most kCount - 1 ancestors, so an acyclic chain stops by then; a
        // cycle keeps going until steps reaches kCount + 1 and the loop gives up.
        while (p != -1 && steps <= obj::kCount) {
            // Both bounds are asserted before p indexes kParent, so a stray value such as -2 or
            // kCount stops the test instead of reading outside the table.
            ASSERT_GE(p, 0) << obj::kName[o];
            ASSERT_LT(p, obj::kCount) << obj::kName[o];
            p = obj::kParent[p];
            ++steps;
        }
        // Also catches a chain that runs into a loop not containing the object it started from,
        // because that walk is cut off by the same count.
        EXPECT_LE(steps, obj::kCount) << "parent cycle through " << obj::kName[o];
    }
}

// Each puzzle's controller and its figure object, as the puzzle core pairs them.
struct Puzzle {
    // The controller's and the figure's object indices for one puzzle.
    int32_t controller, figure;
};
// Besides the order check, the completeness loop requires every object that descends from
// o_controllerparent to appear here in the controller column.
const Puzzle kPuzzles[] = {
    {obj::o_mullerlyercontrol, obj::o_MLline},      {obj::o_ebbinghauscontroller, obj::o_ebbinghaus},
    {obj::o_jastrovcontroller, obj::o_jastrovobject}, {obj::o_ponzocontroller, obj::o_ponzotarget},
    {obj::o_tcontroller, obj::o_tline},             {obj::o_zollnercontroller, obj::o_zollnerarrow},
    {obj::o_poggencontrol, obj::o_poggenline},      {obj::o_cafewallcontroller, obj::o_cafewall},
    {obj::o_contourcontrol, obj::o_contourobject},  {obj::o_ehrencontroller, obj::o_ehrenstein},
    {obj::o_checkercontrol, obj::o_checkergridsquare}, {obj::o_colorcontroller, obj::o_colorparent},
    {obj::o_corncontroller, obj::o_cornsweet},      {obj::o_munkercontroller, obj::o_munkerline},
    {obj::o_watercontroller, obj::o_watercolor},    {obj::o_flashcontrol, obj::o_flashlag},
    {obj::o_anomalouscontrol, obj::o_anomalouscircle}, {obj::o_hermanncontroller, obj::o_scintdot},
    {obj::o_shapescontroller, obj::o_shape},        {obj::o_tutorialcolorcontroller, obj::o_colortut},
};

// Checks strict ancestors only, starting from the parent, so an object does not descend from
// itself; the walk ends only at -1, which relies on the acyclic chains ParentsAndPersistence
// checks.
bool Descends(int32_t o, int32_t ancestor) {
    for (int32_t p = obj::kParent[o]; p != -1; p = obj::kParent[p]) {
        if (p == ancestor) return true;
    }
    return false;
}

// A lower object index is taken as stepping earlier, so each controller must come before its
// figure and each must sit in the right family.
TEST(GameIdentity, ControllersStepBeforeTheirFigures) {
    for (const Puzzle& p : kPuzzles) {
        SCOPED_TRACE(obj::kName[p.controller]);
        EXPECT_TRUE(Descends(p.controller, obj::o_controllerparent));
        EXPECT_TRUE(Descends(p.figure, obj::o_interactableparent));
        // With the fixed rows, o_jastrovobject is 89 and o_jastrovcontroller is 90, so this branch
        // expects 90 > 89.
        if (p.controller == obj::o_jastrovcontroller) {
            // The game fixes the Jastrow figure at 89 and its controller at 90;
            // the figure links to the controller once the controller is set up.
            EXPECT_GT(p.controller, p.figure);
        } else {
            // For example o_mullerlyercontrol 56 < o_MLline 57, o_hermanncontroller 58 <
            // o_scintdot 59, and o_ebbinghauscontroller 67 < o_ebbinghaus 68.
            EXPECT_LT(p.controller, p.figure);
        }
    }
    // Every other controller and figure object is in the table.
    for (int32_t o = 0; o < obj::kCount; ++o) {
        // Objects outside the controller family are skipped, and o_controllerparent itself is
        // skipped too, since Descends does not count an object as its own ancestor.
        if (!Descends(o, obj::o_controllerparent)) continue;
        bool listed = false;
        // Matches only the controller column, so any object under o_controllerparent, even one
        // used as a figure, needs a row of its own as controller.
        for (const Puzzle& p : kPuzzles) listed = listed || p.controller == o;
        EXPECT_TRUE(listed) << obj::kName[o];
    }
}

}  // namespace

}  // namespace game_identity_test
