// Writes the game data files the whole-runner tests start the fixture runner
// on; code indices come from the fixture game's code lists
// (tests/fixture_game/identity).
// usage: fixture_writer <fixture> <output file>
//   hello  the global script shows "hello"; the first room's creation code
//          ends the game with code 7
//   empty  one empty room that runs until the runner is stopped
//   until_stopped  one room that runs until the runner is stopped, with an
//          instance whose Game End event says "game end"
//   sound  the options turn the audio engine on; SOND and AUDO hold a
//          one-second tone; the first room's creation code plays it and an
//          object's step ends the game once it has stopped
//   audio_group  the audio engine with groups: sound 0 in the game file,
//          sound 1 in "audiogroup1.dat" written beside the game file; the
//          first room's creation code loads group 1 and an object's Async
//          Save/Load event plays, unloads and plays again
//   buffer_async  the first room saves a buffer asynchronously; an object's
//          save/load event loads it back and ends the game
//   text   font 0 is DejaVu Sans rasterised at 16 pixels; an object's step
//          draws a text in it on a surface, reads it back and ends the game
//   bounce:N:S  the frame benchmark's scene: N instances of one object at
//          image scale S, moving and turning back at the edges of a 640 x 480
//          room in their Step event, drawn by the default draw
//   plain   a 320 x 240 room the size of the window, cleared in its colour
//          (a dark red); the instance of "layered" draws its red square
//   layered a 400 x 200 room of the layer format whose application surface
//          (320 x 240) is letterboxed into the window: a background layer
//          filled blue, an instance drawing a red square at (100, 50) and
//          a yellow square at the GUI's top-left; see frame_drawing_e2e.sh
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fixture_game/identity/code_tables.h"
#include "tools/gamepack/font_writer.h"
#include "tools/gamepack/game_writer.h"
#include "tools/gamepack/sound_writer.h"
#include "tools/gamepack/texture_packer.h"

namespace {

gamepack::GameDescription OneRoom(int32_t creationCode) {
    gamepack::GameDescription game;
    game.header.displayName = "e2e";
    game.header.projectName = "e2e_fixture";
    game.header.windowWidth = 320;
    game.header.windowHeight = 240;
    game.header.roomOrder = {0};
    gamepack::RoomDesc room;
    room.name = "room_first";
    room.width = 320;
    room.height = 240;
    room.speed = 60;
    room.creationCode = creationCode;
    game.rooms.push_back(room);
    return game;
}

// A WAV file of one channel of 16-bit samples at 44100 Hz: a quiet tone.
std::vector<uint8_t> ToneWav(int frames) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto id = [&](const char* s) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(s[i]));
    };
    id("RIFF");
    u32(36 + 2 * static_cast<uint32_t>(frames));
    id("WAVE");
    id("fmt ");
    u32(16);
    u32(1 | (1u << 16));  // PCM, one channel
    u32(44100);
    u32(88200);
    u32(2 | (16u << 16));  // block align 2, 16 bits
    id("data");
    u32(2 * static_cast<uint32_t>(frames));
    for (int f = 0; f < frames; ++f) {
        const int16_t v = static_cast<int16_t>((f % 100) * 40 - 2000);
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    return b;
}

bool Write(const std::vector<uint8_t>& bytes, const char* path) {
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s hello|empty|until_stopped|sound|audio_group|buffer_async|bounce:N:S|layered|plain|text|unknown_chunk <output file>\n", argv[0]);
        return 2;
    }
    const std::string fixture = argv[1];
    gamepack::GameDescription game;
    if (fixture == "hello") {
        game = OneRoom(fixture_code_index::krl_RoomCC_room_first_0_Create);
        game.globalInit = {fixture_code_index::krl_GlobalScript_0};
    } else if (fixture == "empty") {
        game = OneRoom(-1);
    } else if (fixture == "until_stopped") {
        game = OneRoom(-1);
        gamepack::ObjectDesc ender;
        ender.name = "obj_end";
        ender.events = {{7, 3, fixture_code_index::krl_Object_obj_end_Other_3}};  // Game End
        game.objects = {ender};
        gamepack::RoomInstanceDesc at;
        at.object = 0;
        at.id = 100001;
        game.rooms[0].instances = {at};
    } else if (fixture == "sound") {
        game = OneRoom(fixture_code_index::krl_RoomCC_room_first_1_Create);
        game.options = gamepack::OptionsDesc{};
        game.options->flags = 1ull << 2;  // the audio engine
        gamepack::SoundDesc tone;
        tone.name = "snd_tone";
        tone.fileName = "tone.wav";
        game.sounds = {tone};
        game.audioData = {ToneWav(44100)};
        gamepack::ObjectDesc waiter;
        waiter.name = "obj_wait";
        waiter.events = {{3, 0, fixture_code_index::krl_Object_obj_wait_Step_0}};  // step
        game.objects = {waiter};
        gamepack::RoomInstanceDesc at;
        at.object = 0;
        at.id = 100001;
        game.rooms[0].instances = {at};
    } else if (fixture == "audio_group") {
        game = OneRoom(fixture_code_index::krl_RoomCC_room_first_2_Create);
        game.options = gamepack::OptionsDesc{};
        game.options->flags = 1ull << 2;  // the audio engine
        game.audioGroups = {{"audiogroup_default"}, {"audiogroup_music"}};
        gamepack::SoundDesc click, music;
        click.name = "snd_click";
        click.fileName = "click.wav";
        music.name = "snd_music";
        music.fileName = "music.wav";
        music.groupId = 1;
        game.sounds = {click, music};
        game.audioData = {ToneWav(4410)};
        gamepack::ObjectDesc listener;
        listener.name = "obj_loaded";
        listener.events = {{7, 72, fixture_code_index::krl_Object_obj_loaded_Other_72}};  // Async Save/Load
        game.objects = {listener};
        gamepack::RoomInstanceDesc at;
        at.object = 0;
        at.id = 100001;
        game.rooms[0].instances = {at};
        std::string group = argv[2];
        const size_t slash = group.rfind('/');
        group = (slash == std::string::npos ? std::string() : group.substr(0, slash + 1)) + "audiogroup1.dat";
        if (!Write(gamepack::WriteAudioGroupFile({ToneWav(44100)}), group.c_str())) {
            std::fprintf(stderr, "cannot write %s\n", group.c_str());
            return 1;
        }
    } else if (fixture == "buffer_async") {
        game = OneRoom(fixture_code_index::krl_RoomCC_room_first_3_Create);
        gamepack::ObjectDesc listener;
        listener.name = "obj_async";
        listener.events = {{7, 72, fixture_code_index::krl_Object_obj_async_Other_72}};  // save/load event
        game.objects = {listener};
        gamepack::RoomInstanceDesc at;
        at.object = 0;
        at.id = 100001;
        game.rooms[0].instances = {at};
    } else if (fixture == "text") {
        game = OneRoom(-1);
        game.header.majorVersion = 2;
        gamepack::FontDesc font;
        font.name = "fnt_text";
        font.face = "DejaVuSans";
        font.size = 16;
        gamepack::RgbaImage sheet;
        std::string error;
        if (!gamepack::RasteriseFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16, 32, 127, &sheet,
                                     &font.glyphs, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        font.entry = gamepack::PackImages({sheet}, 512, &game.textures).at(0);
        game.fonts = {font};
        gamepack::ObjectDesc writer;
        writer.name = "obj_text";
        writer.events = {{0, 0, fixture_code_index::krl_Object_obj_text_Create_0},
                         {3, 0, fixture_code_index::krl_Object_obj_text_Step_0}};  // create, step
        game.objects = {writer};
        gamepack::RoomInstanceDesc at;
        at.object = 0;
        at.id = 100001;
        game.rooms[0].instances = {at};
    } else if (fixture.rfind("bounce:", 0) == 0) {
        int count = 0;
        float scale = 1.0f;
        if (std::sscanf(fixture.c_str(), "bounce:%d:%f", &count, &scale) != 2 || count < 0) {
            std::fprintf(stderr, "bad scene %s\n", argv[1]);
            return 2;
        }
        game = OneRoom(-1);
        game.header.windowWidth = 640;
        game.header.windowHeight = 480;
        game.header.lastInstanceId = 100000 + count;
        // One 32 x 32 sprite: a filled disc, its origin at the centre.
        std::vector<gamepack::RgbaImage> frames(1);
        frames[0].width = frames[0].height = 32;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const bool inside = (x - 15.5f) * (x - 15.5f) + (y - 15.5f) * (y - 15.5f) <= 16.0f * 16.0f;
                const uint8_t rgba[4] = {255, static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8),
                                         static_cast<uint8_t>(inside ? 255 : 0)};
                frames[0].pixels.insert(frames[0].pixels.end(), rgba, rgba + 4);
            }
        }
        gamepack::SpriteDesc disc;
        disc.name = "spr_ball";
        disc.width = disc.height = 32;
        disc.xOrigin = disc.yOrigin = 16;
        disc.bboxRight = disc.bboxBottom = 31;
        disc.frames = gamepack::PackImages(frames, 64, &game.textures);
        game.sprites = {disc};
        gamepack::ObjectDesc ball;
        ball.name = "obj_ball";
        ball.sprite = 0;
        ball.events = {{0, 0, fixture_code_index::krl_Object_obj_ball_Create_0},
                       {3, 0, fixture_code_index::krl_Object_obj_ball_Step_0}};
        game.objects = {ball};
        gamepack::RoomDesc& room = game.rooms[0];
        room.width = 640;
        room.height = 480;
        room.speed = 60;
        for (int i = 0; i < count; ++i) {
            gamepack::RoomInstanceDesc at;
            at.object = 0;
            at.id = 100001 + i;
            at.x = (i * 37) % 640;
            at.y = (i * 53) % 480;
            at.xscale = scale;
            at.yscale = scale;
            room.instances.push_back(at);
        }
    } else if (fixture == "layered") {
        game = OneRoom(-1);
        game.header.infoFlags = 0x10;  // keep the aspect ratio
        gamepack::ObjectDesc box;
        box.name = "obj_box";
        box.events = {{0, 0, fixture_code_index::krl_Object_obj_box_Create_0},
                      {8, 0, fixture_code_index::krl_Object_obj_box_Draw_0},
                      {8, 64, fixture_code_index::krl_Object_obj_box_Draw_64},
                      {3, 0, fixture_code_index::krl_Object_obj_box_Step_0}};
        game.objects = {box};
        gamepack::RoomDesc& room = game.rooms[0];
        room.width = 400;
        room.height = 200;
        room.colour = 0x00FF00;
        gamepack::RoomInstanceDesc at;
        at.object = 0;
        at.id = 100001;
        at.x = 100;
        at.y = 50;
        room.instances = {at};
        gamepack::RoomLayerDesc instances;
        instances.name = "Instances";
        instances.id = 1;
        instances.type = 2;
        instances.depth = 0;
        instances.instances = {100001};
        gamepack::RoomLayerDesc background;
        background.name = "Background";
        background.id = 2;
        background.type = 1;
        background.depth = 100;
        background.bgColour = 0xFFFF0000u;  // opaque blue, no sprite: fills the view
        room.layers = {instances, background};
    } else if (fixture == "plain") {
        game = OneRoom(-1);
        gamepack::ObjectDesc box;
        box.name = "obj_box";
        box.events = {{0, 0, fixture_code_index::krl_Object_obj_box_Create_0},
                      {8, 0, fixture_code_index::krl_Object_obj_box_Draw_0},
                      {3, 0, fixture_code_index::krl_Object_obj_box_Step_0}};
        game.objects = {box};
        game.rooms[0].colour = 0x000080;  // dark red
        gamepack::RoomInstanceDesc at;
        at.object = 0;
        at.id = 100001;
        at.x = 10;
        at.y = 10;
        game.rooms[0].instances = {at};
    } else if (fixture == "unknown_chunk") {
        game = OneRoom(-1);
        game.extra.push_back({"ABCD", {1, 2, 3, 4}});
    } else {
        std::fprintf(stderr, "unknown fixture %s\n", argv[1]);
        return 2;
    }
    if (!Write(gamepack::WriteGame(game), argv[2])) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
