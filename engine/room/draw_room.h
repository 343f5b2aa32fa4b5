// Drawing a frame of the current room: the application surface, the views
// with their cameras, the layers or the older background, instance and tile
// pass, and the draw-type events.
#pragma once

#include <cstdint>

class CInstance;
class CRoom;
struct CLayer;
struct CLayerElement;
struct CLayerTilemapElement;
struct CBackground;

// Draws the current room through its views.
void DrawRoom();
// Draws the current room once through the view set up by DrawRoom; the view
// rectangle is {left, top, right, bottom}.
void DrawTheRoom(const int32_t rect[4]);
void Room_DrawLayers(const int32_t rect[4]);
void Room_DrawLegacy(const int32_t rect[4]);

// Runs a draw-type event on the current room's instances with `rect` as the
// visible rectangle.
void Room_PerformDrawEvent(const int32_t rect[4], int32_t type, int32_t number);
// As Room_PerformDrawEvent; with clear, the target is cleared with the
// window colour once just before the first event. Answers whether it cleared.
bool Room_PerformPreDraw(const int32_t rect[4], int32_t type, int32_t number, bool clear);
// Follows, updates the view cameras and fills the view-port slots and the
// port scales.
void Room_UpdateViews();
// Sizes the window to the views (or the room) at room start, when they want
// another size than the views of the room fitted before (the first room:
// than the size the runner gave the window). A room whose views want the
// size the last room's wanted keeps the window as it is, so a size the game
// or the player chose since survives the room change.
void Room_FitWindowToViews();
// Forgets the size the last room's views wanted (the end of a pass).
void Room_ForgetFittedViews();

// Runs a layer's begin or end script (-1: none).
void Layer_RunScript(int32_t layerId, int32_t script, int32_t eventType, int32_t eventNumber);

// The element drawers.
void Room_DrawBackgroundElement(CLayer* layer, CLayerElement* element, const int32_t rect[4]);
// False when the bound instance is deactivated (the rest of its layer is
// not drawn).
bool Room_DrawInstanceElement(CLayerElement* element);
void Room_DrawTileListElement(CLayer* layer, CLayerElement* element, const int32_t rect[4]);
void Room_DrawTileElement(CLayer* layer, CLayerElement* element, const int32_t rect[4]);
// With a layer, the map's corner is the layer's offset plus the element's
// and the depth the current drawing depth; without, (x, y) and `depth`.
void Room_DrawTilemap(CLayer* layer, CLayerTilemapElement* element, float x, float y, float depth,
                      const int32_t rect[4]);
// Draws an instance: its Draw event, else its sprite.
void Room_DrawInstance(CInstance* instance);

// The texture set-up of a tileset for the tilemap draw.
struct TilemapTexture {
    int32_t texturePage = -1;  // -1: nothing is drawn
    bool direct = false;
    float uOrigin = 0.0f, vOrigin = 0.0f;
    float tileU = 0.0f, tileV = 0.0f;
    float uStep = 0.0f, vStep = 0.0f;
    float r = 1.0f, s = 1.0f;
};
bool Tilemap_SetUpTexture(const CBackground* tileset, TilemapTexture* out);

// The window's size as the frame draws it: the graphics device's size once
// it runs, else the window metrics.
int32_t Frame_WindowWidth();
int32_t Frame_WindowHeight();

// ---- The application surface ----

// Wanted, in use and drawn to the window, with its size and the size it
// had when it was last turned off; all back to the start state here.
void AppSurface_ResetState();
// The size the surface has or will get; the window's when it is not wanted.
int32_t AppSurface_Width();
int32_t AppSurface_Height();
bool AppSurface_InUse();
// Whether the game wants the surface (application_surface_is_enabled).
bool AppSurface_Wanted();
// The frame decides whether the surface is in use; tests set it directly.
void AppSurface_SetInUse(bool inUse);
// Bit 4 of the header's info flags.
bool AppSurface_KeepAspect();
// The header's window size becomes the surface size.
void AppSurface_SetInitialSize(int32_t width, int32_t height);
// Draws a surface into a window rectangle, letterboxed when asked.
void AppSurface_DrawToWindow(int32_t surface, float x, float y, float width, float height, bool keepAspect,
                             bool resetStates);
// The builtins application_surface_enable, application_surface_draw_enable
// and application_surface_is_enabled.
void AppSurface_Enable(bool on);
void AppSurface_EnableDrawToWindow(bool on);
// Registers those three and application_get_position (a stretch of the
// platform-service family, registered beside it at start-up).
void AppSurface_RegisterBuiltins();

// Camera hooks the graphics device calls (installed by the runner).
void Room_InstallCameraHooks();
void Room_SetCursorDraw(void (*draw)());

// What the particle systems do for the room drawer (installed by the
// simulation; without them no particle system is drawn).
struct RoomParticleHooks {
    void (*draw)(int32_t systemId) = nullptr;
    // The greatest depth of a system that draws itself; below -1e8 none.
    float (*maxDepth)() = nullptr;
    float (*nextDepthBelow)(float depth) = nullptr;
    void (*drawAtDepth)(float depth) = nullptr;
};
void Room_SetParticleHooks(const RoomParticleHooks& hooks);
const RoomParticleHooks& Room_ParticleHooks();
