// A small game's sources in a temporary folder, packed with the test
// identity lists of tests/gamepack/identity (compiled the way gamepack
// compiles the game's own lists, in identity_lists_test.cpp).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tools/gamepack/sources/pack.h"

namespace gamepack_test {

// Declared here only. Pack calls it anew on every pack, so a test that needs altered lists takes
// its own copy and calls PackSources directly, as the fixed-index test does.
gamepack::src::IdentityLists TestLists();

// The sources of the test game; every test starts from this valid set and
// changes what it needs.
inline std::map<std::string, std::string> BaseSources() {
    // Tests lean on details of this set. pth_loop's second point carries a third number, 50, its
    // speed. spr_anim has 3 frames and three per_frame widths. sh_b's commented-out uniform must
    // not count, since sh_a and sh_b share the order kr_Matrices, u_time. Alpha's o_controller
    // binds both a creation and a pre-creation code, so the "room codes bound" rule holds on the
    // unchanged set.
    return {
        {"game.json", R"({"name": "fixture", "texture_groups": ["Default", "Extra"],
                          "audio_groups": ["audiogroup_default", "music"]})"},
        {"objects.json", R"({"o_controller": {},
                             "o_figure": {"sprite": "spr_box", "depth": -5},
                             "o_marker": {"sprite": "spr_anim", "mask": "spr_box", "visible": false, "solid": true}})"},
        {"sprites/spr_box.json", R"({"width": 16, "height": 16, "origin": [8, 8],
                                     "art": {"shapes": [{"shape": "rect", "colour": "#FF0000"}]}})"},
        {"sprites/spr_anim.json", R"({"width": 8, "height": 4, "frames": 3, "texture_group": "Extra",
                                      "art": {"shapes": [{"shape": "rect", "width": {"per_frame": [2, 4, 8]},
                                                          "colour": "#00FF00"}]}})"},
        {"fonts.json", R"({"fnt_ui": {"file": "DejaVuSans.ttf", "size": 12, "ranges": [[48, 57]]}})"},
        {"sounds.json", R"({"snd_click": {"kind": "effect", "duration": 0.05},
                            "snd_theme": {"kind": "music", "group": "music", "chords": [["C4", "E4", "G4"]],
                                          "chord_seconds": 0.1}})"},
        {"paths.json", R"({"pth_loop": {"smooth": true, "closed": true, "precision": 3,
                                        "points": [[0, 0], [100, 0, 50], [100, 100]]}})"},
        {"shaders/sh_a.vsh",
         "attribute vec3 in_Position;\nattribute vec4 in_Colour;\nuniform mat4 kr_Matrices[5];\n"
         "void main() { gl_Position = kr_Matrices[4] * vec4(in_Position, 1.0); }\n"},
        {"shaders/sh_a.fsh", "uniform float u_time;\nvoid main() { gl_FragColor = vec4(u_time); }\n"},
        {"shaders/sh_b.vsh",
         "attribute vec3 in_Position;\nuniform mat4 kr_Matrices[5];\n"
         "void main() { gl_Position = kr_Matrices[4] * vec4(in_Position, 1.0); }\n"},
        {"shaders/sh_b.fsh",
         "// uniform vec2 u_commented_out;\nuniform float u_time;\n"
         "void main() { gl_FragColor = vec4(1.0 - u_time); }\n"},
        {"rooms/Alpha.json", R"({"width": 640, "height": 480, "creation_code": 0,
            "layers": [{"name": "Instances", "kind": "instances", "depth": 0},
                       {"name": "Figures", "kind": "instances", "depth": -10},
                       {"name": "Back", "kind": "background", "depth": 100, "colour": "#102030"}],
            "instances": [
              {"object": "o_controller", "x": 0, "y": 0, "creation_code": 1, "pre_creation_code": 1},
              {"repeat": {"count": 5, "columns": 2, "step_x": 40, "step_y": 30},
               "template": {"object": "o_figure", "x": 100, "y": 50, "layer": "Figures"}},
              {"object": "o_marker", "x": 7, "y": 9, "scale_x": 2, "rotation": 45, "colour": "#FF000080",
               "image_index": 2, "image_speed": 0.5}
            ]})"},
        {"rooms/Beta.json", R"({"width": 320, "height": 240,
            "layers": [{"name": "Instances", "kind": "instances", "depth": 0}],
            "instances": [{"object": "o_figure", "x": 1, "y": 2}]})"},
    };
}

// The rows of the game's rule table that hold for any game (the rest name the
// game's own rooms and objects).
inline std::vector<gamepack::src::Rule> GeneralRules() {
    // Keeps only the rows that hold for any game. A row naming a room the fixture's lists lack
    // stops the pack, as the "bad row" case shows.
    std::vector<gamepack::src::Rule> rules;
    for (const gamepack::src::Rule& r : gamepack::src::GameRules())
        if (r.rooms.empty() && r.objects.empty() && r.shaders.empty()) rules.push_back(r);
    return rules;
}

// Owns one temporary folder for its lifetime. Copying is deleted because each copy's destructor
// would remove the same folder.
class SourceDir {
public:
    SourceDir() {
        const char* base = std::getenv("RUNNER_TEST_TMP");
        // The process id plus this per-process counter give every SourceDir its own folder. For
        // example, process 4242 gets /tmp/gamepack_src_4242_0, then _1, and so on. The case loops
        // rely on this, since they build a fresh folder per case.
        static int counter = 0;
        dir_ = std::string(base != nullptr ? base : "/tmp") + "/gamepack_src_" + std::to_string(getpid()) + "_" +
               std::to_string(counter++);
        // Clears whatever an earlier process with the same id and counter left behind, so only
        // BaseSources and the test's own writes are packed.
        std::filesystem::remove_all(dir_);
        for (const auto& [name, text] : BaseSources()) Write(name, text);
    }
    ~SourceDir() { std::filesystem::remove_all(dir_); }
    SourceDir(const SourceDir&) = delete;
    SourceDir& operator=(const SourceDir&) = delete;

    const std::string& Dir() const { return dir_; }
    // Replaces any existing file. It creates missing folders first, so nested names such as
    // "rooms/Gamma.json" work. Binary mode writes the text bytes unchanged.
    void Write(const std::string& name, const std::string& text) const {
        const std::filesystem::path p = std::filesystem::path(dir_) / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Deletes a single file. Tests use it to check the messages for a missing source.
    void Remove(const std::string& name) const { std::filesystem::remove(std::filesystem::path(dir_) / name); }

    // Packs with the test lists and the given rules; false with the message
    // (the folder's name cut from its front) in `error`.
    bool Pack(gamepack::src::PackedGame* out, std::string* error,
              const std::vector<gamepack::src::Rule>& rules = GeneralRules()) const {
        // `error` must not be null; it is read whenever the pack fails.
        const bool ok = gamepack::src::PackSources(dir_, TestLists(), rules, out, error);
        // Only a message that starts with the folder and a slash is shortened:
        // "<dir>/rooms/Beta.json: ..." becomes "rooms/Beta.json: ...". Messages about rules.cpp or
        // the identity lists keep their full path.
        if (!ok && error->compare(0, dir_.size() + 1, dir_ + "/") == 0) error->erase(0, dir_.size() + 1);
        return ok;
    }

private:
    std::string dir_;
};

}  // namespace gamepack_test
