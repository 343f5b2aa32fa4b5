/*
 * Runs the whole pack and writes its result. PackSources builds the Identity and PackContext, then
 * calls CheckRules with true before the readers and with false after them. It runs the readers in
 * a fixed order, then packs texture pages and adds the code part. A PackError turns into a false
 * return carrying its message. WritePackedGame writes every output under a temporary name and
 * renames the files only after every write succeeded.
 */
#include "tools/gamepack/sources/pack.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>

#include "tools/gamepack/sources/json_source.h"

namespace gamepack::src {

namespace {

constexpr int32_t kGutter = 1;
constexpr int32_t kBasePage = 1024;
constexpr int32_t kLargestPage = 16384;

// Each texture group's images on pages of its own, as large as the biggest
// image needs; the entries go back to the sprites, tilesets and fonts.
void PackTextures(PackContext& c) {
    GameDescription& g = c.game;
    g.textures = TextureSetDesc{};
    for (size_t group = 0; group < c.images.size(); ++group) {
        TextureGroupDesc tg;
        tg.name = c.textureGroups[group];
        std::vector<PendingImage>& pending = c.images[group];
        if (!pending.empty()) {
            std::vector<RgbaImage> images;
            int32_t largest = 0;
            for (PendingImage& p : pending) {
                largest = std::max({largest, p.image.width, p.image.height});
                // Only the image is moved out. Owner, index and frame stay in pending for the
                // write-back loop, which relies on entries[k] belonging to pending[k].
                images.push_back(std::move(p.image));
            }
            int32_t page = kBasePage;
            while (page < largest && page < kLargestPage) page *= 2;
            // PackImages appends pages to g.textures, so the pages from firstPage to the new end
            // belong to this group.
            const auto firstPage = static_cast<int32_t>(g.textures.textures.size());
            const std::vector<int32_t> entries = PackImages(images, page, &g.textures, kGutter);
            // An empty result is reported as an image too large for the largest page.
            if (entries.empty())
                throw PackError(c.Shown("game.json"), "texture_groups",
                                "an image of the group \"" + tg.name + "\" is larger than " +
                                    std::to_string(kLargestPage) + " pixels");
            for (int32_t t = firstPage; t < static_cast<int32_t>(g.textures.textures.size()); ++t)
                tg.textures.push_back(t);
            // Sets drop repeats, such as a sprite with several frames, and keep the indices
            // ascending.
            std::set<int32_t> sprites, tilesets, fonts;
            for (size_t k = 0; k < pending.size(); ++k) {
                const PendingImage& p = pending[k];
                switch (p.owner) {
                    case PendingImage::Owner::Sprite:
                        g.sprites[static_cast<size_t>(p.index)].frames[static_cast<size_t>(p.frame)] = entries[k];
                        sprites.insert(p.index);
                        break;
                    case PendingImage::Owner::Tileset:
                        g.backgrounds[static_cast<size_t>(p.index)].entry = entries[k];
                        tilesets.insert(p.index);
                        break;
                    case PendingImage::Owner::Font:
                        g.fonts[static_cast<size_t>(p.index)].entry = entries[k];
                        fonts.insert(p.index);
                        break;
                }
            }
            tg.sprites.assign(sprites.begin(), sprites.end());
            tg.tilesets.assign(tilesets.begin(), tilesets.end());
            tg.fonts.assign(fonts.begin(), fonts.end());
        }
        // A group with no pending images still gets an entry, so groups stay aligned by index with
        // c.images and textureGroups.
        g.textures.groups.push_back(std::move(tg));
    }
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check lets a failure while flushing buffered bytes show in the returned
    // state.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

void AddCode(const Identity& id, GameDescription* game) {
    const IdentityLists& l = id.Lists();
    game->code.clear();
    game->scripts.clear();
    game->globalInit.clear();
    // One CodeDesc per list entry keeps code indices equal to list positions, which the scripts
    // and globalInit entries store as i.
    for (size_t i = 0; i < l.code.size(); ++i) {
        CodeDesc code;
        code.name = l.code[i].function;
        game->code.push_back(code);
        if (l.code[i].kind == IdentityLists::CodeKind::Script)
            game->scripts.push_back({true, l.code[i].owner, static_cast<int32_t>(i)});
        if (l.code[i].kind == IdentityLists::CodeKind::GlobalScript)
            game->globalInit.push_back(static_cast<int32_t>(i));
    }
    game->variables = VariablesDesc{};
    game->variables.globals = static_cast<int32_t>(l.variables.size());
    // Both counts are the full length of the variable list, and each entry carries -1 and its own
    // list position.
    game->variables.instances = static_cast<int32_t>(l.variables.size());
    for (size_t i = 0; i < l.variables.size(); ++i)
        game->variables.entries.push_back({l.variables[i], -1, static_cast<int32_t>(i), {}});
    game->functions.clear();
    for (const std::string& b : l.builtins) game->functions.push_back({b, {}});
}

bool PackSources(const std::string& dir, const IdentityLists& lists, const std::vector<Rule>& rules, PackedGame* out,
                 std::string* error) {
    // Only PackError is caught. Any other exception leaves the function, and out is filled only on
    // success.
    try {
        const Identity id(lists);
        // dir serves both as the folder to read and as the name messages show.
        PackContext c(dir, dir, id);
        CheckRules(rules, c.model, true);
        std::error_code ec;
        // The error_code form keeps the check from throwing, so an unreadable path is reported as
        // not a folder.
        if (!std::filesystem::is_directory(c.dir, ec)) throw PackError(dir, "", "not a folder");
        ReadGame(c);
        ReadObjects(c);
        ReadSprites(c);
        ReadTilesets(c);
        ReadFonts(c);
        ReadSounds(c);
        ReadPaths(c);
        ReadShaders(c);
        ReadExtensions(c);
        // ReadRooms looks up tilesets in c.tilesets and c.game.backgrounds, so it runs after
        // ReadTilesets.
        ReadRooms(c);
        CheckRules(rules, c.model, false);
        // Textures are packed only after every reader has queued its images in c.images.
        PackTextures(c);
        AddCode(id, &c.game);
        out->game = std::move(c.game);
        out->files = std::move(c.files);
        return true;
    } catch (const PackError& e) {
        *error = e.what();
        return false;
    }
}

bool WritePackedGame(const PackedGame& packed, const std::string& outFile, std::string* error) {
    const std::filesystem::path out(outFile);
    const std::filesystem::path folder = out.parent_path();
    // (final name, bytes): the bundle files first, the game file last, so a
    // game file on disk always comes with its bundle files.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // Bundle files go into the output file's folder. With a bare file name, parent_path is empty
    // and they land in the working directory.
    for (const BundleFile& f : packed.files) files.emplace_back((folder / f.name).string(), f.bytes);
    files.emplace_back(outFile, WriteGame(packed.game));
    std::vector<std::string> temps;
    // cleanUp removes every temporary name recorded so far, including the one whose write just
    // failed.
    auto cleanUp = [&temps]() {
        for (const std::string& t : temps) std::remove(t.c_str());
    };
    for (const auto& [name, bytes] : files) {
        const std::string temp = name + ".tmp";
        // The name is recorded before writing, so a partly written temporary is removed too.
        temps.push_back(temp);
        if (!WriteFile(temp, bytes)) {
            cleanUp();
            *error = "cannot write " + temp;
            return false;
        }
    }
    // Renames follow the order of files, so the game file, which is last, is renamed only after
    // every bundle file.
    for (size_t i = 0; i < files.size(); ++i)
        if (std::rename(temps[i].c_str(), files[i].first.c_str()) != 0) {
            cleanUp();
            *error = "cannot write " + files[i].first;
            return false;
        }
    return true;
}

}  // namespace gamepack::src
