// gamedata/fonts.json: one font per entry of fonts.def, rasterised from a
// DejaVu file with FreeType into a glyph sheet queued for the texture pages.
#include <algorithm>
#include <filesystem>
#include <set>

#include "tools/gamepack/font_writer.h"
#include "tools/gamepack/sources/art.h"
#include "tools/gamepack/sources/json_source.h"
#include "tools/gamepack/sources/pack_context.h"

namespace gamepack::src {

// Fonts are indexed by their position in fonts.def, not by their order in the JSON, and every
// fonts.def entry must get a JSON entry.
void ReadFonts(PackContext& c) {
    const auto& list = c.id.Lists().fonts;
    const std::string shown = c.Shown("fonts.json");
    // Sizing the vector before the early return keeps c.game.fonts the same length as the
    // fonts.def list even when there is no file.
    c.game.fonts.assign(list.size(), FontDesc{});
    std::vector<bool> seen(list.size(), false);
    // The function returns early only when fonts.def lists no fonts and there is no file; with
    // fonts listed and no file, it goes on to Load.
    if (list.empty() && !std::filesystem::exists(c.dir / "fonts.json")) return;
    const JsonFile file = JsonFile::Load(c.dir / "fonts.json", shown);
    Fields all = file.Root().Object();
    for (auto& [name, value] : all.All()) {
        // A negative index means the name is not in fonts.def.
        const int32_t index = c.id.Font(name);
        if (index < 0) value.Fail("unknown font \"" + name + "\" (not in fonts.def)");
        seen[static_cast<size_t>(index)] = true;
        Fields f = value.Object();
        FontDesc& font = c.game.fonts[static_cast<size_t>(index)];
        font.name = name;
        const Value fileValue = f.Required("file");
        const std::string path = DejaVuFile(fileValue);
        // The face is the file's stem, for example "DejaVuSans.ttf" gives "DejaVuSans".
        font.face = std::filesystem::path(path).stem().string();
        const int32_t size = f.RequiredInt("size", 4, 256);
        font.size = static_cast<float>(size);
        font.bold = f.Bool("bold", false);
        font.italic = f.Bool("italic", false);
        std::set<uint32_t> characters;
        if (std::optional<Value> ranges = f.Optional("ranges")) {
            // "ranges" needs at least one pair, and each pair is exactly two codes with last >=
            // first <= 0xFFFF; the set merges overlaps, so [[65,70],[68,90]] yields 65..90.
            for (const Value& r : ranges->Array(1)) {
                const std::vector<Value> pair = r.Array(2, 2);
                const int32_t first = pair[0].Int(0, 0xFFFF);
                const int32_t last = pair[1].Int(first, 0xFFFF);
                for (int32_t ch = first; ch <= last; ++ch) characters.insert(static_cast<uint32_t>(ch));
            }
        } else {
            // Without ranges, 192 characters are used: 32..127 (96) and 160..255 (96).
            for (uint32_t ch = 32; ch <= 127; ++ch) characters.insert(ch);
            for (uint32_t ch = 160; ch <= 255; ++ch) characters.insert(ch);
        }
        // The set cannot be empty here; first and last are its smallest and largest codes, and
        // gaps between ranges stay inside them.
        font.first = static_cast<int32_t>(*characters.begin());
        font.last = static_cast<int32_t>(*characters.rbegin());
        const int32_t group = TextureGroupOrDefault(c, f.Optional("texture_group"));
        f.Done();
        RgbaImage sheet;
        std::string error;
        if (!RasteriseFontCharacters(path, size, std::vector<uint32_t>(characters.begin(), characters.end()), &sheet,
                                     &font.glyphs, &error))
            fileValue.Fail(error);
        // Rasterising can succeed yet return no glyphs when the face lacks every requested
        // character.
        if (font.glyphs.empty()) value.Fail("the font has none of the characters of its ranges");
        // The sheet is queued on its texture group's pending list, tagged with the font index so
        // it can be tied back to this font.
        c.images[static_cast<size_t>(group)].push_back({std::move(sheet), PendingImage::Owner::Font, index, 0});
    }
    // Any fonts.def entry absent from the JSON is reported in fonts.def order.
    for (size_t i = 0; i < list.size(); ++i)
        if (!seen[i]) throw PackError(shown, list[i].name, "missing (every font of fonts.def needs an entry)");
}

}  // namespace gamepack::src
