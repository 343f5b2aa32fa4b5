// The level table: every level's button object, name, unlock condition,
// place on the two level-select grids and number of difficulties, and the
// new-game state of progress and completion, built once at start-up.
#include "game/identity/identity.h"

// (level id, button object, name, unlock condition).
GS_SCRIPT(add_level_def) {
    gs::Val id = F.arg(0);
    F.g(v::lvlselect).at(id) = F.arg(1);
    F.g(v::name).at(id) = F.arg(2);
    F.g(v::unlockcondition).at(id) = F.arg(3);
}

namespace {

struct LevelDef {
    int32_t id;
    int32_t button;
    const char* name;
    int32_t unlock;
};

// In catalogue order; later writes win.
constexpr LevelDef kLevels[] = {
    {0, obj::o_levelsparent, "---", 0},
    {1, obj::o_levelselecttoggler, "-", 0},
    {4, obj::o_tutorialselect, "", 0},
    {5, obj::o_mullerselect, "M\xC3\xBCller-Lyer", 1},
    {6, obj::o_hermannselect, "Hermann et al.", 1},
    {8, obj::o_colorillusionselect, "Wolfgang et al.", 3},
    {9, obj::o_ebbingselect, "Ebbinghaus et al.", 6},
    {7, obj::o_zollnerselect, "Z\xC3\xB6llner", 9},
    {10, obj::o_checkergridselect, "Chevreul et al.", 12},
    {11, obj::o_tillusionselect, "Oppel", 15},
    {12, obj::o_contourselect, "Kanizsa et al.", 18},
    {14, obj::o_ponzoselect, "Ponzo", 21},
    {13, obj::o_anomalousselect, "Nasca et al.", 24},
    {15, obj::o_shuffleselect, "Shuffle", 27},
    {16, obj::o_poggenselect, "Poggendorff", 32},
    {17, obj::o_pinnaselect, "Pinna et al.", 35},
    {18, obj::o_cornsweetselect, "Cornsweet et al.", 38},
    {19, obj::o_flashlagselect, "MacKay et al.", 41},
    {21, obj::o_ehrensteinselect, "Ehrenstein et al.", 44},
    {23, obj::o_munkerselect, "Munker et al.", 47},
    {20, obj::o_jastrovselect, "Jastrow", 50},
    {22, obj::o_cafewallselect, "Gregory et al.", 53},
    {24, obj::o_shuffleselect, "Ultimate Shuffle", 58},
};

struct Cell {
    int32_t column, row, id;
};

// Side A and side B, in the order the cells are written.
constexpr Cell kSideA[] = {{0, 0, 4},  {1, 0, 5},  {1, 1, 6},  {2, 1, 8},  {2, 0, 7},  {2, 2, 9}, {3, 2, 11},
                           {3, 1, 10}, {5, 3, 15}, {4, 2, 13}, {4, 3, 14}, {3, 3, 12}, {0, 2, 1}};
constexpr Cell kSideB[] = {{0, 2, 1},  {1, 0, 17}, {1, 1, 16}, {2, 0, 18}, {2, 1, 19},
                           {2, 2, 20}, {3, 1, 21}, {3, 2, 23}, {2, 3, 22}, {4, 4, 24}};

// The playable levels; every per-level loop of the game walks this order.
constexpr int32_t kIllusionList[] = {4, 6, 8, 7, 9, 5, 10, 22, 11, 14, 13, 12, 16, 17, 18, 19, 20, 21, 23, 15, 24};

}  // namespace

// (): the whole table, with progress and completion in their new-game state.
GS_SCRIPT(initvalues) {
    for (const LevelDef& d : kLevels) F.script(krl_Script_add_level_def, d.id, d.button, d.name, d.unlock);
    for (const Cell& c : kSideA) F.call(bi::ds_grid_set, F.g(v::levelset), c.column, c.row, c.id);
    for (const Cell& c : kSideB) F.call(bi::ds_grid_set, F.g(v::altlevelset), c.column, c.row, c.id);
    F.g(v::winlevel) = 15;

    gs::Val list = F.call(bi::array_create, 0);
    int32_t n = 0;
    for (int32_t id : kIllusionList) list.at(n++) = id;
    F.g(v::illusionlist) = list;

    gs::Val s = 1;
    for (gs::Val i = 0; i != F.call(bi::array_length_1d, F.g(v::illusionlist)); i += 1) {
        gs::Val k = F.g(v::illusionlist)[i];
        F.g(v::progress).at(k) = 0;
        F.g(v::difficulties).at(k) = F.call(bi::ceil, gs::Val(5) * s);
        F.g(v::completed).at(k) = -2;
    }
    F.g(v::difficulties).at(6) = F.call(bi::ceil, gs::Val(6) * s);
    F.g(v::difficulties).at(4) = 1;
    F.g(v::difficulties).at(24) = 6;
}
