/*
 * Turns a GameDescription into one byte buffer by running each chunk writer on a single FormWriter
 * in a fixed sequence. Optional, unset or empty parts are skipped. The header, SCPT, GLOB, CODE,
 * VARI, FUNC, KREN and the string chunk are written every time.
 */
#include "tools/gamepack/game_writer.h"

namespace gamepack {

std::vector<uint8_t> WriteGame(const GameDescription& description) {
    GameDescription game = description;  // the writers place labels on the entries
    FormWriter w;
    const uint8_t version = game.header.version;
    WriteGEN8(w, game.header);
    if (game.options) WriteOPTN(w, *game.options);
    if (game.languages) WriteLANG(w, *game.languages);
    if (game.extensions) WriteEXTN(w, *game.extensions);
    // AUDO goes out with the sounds even when audioData is empty.
    if (!game.sounds.empty()) {
        WriteSOND(w, game.sounds);
        if (!game.audioGroups.empty()) WriteAGRP(w, game.audioGroups);
        WriteAUDO(w, game.audioData);
    }
    // Extra chunks are copied byte for byte: BeginChunk takes the id, and the data follows with
    // nothing added here.
    for (const RawChunk& c : game.extra) {
        w.BeginChunk(c.id.c_str());
        w.Bytes(c.data.data(), c.data.size());
    }
    // Sprites and backgrounds pick their layout from a major version above 1. Fonts pick theirs
    // from the version byte being above 16, so version 16 still gets the older font layout.
    const bool format2 = game.header.majorVersion > 1;
    if (!game.sprites.empty()) WriteSPRT(w, game.sprites, game.textures.entries, format2);
    if (!game.backgrounds.empty()) WriteBGND(w, game.backgrounds, game.textures.entries, format2);
    if (!game.fonts.empty()) WriteFONT(w, game.fonts, game.textures.entries, version > 16);
    if (!game.textures.empty()) WriteTextureSet(w, game.textures, game.header.majorVersion);
    if (!game.shaders.empty()) WriteSHDR(w, game.shaders);
    if (!game.paths.empty()) WritePATH(w, game.paths);
    if (!game.objects.empty()) WriteOBJT(w, game.objects, version);
    if (!game.rooms.empty()) WriteROOM(w, game.rooms);
    WriteSCPT(w, game.scripts);
    if (!game.timelines.empty()) WriteTMLN(w, game.timelines);
    // GLOB and KREN share one writer for code-index lists; only the chunk id differs.
    WriteCodeIndexList(w, "GLOB", game.globalInit);
    WriteCODE(w, game.code, version);
    WriteVARI(w, game.variables, version);
    WriteFUNC(w, game.functions, game.codeLocals, version);
    WriteCodeIndexList(w, "KREN", game.gameEnd);
    w.StringChunk();
    return w.Finish();
}

}  // namespace gamepack
