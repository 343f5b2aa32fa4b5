// What the test game's sources become: rooms with their instances in
// placement order (repeat blocks expanded, ids given in order), objects with
// the events and room code of the code lists, and a file every reader
// accepts, written whole or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/gamepack/pack_fixture.h"

namespace gamepack_source_pack_test {

using namespace gamepack;
using namespace gamepack::src;
using gamepack_test::SourceDir;

namespace {

// Packs the fixture sources and reports a failure with EXPECT rather than ASSERT, so the caller
// still gets a PackedGame back (left as PackedGame's default when packing fails) and goes on
// checking; the pack error text is streamed into the failure message.
PackedGame PackBase(const SourceDir& src) {
    PackedGame packed;
    std::string error;
    EXPECT_TRUE(src.Pack(&packed, &error)) << error;
    return packed;
}

}  // namespace

// Uses the fixture's sources unchanged. Room Alpha holds the controller, a repeat block of five
// figures laid out in two columns, and a marker. Instance ids start at 100001 and rise by one per
// placed instance, so the expansion order is fixed by the ids.
TEST(SourcePack, InstancesGetIdsInRoomThenPlacementOrderWithRepeatBlocksExpandedRowByRow) {
    SourceDir src;
    const PackedGame p = PackBase(src);
    ASSERT_EQ(p.game.rooms.size(), 2u);
    const RoomDesc& alpha = p.game.rooms[0];
    struct Expected {
        int32_t id, object, x, y;
    };
    // Worked layout: the block steps 40 in x (100, 140) and 30 in y (50, 80, 110). Five copies in
    // two columns fill rows 0 and 1 and leave one copy in row 2. The block is expanded row by row,
    // left to right, before the marker that follows it in the source.
    const Expected expected[] = {
        {100001, 0, 0, 0},                            // the controller
        {100002, 1, 100, 50},  {100003, 1, 140, 50},  // repeat row 0
        {100004, 1, 100, 80},  {100005, 1, 140, 80},  // row 1
        {100006, 1, 100, 110},                        // row 2, one of two columns
        {100007, 2, 7, 9},                            // the marker after the block
    };
    // Asserted first, so the loop never reads past the expected table.
    ASSERT_EQ(alpha.instances.size(), std::size(expected));
    for (size_t i = 0; i < alpha.instances.size(); ++i) {
        EXPECT_EQ(alpha.instances[i].id, expected[i].id) << i;
        EXPECT_EQ(alpha.instances[i].object, expected[i].object) << i;
        EXPECT_EQ(alpha.instances[i].x, expected[i].x) << i;
        EXPECT_EQ(alpha.instances[i].y, expected[i].y) << i;
    }
    ASSERT_EQ(p.game.rooms[1].instances.size(), 1u);
    // Eight instances in all: Alpha's seven, then Beta's one.
    EXPECT_EQ(p.game.rooms[1].instances[0].id, 100008) << "the next room goes on counting";
    // The header's last id equals the highest id handed out. The room order lists the rooms in
    // their index order.
    EXPECT_EQ(p.game.header.lastInstanceId, 100008);
    EXPECT_EQ(p.game.header.roomOrder, (std::vector<int32_t>{0, 1}));

    // Each instance sits on its layer, in placement order; layer ids run on
    // through the game.
    ASSERT_EQ(alpha.layers.size(), 3u);
    // The controller and the marker share layer 0 even though the block was placed between them.
    // The block's five copies go to layer 1, and each list keeps placement order.
    EXPECT_EQ(alpha.layers[0].instances, (std::vector<int32_t>{100001, 100007})) << "the first instances layer";
    EXPECT_EQ(alpha.layers[1].instances, (std::vector<int32_t>{100002, 100003, 100004, 100005, 100006}));
    // Alpha's layers take ids 1 to 3, and Beta's first layer goes on to 4, so layer ids count
    // across the whole game rather than restarting per room.
    EXPECT_EQ(alpha.layers[0].id, 1);
    EXPECT_EQ(alpha.layers[2].id, 3);
    EXPECT_EQ(p.game.rooms[1].layers[0].id, 4);
    EXPECT_EQ(alpha.layers[2].type, 1);
    // Worked example: #102030 has red 0x10, green 0x20 and blue 0x30. Packed as the engine's word,
    // alpha 0xFF goes in the top byte and the colour bytes are reversed, giving 0xFF302010.
    EXPECT_EQ(alpha.layers[2].bgColour, 0xFF302010u) << "#102030 as the engine's colour word";

    // The marker is the seventh instance placed, index 6. Its per-instance fields are checked as
    // written in the source.
    const RoomInstanceDesc& marker = alpha.instances[6];
    EXPECT_FLOAT_EQ(marker.xscale, 2.0f);
    EXPECT_FLOAT_EQ(marker.yscale, 1.0f);
    EXPECT_FLOAT_EQ(marker.angle, 45.0f);
    EXPECT_EQ(marker.colour, 0x800000FFu);
    EXPECT_EQ(marker.imageIndex, 2);
    EXPECT_FLOAT_EQ(marker.imageSpeed, 0.5f);
}

// A background layer's visibility and its element's are two flags: a layer
// the room starts hidden keeps a visible element (code shows the layer and
// its background draws), and only the element's own key hides the element.
TEST(SourcePack, ABackgroundLayersVisibilityLeavesItsElementVisible) {
    // Each case's keys text is spliced into Beta's background layer object. The layer flag and the
    // element flag are the expected visible and bgVisible results. The first case adds no keys and
    // shows both flags default to true.
    const struct {
        const char* keys;
        bool layer, element;
    } cases[] = {
        {"", true, true},
        {R"(, "visible": false)", false, true},
        {R"(, "element_visible": false)", true, false},
        {R"(, "visible": false, "element_visible": false)", false, false},
        {R"(, "visible": true, "element_visible": true)", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        SourceDir src;
        // The layer JSON is closed by the "}]}" appended after c.keys, so each case's keys land
        // inside the Back layer and nowhere else.
        src.Write("rooms/Beta.json", std::string(R"({"width": 320, "height": 240, "layers": [
            {"name": "Instances", "kind": "instances", "depth": 0},
            {"name": "Back", "kind": "background", "depth": 100, "sprite": "spr_box")") +
                                         c.keys + "}]}");
        const PackedGame p = PackBase(src);
        // Beta is room 1, and its second layer is the background, so layers[1] is the one under
        // test.
        ASSERT_EQ(p.game.rooms.size(), 2u);
        ASSERT_EQ(p.game.rooms[1].layers.size(), 2u);
        const RoomLayerDesc& back = p.game.rooms[1].layers[1];
        EXPECT_EQ(back.visible, c.layer);
        EXPECT_EQ(back.bgVisible, c.element);
    }
}

TEST(SourcePack, EventsAndRoomCodeBindToTheCodeListsIndices) {
    SourceDir src;
    const PackedGame p = PackBase(src);
    // Code indices: 0 controller Create, 1 controller Step, 2 script helper,
    // 3 figure Other 10, 4 figure Alarm 1, 5 figure Draw 0, 6..8 room code
    // of Alpha, 9 global script 0.
    const RoomDesc& alpha = p.game.rooms[0];
    // Room code indices follow the controller, figure and script entries in the code list: 6 for
    // the room's creation code, then 7 and 8 for the controller instance.
    EXPECT_EQ(alpha.creationCode, 6);
    EXPECT_EQ(alpha.instances[0].creationCode, 7);
    EXPECT_EQ(alpha.instances[0].preCreationCode, 8);
    // Only the first instance has creation code. -1 marks "no code" for every other instance and
    // for Beta.
    for (size_t i = 1; i < alpha.instances.size(); ++i) {
        EXPECT_EQ(alpha.instances[i].creationCode, -1) << i;
        EXPECT_EQ(alpha.instances[i].preCreationCode, -1) << i;
    }
    EXPECT_EQ(p.game.rooms[1].creationCode, -1);

    struct Event {
        int32_t type, number, code;
    };
    // Flattens one object's event table into (type, number, code) triples so whole tables can be
    // compared at once.
    auto events = [&p](size_t object) {
        std::vector<Event> out;
        for (const ObjectEventDesc& e : p.game.objects[object].events) out.push_back({e.type, e.number, e.codeIndex});
        return out;
    };
    // Compares field by field, because the local Event struct has no operator==.
    auto same = [](const std::vector<Event>& a, const std::vector<Event>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].type != b[i].type || a[i].number != b[i].number || a[i].code != b[i].code) return false;
        return true;
    };
    // Controller: type 0 number 0 uses code 0, and type 3 number 0 uses code 1.
    EXPECT_TRUE(same(events(0), {{0, 0, 0}, {3, 0, 1}}));
    // The figure's table is sorted by (type, number), not by code index. Type 2 comes first
    // although its code, 4, is higher than type 7's code, 3.
    EXPECT_TRUE(same(events(1), {{2, 1, 4}, {7, 10, 3}, {8, 0, 5}})) << "ordered by type and number";
    EXPECT_TRUE(events(2).empty()) << "the child inherits at run time; its own table is empty";

    const ObjectDesc& controller = p.game.objects[0];
    // Objects are indexed 0 controller, 1 figure, 2 marker. The controller has no parent and no
    // sprite, shown by -1.
    EXPECT_TRUE(controller.persistent);
    EXPECT_EQ(controller.parent, -1);
    EXPECT_EQ(controller.sprite, -1);
    const ObjectDesc& figure = p.game.objects[1];
    EXPECT_EQ(figure.sprite, 0);
    EXPECT_EQ(figure.depth, -5);
    EXPECT_TRUE(figure.visible);
    const ObjectDesc& marker = p.game.objects[2];
    // The marker's parent is object 1, the figure, and its collision mask is taken from sprite 0
    // while it draws sprite 1.
    EXPECT_EQ(marker.parent, 1);
    EXPECT_EQ(marker.sprite, 1);
    EXPECT_EQ(marker.mask, 0);
    EXPECT_FALSE(marker.visible);
    EXPECT_TRUE(marker.solid);

    // Ten entries: six object and script codes, three room codes, and one global script. The
    // pre-create code name carries the room name and the instance's position.
    ASSERT_EQ(p.game.code.size(), 10u);
    EXPECT_EQ(p.game.code[8].name, "krl_RoomCC_Alpha_1_PreCreate");
    ASSERT_EQ(p.game.scripts.size(), 1u);
    EXPECT_EQ(p.game.scripts[0].name, "helper");
    EXPECT_EQ(p.game.scripts[0].codeIndex, 2);
    // Global init lists only code 9, the last entry in the list.
    EXPECT_EQ(p.game.globalInit, std::vector<int32_t>{9});
    ASSERT_EQ(p.game.functions.size(), 2u);
    EXPECT_EQ(p.game.functions[1].name, "@@NewKRLArray@@");
    ASSERT_EQ(p.game.variables.entries.size(), 2u);
    EXPECT_EQ(p.game.variables.entries[1].name, "level");
}

// Rewrites game.json with explicit header, option and group keys. The window height is not given,
// so 720 comes from the packer's default.
TEST(SourcePack, HeaderOptionsGroupsAndTheWholeFile) {
    SourceDir src;
    src.Write("game.json", R"({"name": "fixture", "display_name": "Fixture!", "window_width": 800,
        "f11_fullscreen": false, "resizable": true, "object_model": true, "game_speed": 30,
        "texture_groups": ["Default", "Extra"], "audio_groups": ["audiogroup_default", "music"],
        "options": {"show_cursor": false, "window_colour": "#0000FF", "constants": {"VersionMajor": "2"}}})");
    const PackedGame p = PackBase(src);
    const HeaderDesc& h = p.game.header;
    EXPECT_EQ(h.gameName, "fixture");
    EXPECT_EQ(h.displayName, "Fixture!");
    EXPECT_EQ(h.windowWidth, 800);
    EXPECT_EQ(h.windowHeight, 720);
    EXPECT_EQ(h.infoFlags, (1u << 6) | (1u << 15));
    EXPECT_FLOAT_EQ(h.gameSpeed, 30.0f);
    ASSERT_TRUE(p.game.options.has_value());
    // Only bit 2 is set, per the message; a hidden cursor sets no bit of its own.
    EXPECT_EQ(p.game.options->flags, 1ull << 2) << "the audio engine on, the cursor hidden";
    // Worked example: #0000FF is blue 0xFF. In a BGR word blue sits in the third byte from the
    // bottom, so the value is 0xFF0000.
    EXPECT_EQ(p.game.options->windowColour, 0xFF0000) << "blue as the engine's BGR word";
    ASSERT_EQ(p.game.options->constants.size(), 1u);
    EXPECT_EQ(p.game.options->constants[0].second, "2");

    // Texture groups: each group's images on its own pages, listed in TGIN.
    ASSERT_EQ(p.game.textures.groups.size(), 2u);
    const TextureGroupDesc& def = p.game.textures.groups[0];
    const TextureGroupDesc& extra = p.game.textures.groups[1];
    EXPECT_EQ(def.sprites, std::vector<int32_t>{0});
    EXPECT_EQ(def.fonts, std::vector<int32_t>{0});
    EXPECT_EQ(extra.sprites, std::vector<int32_t>{1});
    ASSERT_EQ(extra.textures.size(), 1u);
    // Every frame of sprite 1 must land on Extra's page, which shows a group's images do not share
    // pages with other groups.
    for (int32_t entry : p.game.sprites[1].frames)
        EXPECT_EQ(p.game.textures.entries[static_cast<size_t>(entry)].page, extra.textures[0]);

    // The audio group beyond the first is a file of its own.
    ASSERT_EQ(p.files.size(), 1u);
    EXPECT_EQ(p.files[0].name, "audiogroup1.dat");
    EXPECT_EQ(p.game.sounds[1].groupId, 1);
    EXPECT_EQ(p.game.sounds[1].audioId, 0);
    EXPECT_EQ(p.game.audioData.size(), 1u) << "only the click lives in game.unx";

    std::string why;
    // The game is serialized in memory. The chunk order is validated, and then each listed chunk
    // id must appear at least once.
    const std::vector<uint8_t> file = WriteGame(p.game);
    EXPECT_TRUE(ChunkOrderIsValid(ListChunks(file), &why)) << why;
    const std::vector<std::string> chunks = ListChunks(file);
    for (const char* id :
         {"SOND", "AGRP", "AUDO", "SPRT", "FONT", "TPAG", "TGIN", "TXTR", "SHDR", "PATH", "OBJT", "ROOM", "CODE"})
        EXPECT_NE(std::find(chunks.begin(), chunks.end(), id), chunks.end()) << id;
}

// Writes into a fresh out folder under the source directory. On success both files exist, no
// game.unx.tmp remains, and the game file matches WriteGame byte for byte.
TEST(SourcePack, TheGameFileAndItsGroupFilesAreWrittenWholeOrNotAtAll) {
    SourceDir src;
    const PackedGame p = PackBase(src);
    const std::string out = src.Dir() + "/out";
    std::filesystem::create_directories(out);
    std::string error;
    ASSERT_TRUE(WritePackedGame(p, out + "/game.unx", &error)) << error;
    EXPECT_TRUE(std::filesystem::exists(out + "/game.unx"));
    EXPECT_TRUE(std::filesystem::exists(out + "/audiogroup1.dat"));
    EXPECT_FALSE(std::filesystem::exists(out + "/game.unx.tmp"));
    std::ifstream in(out + "/game.unx", std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, WriteGame(p.game));

    // A group file that cannot be written: nothing new appears, no temporary
    // file stays, the old game file is kept.
    std::filesystem::remove(out + "/audiogroup1.dat");
    // A directory named audiogroup1.dat.tmp blocks the temporary group file, so writing must fail
    // at that step.
    std::filesystem::create_directories(out + "/audiogroup1.dat.tmp");  // a folder where the file must go
    std::ofstream(out + "/game.unx", std::ios::binary | std::ios::trunc) << "old";
    // The error names the blocked temporary path. The group file is not created, no game.unx.tmp
    // stays, and the pre-existing game.unx still reads "old".
    EXPECT_FALSE(WritePackedGame(p, out + "/game.unx", &error));
    EXPECT_NE(error.find("audiogroup1.dat.tmp"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(out + "/audiogroup1.dat"));
    EXPECT_FALSE(std::filesystem::exists(out + "/game.unx.tmp"));
    std::ifstream old(out + "/game.unx");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>()), "old");
}

// Beta is replaced with a view, an asset layer and a tile layer that uses a 4x4 tileset of three
// tiles.
TEST(SourcePack, AssetSpritesTilesAndViewsByName) {
    SourceDir src;
    src.Write("tilesets.json", R"({"ts_wall": {"tile_width": 4, "tile_height": 4, "columns": 2, "count": 3,
        "art": {"shapes": [{"shape": "checker", "cell": 4, "colours": ["#FFFFFF", "#000000"]}]}}})");
    src.Write("rooms/Beta.json", R"({"width": 320, "height": 240, "views_enabled": true,
        "views": [{"width": 160, "height": 120, "follow": "o_figure", "port_width": 320}],
        "layers": [
          {"name": "Instances", "kind": "instances", "depth": 0},
          {"name": "Figures", "kind": "assets", "depth": 5, "sprites": [
             {"repeat": {"count": 3, "columns": 1, "step_y": 10}, "template": {"name": "mark", "sprite": "spr_anim", "x": 5, "y": 6}},
             {"sprite": "spr_box", "x": 1, "y": 1, "speed_type": "per_frame", "image_speed": 1}]},
          {"name": "Back", "kind": "tiles", "depth": 50, "tileset": "ts_wall", "rows": [[0, 1, 2], [2, 1, 0]]}],
        "instances": [{"object": "o_figure", "x": 1, "y": 2}]})");
    const PackedGame p = PackBase(src);
    const RoomDesc& beta = p.game.rooms[1];
    ASSERT_EQ(beta.views.size(), 1u);
    // The view's follow names o_figure, which resolves to object index 1. Port width is given as
    // 320; port height is absent and falls back to the view's height, 120.
    EXPECT_EQ(beta.views[0].object, 1);
    EXPECT_EQ(beta.views[0].wport, 320);
    EXPECT_EQ(beta.views[0].hport, 120) << "the port defaults to the view size";
    // Bit 0 of the room flags is set when views_enabled is true.
    EXPECT_EQ(beta.flags & 1u, 1u);
    const RoomLayerDesc& assets = beta.layers[1];
    // Three repeated copies plus one plain sprite make four assets.
    ASSERT_EQ(assets.sprites.size(), 4u);
    // Worked repeat: y starts at 6 and steps 10 in one column, giving mark_0 at y 6, mark_1 at 16
    // and mark_2 at 26. Each copy is named after the template name plus its copy number.
    EXPECT_EQ(assets.sprites[0].name, "mark_0");
    EXPECT_EQ(assets.sprites[2].name, "mark_2");
    EXPECT_EQ(assets.sprites[2].y, 26);
    EXPECT_EQ(assets.sprites[2].sprite, 1);
    EXPECT_EQ(assets.sprites[3].name, "Figures_3") << "an unnamed sprite is named after its layer and place";
    // per_frame maps to speed type 1.
    EXPECT_EQ(assets.sprites[3].speedType, 1);
    const RoomLayerDesc& tiles = beta.layers[2];
    // The tilemap is 3 wide (the first row's length) by 2 high (the row count). Cells are stored
    // row-major: [0,1,2] then [2,1,0].
    EXPECT_EQ(tiles.type, 4);
    EXPECT_EQ(tiles.tileset, 0);
    EXPECT_EQ(tiles.tilemapWidth, 3);
    EXPECT_EQ(tiles.tilemapHeight, 2);
    EXPECT_EQ(tiles.cells, (std::vector<uint32_t>{0, 1, 2, 2, 1, 0}));
    ASSERT_EQ(p.game.backgrounds.size(), 1u);
    EXPECT_EQ(p.game.backgrounds[0].tileCount, 3);
    const TexturePageEntryDesc& e = p.game.textures.entries[static_cast<size_t>(p.game.backgrounds[0].entry)];
    // Worked size: two columns of 4-pixel tiles make 8 wide. Three tiles over two columns need
    // ceil(3/2) = 2 rows, so 8 high.
    EXPECT_EQ(e.width, 8) << "two columns of 4";
    EXPECT_EQ(e.height, 8) << "two rows for three tiles";

    // Tile 3 is out of range for a tileset of three tiles (0 to 2). The error gives the file and
    // the path of the bad cell.
    src.Write("rooms/Beta.json", R"({"width": 320, "height": 240, "layers": [
          {"name": "Back", "kind": "tiles", "depth": 50, "tileset": "ts_wall", "rows": [[0, 1], [3, 1]]}]})");
    PackedGame bad;
    std::string error;
    EXPECT_FALSE(src.Pack(&bad, &error));
    EXPECT_EQ(error, "rooms/Beta.json: layers[0].rows[1][0]: expected an integer from 0 to 2, found 3");
    // A ragged row fails. Every row must have as many cells as the first one.
    src.Write("rooms/Beta.json", R"({"width": 320, "height": 240, "layers": [
          {"name": "Back", "kind": "tiles", "depth": 50, "tileset": "ts_wall", "rows": [[0, 1], [1]]}]})");
    EXPECT_FALSE(src.Pack(&bad, &error));
    EXPECT_EQ(error, "rooms/Beta.json: layers[0].rows[1]: expected 2 cells like the first row, found 1");
}

}  // namespace gamepack_source_pack_test
