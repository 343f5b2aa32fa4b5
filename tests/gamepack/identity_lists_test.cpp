// The identity lists as gamepack reads them: the test game's lists compiled
// through the same include file as the game's own, and the checks that refuse
// lists naming things that do not exist.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/identity/code_tables.h"
#include "tests/gamepack/pack_fixture.h"
#include "tools/gamepack/sources/identity.h"
#include "tools/gamepack/sources/json_source.h"

namespace gamepack_test {

// These macros set up the include below. It defines TestLists, which builds IdentityLists from the
// test's .def files. The file paths given here are the prefixes the refusal messages further down
// must begin with.
#define GP_IDENTITY_FUNCTION TestLists
#define GP_LISTS_FOLDER "tests/gamepack/identity"
#define GP_OBJECTS_DEF "tests/gamepack/identity/objects.def"
#define GP_ROOMS_DEF "tests/gamepack/identity/rooms.def"
#define GP_SPRITES_DEF "tests/gamepack/identity/sprites.def"
#define GP_SOUNDS_DEF "tests/gamepack/identity/sounds.def"
#define GP_FONTS_DEF "tests/gamepack/identity/fonts.def"
#define GP_SHADERS_DEF "tests/gamepack/identity/shaders.def"
#define GP_PATHS_DEF "tests/gamepack/identity/paths.def"
#define GP_LAYERS_DEF "tests/gamepack/identity/layers.def"
#define GP_FUNCTIONS_DEF "tests/gamepack/identity/functions.def"
#define GP_VARIABLES_DEF "tests/gamepack/identity/variables.def"
#define GP_BUILTIN_VARIABLES_DEF "tests/gamepack/identity/builtin_variables.def"
#define GP_BUILTINS_DEF "tests/gamepack/identity/builtins.def"
#include "tools/gamepack/sources/identity_lists.inc"

}  // namespace gamepack_test

namespace gamepack_identity_lists_test {

using namespace gamepack::src;
using gamepack_test::TestLists;

TEST(IdentityLists, EntriesBecomeFunctionNamesInListOrder) {
    const IdentityLists l = TestLists();
    const char* expected[] = {
        "krl_Object_o_controller_Create_0",
        "krl_Object_o_controller_Step_0",
        "krl_Script_helper",
        "krl_Object_o_figure_Other_10",
        "krl_Object_o_figure_Alarm_1",
        "krl_Object_o_figure_Draw_0",
        "krl_RoomCC_Alpha_0_Create",
        "krl_RoomCC_Alpha_1_Create",
        "krl_RoomCC_Alpha_1_PreCreate",
        "krl_GlobalScript_0",
    };
    // The code list keeps functions.def order, and an entry's position is its code index.
    ASSERT_EQ(l.code.size(), std::size(expected));
    for (size_t i = 0; i < l.code.size(); ++i) EXPECT_EQ(l.code[i].function, expected[i]) << i;
    EXPECT_TRUE(l.objects[0].persistent);
    EXPECT_FALSE(l.objects[1].persistent);
    EXPECT_EQ(l.objects[2].parent, "o_figure");
    EXPECT_EQ(l.sprites[1].minFrames, 3);
    EXPECT_EQ(l.layers[1].ident, "Figures");
    EXPECT_EQ(l.builtins, (std::vector<std::string>{"show_debug_message", "@@NewKRLArray@@"}));

    const Identity id(l);
    // Events by object, with their (type, number) and code index.
    ASSERT_EQ(id.Events()[1].size(), 3u);
    EXPECT_EQ(id.Events()[1][0].type, 7);
    EXPECT_EQ(id.Events()[1][0].number, 10);
    EXPECT_EQ(id.Events()[1][0].codeIndex, 3);
    EXPECT_EQ(id.Events()[1][1].type, 2);
    EXPECT_EQ(id.Events()[1][1].number, 1);
    EXPECT_TRUE(id.Events()[2].empty()) << "a child's table holds only its own events";
    // Room 0 is Alpha. Its instance 1 has PreCreate at code index 8 and Create at 7. Room 1 has no
    // code for instance 0, so the answer is -1.
    EXPECT_EQ(id.RoomCode(0, 1, true), 8);
    EXPECT_EQ(id.RoomCode(0, 1, false), 7);
    EXPECT_EQ(id.RoomCode(1, 0, false), -1);
}

TEST(IdentityLists, TheOlderSingleEntryFormKeepsScriptsAndGlobalCode) {
    // CodeFromName sorts a single function name by its prefix. Script names keep the text after
    // the prefix as owner, and names of other forms come back as Other.
    EXPECT_EQ(CodeFromName("krl_Script_scr_x").kind, IdentityLists::CodeKind::Script);
    EXPECT_EQ(CodeFromName("krl_Script_scr_x").owner, "scr_x");
    EXPECT_EQ(CodeFromName("krl_GlobalScript_3").kind, IdentityLists::CodeKind::GlobalScript);
    EXPECT_EQ(CodeFromName("krl_Object_o_x_Create_0").kind, IdentityLists::CodeKind::Other);
}

TEST(IdentityLists, ListsThatNameWhatDoesNotExistAreRefused) {
    using Edit = std::function<void(IdentityLists&)>;
    // A valid Step event for o_figure. The duplicate-event case adds it together with a second
    // function for the same event.
    const IdentityLists::Code event = {IdentityLists::CodeKind::Event, "f", "o_figure", "Step", "0"};
    struct Case {
        Edit edit;
        const char* message;
    };
    const Case cases[] = {
        {[&](IdentityLists& l) {
             l.code.push_back({IdentityLists::CodeKind::Event, "f", "o_ghost", "Step", "0"});
         },
         "tests/gamepack/identity/functions.def: EVENT(o_ghost, Step, 0): unknown object \"o_ghost\""},
        {[&](IdentityLists& l) {
             l.code.push_back({IdentityLists::CodeKind::Event, "f", "o_figure", "Jump", "0"});
         },
         "tests/gamepack/identity/functions.def: EVENT(o_figure, Jump, 0): unknown event kind \"Jump\""},
        {[&](IdentityLists& l) {
             l.code.push_back({IdentityLists::CodeKind::Event, "f", "o_figure", "Create", "2"});
         },
         "tests/gamepack/identity/functions.def: EVENT(o_figure, Create, 2): a Create event has the number 0"},
        {[&](IdentityLists& l) {
             l.code.push_back({IdentityLists::CodeKind::Event, "f", "o_figure", "Step", "x"});
         },
         "tests/gamepack/identity/functions.def: EVENT(o_figure, Step, x): the event number is not a whole number"},
        {[&](IdentityLists& l) {
             l.code.push_back(event);
             l.code.push_back({IdentityLists::CodeKind::Event, "g", "o_figure", "Step", "0"});
         },
         "tests/gamepack/identity/functions.def: EVENT(o_figure, Step, 0): the object has this event twice"},
        {[&](IdentityLists& l) {
             l.code.push_back({IdentityLists::CodeKind::RoomCode, "f", "Gamma", "Create", "0"});
         },
         "tests/gamepack/identity/functions.def: ROOMCODE(Gamma, 0, Create): unknown room \"Gamma\""},
        {[&](IdentityLists& l) { l.code.push_back(l.code[0]); },
         "tests/gamepack/identity/functions.def: EVENT(o_controller, Create, 0): listed twice"},
        {[&](IdentityLists& l) {
             // These two parents close a chain of parents that leads back to o_controller.
             l.objects[0].parent = "o_marker";
             l.objects[1].parent = "o_controller";
         },
         "tests/gamepack/identity/objects.def: OBJECT(o_controller): its parents loop back to o_controller"},
        {[&](IdentityLists& l) { l.objects[1].parent = "o_nobody"; },
         "tests/gamepack/identity/objects.def: OBJECT(o_figure): unknown parent \"o_nobody\""},
        {[&](IdentityLists& l) {
             l.sprites.push_back({2, "spr_box", 1});
         },
         "tests/gamepack/identity/sprites.def: SPRITE(spr_box): listed twice"},
        {[&](IdentityLists& l) {
             l.layers.push_back({"Other", "Back"});
         },
         "tests/gamepack/identity/layers.def: LAYER(Other): the name \"Back\" is listed twice"},
    };
    for (const Case& c : cases) {
        // Each case edits a fresh copy of the lists, so edits never add up across cases.
        IdentityLists l = TestLists();
        c.edit(l);
        // The Identity constructor does the checking. A case it accepts is a failure, and the
        // thrown message must match exactly, including the .def path and the entry as written.
        try {
            Identity id(l);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const PackError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(IdentityLists, TheGamesOwnListsAreConsistent) {
    const IdentityLists l = GameIdentityLists();
    // The game's own lists must pass the same checks that refuse the edited test lists.
    EXPECT_NO_THROW(Identity{l});
    EXPECT_EQ(l.folder, "game/identity");
    EXPECT_FALSE(l.rooms.empty());
}

// gamepack reads the code lists with its own macros; the game library
// generates its tables from the same lists. Both readings agree.
TEST(IdentityLists, GamepackReadsTheGamesCodeListsAsTheGameLibraryDoes) {
    const Identity id(GameIdentityLists());
    const IdentityLists& l = id.Lists();
    // Both readings must give the same number of functions, the same names in the same order, and
    // the same Script form for each entry.
    ASSERT_EQ(l.code.size(), static_cast<size_t>(game_code::code_index::kCount));
    for (size_t i = 0; i < l.code.size(); ++i) {
        EXPECT_EQ(l.code[i].function, game_code::kCodeFunctions[i].name) << i;
        EXPECT_EQ(l.code[i].kind == IdentityLists::CodeKind::Script,
                  game_code::kCodeFunctions[i].form == gs::CodeForm::Script)
            << i;
    }
    for (int32_t k = 0; k < game_code::kObjectEventCount; ++k) {
        const gs::ObjectEventInfo& e = game_code::kObjectEvents[k];
        const int32_t object = id.Object(e.object);
        ASSERT_GE(object, 0) << e.object;
        bool found = false;
        // found becomes true as soon as any event of the object matches type, number and code
        // index. Extra events on the Identity side are not looked for.
        for (const EventEntry& mine : id.Events()[static_cast<size_t>(object)])
            found = found || (mine.type == e.type && mine.number == e.number && mine.codeIndex == e.codeIndex);
        EXPECT_TRUE(found) << e.object << " " << e.type << " " << e.number;
    }
    for (int32_t k = 0; k < game_code::kRoomCodeCount; ++k) {
        const gs::RoomCodeInfo& r = game_code::kRoomCodes[k];
        // id.Room maps the room name to its index; PreCreate selects the pre-create code, and the
        // result must equal the library's code index.
        EXPECT_EQ(id.RoomCode(id.Room(r.room), r.number, r.kind == gs::RoomCodeKind::PreCreate), r.codeIndex)
            << r.room << " " << r.number;
    }
}

}  // namespace gamepack_identity_lists_test
