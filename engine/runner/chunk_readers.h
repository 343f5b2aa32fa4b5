// Readers of the chunks that belong to other subsystems, as the chunk walk
// calls them: (chunk data, length, file image) -> false when malformed.
#pragma once

#include <cstdint>

bool Background_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);  // "BGND"
bool Sprite_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);      // "SPRT"
bool Font_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);        // "FONT"
bool Audio_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);       // "SOND", new audio
bool Sound_Init(const uint8_t* chunk, uint32_t length, const uint8_t* image);       // "SOND", old audio
bool Audio_WAVs(const uint8_t* chunk, uint32_t length, const uint8_t* image);       // "AUDO", new audio
bool Wave_Init(const uint8_t* chunk, uint32_t length, const uint8_t* image);        // "AUDO", old audio
bool AudioGroup_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);  // "AGRP", new audio
bool Path_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);        // "PATH"
bool EmbeddedImage_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);  // "EMBI"
bool Room_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);        // "ROOM"
bool TextureGroup_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);  // "TGIN"
bool Extension_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);   // "EXTN"
bool Shader_LoadAll(const uint8_t* chunk, uint32_t length, const uint8_t* image);   // "SHDR"
bool Object_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);      // "OBJT"

// Texture pages ("TXTR"): makes a texture from image data inside the file;
// answers its texture id.
int32_t TexturePage_CreateFromData(const uint8_t* data, uint32_t sizeBound, bool flag);
// Texture groups resolve their page ids once the pages exist.
void TextureGroup_ResolvePages();
// Marks a texture as scaled and stores its scaled size.
void Texture_SetScaled(int32_t textureId, uint32_t scaledSize);

bool TXTR_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// Texture ids made by the last TXTR_Load.
int32_t TXTR_Count();
int32_t TXTR_TextureId(int32_t index);
