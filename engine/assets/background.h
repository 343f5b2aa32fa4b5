// Backgrounds: the background table (filled from the "BGND" chunk and by
// run-time additions) and the background record, which is drawn either
// straight from the game's texture pages through the entry the chunk names,
// or from a bitmap of its own with its own page and entry. Tilesets read the
// tile layout it carries.
#pragma once

#include <cstdint>

class CBitmap32;
class TBitmap;
struct TexturePageEntry;

class CBackground {
public:
    CBackground() = default;
    // An empty record of a size (tests and placeholders).
    CBackground(int32_t w, int32_t h) : width(w), height(h) {}
    ~CBackground();
    CBackground(CBackground&& other) noexcept;
    CBackground& operator=(CBackground&& other) noexcept;
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // Releases the bitmap, an owned entry and the page; zeroes the rest.
    void Clear();
    // Fills a game-file background from one "BGND" entry; false when the
    // entry, its tile table or its texture-page entry lies outside the
    // chunk or the image.
    bool LoadFromChunk(const uint8_t* entry, const uint8_t* chunkEnd);
    // Reads a whole file from the save area or the bundle and decodes it;
    // true once looked for, whatever was found.
    bool LoadFromFile(const char* path, bool removeBack, bool smooth, bool preload, bool keepAlpha);
    // Decodes JPEG, GIF or PNG bytes by their signature; false when none of
    // them reads.
    bool DecodeData(const uint8_t* data, int32_t length, bool removeBack, bool smooth, bool preload, bool keepAlpha);
    // DecodeData, with a log line naming `path` when it fails.
    bool LoadFromData(const char* path, const uint8_t* data, int32_t length, bool removeBack, bool smooth,
                      bool preload, bool keepAlpha);
    bool LoadFromJPEG(const uint8_t* data, int32_t length, bool removeBack, bool smooth, bool preload, bool keepAlpha);
    bool LoadFromGIF(const uint8_t* data, int32_t length, bool removeBack, bool smooth, bool preload, bool keepAlpha);
    bool LoadFromPNG(const uint8_t* data, int32_t length, bool removeBack, bool smooth, bool preload, bool keepAlpha);
    bool CreateFromPixels(const uint8_t* rgba, int32_t w, int32_t h, bool removeBack, bool smooth, bool preload,
                          bool keepAlpha);
    void CreateFromBitmap(TBitmap* bitmap, bool removeBack, bool smooth, bool preload, bool keepAlpha);
    // One colour at full opacity; sizes below 1 make a 1 x 1 image while the
    // recorded size stays as given.
    void CreateColour(int32_t w, int32_t h, uint32_t colour, bool preload);
    // kind 0 horizontal, 1 vertical, 2 rectangle, 3 ellipse, 4 double
    // horizontal, 5 double vertical.
    void CreateGradient(int32_t w, int32_t h, uint32_t colour1, uint32_t colour2, int32_t kind, bool preload);
    void AlphaFromBackground(const CBackground* other);
    void CreateTexture();
    void FreeTexture();
    void MakeEntry();
    // The texture value: the entry (as an integer) when there is one, else
    // the page id; -1 for none.
    int64_t GetTexture() const;
    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    bool GetTransparent() const { return transparent; }
    bool GetSmooth() const { return smooth; }
    bool GetPreload() const { return preload; }
    // Makes this record a copy of the source (the tile layout is not copied).
    void Assign(const CBackground& source);
    // A new 24-bit copy of the bitmap, or null.
    TBitmap* GetBitmap24() const;
    // Reads the image back from its page into a bitmap of its own.
    bool CreateBitmapFromTexture();

    // Drawing; angles in degrees, colours 24-bit script colours.
    void Draw(float x, float y) const;
    void DrawExt(uint32_t colour, float x, float y, float xscale, float yscale, float angle, float alpha) const;
    void DrawStretched(uint32_t colour, float x, float y, float w, float h, float alpha) const;
    void DrawPart(uint32_t colour, float left, float top, float w, float h, float x, float y, float xscale,
                  float yscale, float alpha) const;
    void DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float w, float h,
                     float x, float y, float xscale, float yscale, float angle, float alpha) const;
    void DrawTiled(bool htiled, bool vtiled, uint32_t colour, float x, float y, float xscale, float yscale,
                   float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha) const;

    int32_t width = 0, height = 0;
    bool transparent = false, smooth = false, preload = false;
    int32_t textureId = -1;
    CBitmap32* bitmap = nullptr;  // owned
    TexturePageEntry* entry = nullptr;
    bool ownsEntry = false;
    // The tileset layout: cells of tileWidth x tileHeight with a border on
    // each side, tileColumns cells per image row; tileIds holds tileCount x
    // framesPerTile cell numbers in the game image.
    int32_t tileWidth = 0, tileHeight = 0, tileBorderX = 0, tileBorderY = 0;
    int32_t tileColumns = 0, framesPerTile = 0, tileCount = 0;
    int64_t frameLength = 0;  // microseconds per tile animation frame
    const uint32_t* tileIds = nullptr;  // little-endian words, maybe unaligned
};

// The background builtins the tileset getters share: background_get_texture,
// background_get_uvs, background_get_name.
class CInstance;
struct ScriptValue;
void F_BackgroundGetTexture(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_BackgroundGetUVs(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_BackgroundGetName(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

bool Background_Exists(int32_t index);
// The background, or null when the index names none.
CBackground* Background_Get(int32_t index);
// The slot's name, or "<undefined>".
const char* Background_GetName(int32_t index);
// The lowest slot holding a background of exactly that name, or -1.
int32_t Background_Find(const char* name);
int32_t Background_Count();
// Empties the table.
void Background_Init();
// Deletes every background and frees the item array; the names stay.
void Background_Clear();
void Background_FreeTextures();

// Appends an empty background named "__newbackground<index>"; its index.
int32_t Background_AddNew();
// Appends a record under a name ("__newbackground<index>" when null).
int32_t Background_Add(CBackground&& background, const char* name = nullptr);
// From a file of the save area or the bundle, or an http(s) URL; -1 when
// the file is nowhere.
int32_t Background_Add(const char* fileOrUrl, bool removeBack, bool smooth, bool preload);
bool Background_Replace(int32_t index, const char* fileOrUrl, bool removeBack, bool smooth, bool preload);
int32_t Background_AddAlpha(const char* file, bool preload);
bool Background_ReplaceAlpha(int32_t index, const char* file, bool preload);
bool Background_Delete(int32_t index);
int32_t Background_Duplicate(int32_t index);
bool Background_Assign(int32_t destination, int32_t source);
