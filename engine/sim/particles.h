// Particle types, particle systems and their emitters: scripts define types
// (how a particle looks, moves, changes and dies), make systems (containers
// of live particles with their emitters) and put particles into them. Types
// and systems live in two global tables and are named by their slot index;
// emitters by their slot in their system. A bad index is ignored silently
// unless a message is named. Every random number comes from the engine's one
// generator (Random_Real, Random_Int) in a fixed order, so particles shift
// the sequence the game's own random functions see. Main thread only.
#pragma once

#include <cstdint>

// What a type's colour values mean.
namespace ParticleColourMode {
constexpr int32_t One = 0;    // value 1
constexpr int32_t Two = 1;    // values 1, 2: start and end
constexpr int32_t Three = 2;  // values 1, 2, 3: start, middle, end
constexpr int32_t RGB = 3;    // values 1-6: red, green, blue minimum and maximum (0-255)
constexpr int32_t HSV = 4;    // values 1-6: hue, saturation, value minimum and maximum (0-255)
constexpr int32_t Mix = 5;    // values 1, 2: a random mix between them
}  // namespace ParticleColourMode

constexpr int32_t kParticleShapeCount = 14;

struct CParticleType {
    int32_t sprite = -1;
    bool animate = true;
    bool stretch = false;
    bool randomFrame = false;
    int32_t shape = 0;
    float sizeMin = 1.0f, sizeMax = 1.0f, sizeIncrement = 0.0f, sizeWiggle = 0.0f;
    float xScale = 1.0f, yScale = 1.0f;
    int32_t lifeMin = 100, lifeMax = 100;
    int32_t deathType = 0;
    int32_t deathNumber = 0;
    int32_t stepType = 0;
    int32_t stepNumber = 0;
    float speedMin = 0.0f, speedMax = 0.0f, speedIncrement = 0.0f, speedWiggle = 0.0f;
    float directionMin = 0.0f, directionMax = 0.0f, directionIncrement = 0.0f, directionWiggle = 0.0f;
    float gravityAmount = 0.0f;
    float gravityDirection = 270.0f;
    float orientationMin = 0.0f, orientationMax = 0.0f, orientationIncrement = 0.0f, orientationWiggle = 0.0f;
    bool orientationRelative = false;
    int32_t colourMode = ParticleColourMode::One;
    uint32_t colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
    float alpha1 = 1.0f, alpha2 = 1.0f, alpha3 = 1.0f;
    bool additive = false;
};

// One live particle (fixed size, held by value in its system's array).
struct CParticle {
    bool alive;
    int32_t type;
    int32_t age;
    int32_t life;
    float x, y;
    float xPrevious, yPrevious;
    float speed;
    float direction;  // degrees, 0 right, counter-clockwise on screen
    float angle;      // orientation in degrees
    uint32_t colour;
    float alpha;
    float size;
    int32_t startFrame;  // 0 .. 9999
    int32_t random;      // 0 .. 99999, the phase of the wiggles
};

// Region shapes and distributions of an emitter.
namespace ParticleRegion {
constexpr int32_t Rectangle = 0;
constexpr int32_t Ellipse = 1;
constexpr int32_t Diamond = 2;
constexpr int32_t Line = 3;
}  // namespace ParticleRegion
namespace ParticleDistribution {
constexpr int32_t Linear = 0;
constexpr int32_t Gaussian = 1;
constexpr int32_t InverseGaussian = 2;
}  // namespace ParticleDistribution

struct CParticleEmitter {
    bool exists;
    int32_t streamNumber;  // per step; 0 none; negative: one with the chance 1 in |n|
    float xMin, xMax, yMin, yMax;
    int32_t distribution;
    int32_t shape;
    int32_t streamType;
};

struct CParticleSystem {
    // particles[0 .. particleCount - 1] are alive after every update; the
    // slots behind, up to the capacity, hold stale records.
    int32_t particleCapacity = 0;
    CParticle* particles = nullptr;
    int32_t particleCount = 0;
    // Destroyed emitters keep their slots (exists cleared).
    int32_t emitterCapacity = 0;
    CParticleEmitter* emitters = nullptr;
    int32_t emitterCount = 0;
    bool drawOldToNew = true;
    float depth = 0.0f;
    float x = 0.0f, y = 0.0f;  // drawing offset
    bool automaticUpdate = true;
    bool automaticDraw = true;
    // Mended: the element id starts at -1 rather than 0, so that making
    // and clearing a system cannot take element 0 of the room away.
    int32_t elementId = -1;  // the layer element, -1 none
    bool destroyedAtRoomEnd = false;
};

// ---- Types ----

int32_t ParticleType_Create();
bool ParticleType_Exists(int32_t index);
// The type, or null for an index that names none.
CParticleType* ParticleType_Get(int32_t index);
// Every field back to its default except colour values 4 to 6 and the
// additive flag.
void ParticleType_Clear(int32_t index);
void ParticleType_Destroy(int32_t index);
void ParticleType_SetShape(int32_t index, int32_t shape);
void ParticleType_SetSprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_SetSize(int32_t index, float minimum, float maximum, float increment, float wiggle);
void ParticleType_SetScale(int32_t index, float xScale, float yScale);
void ParticleType_SetLife(int32_t index, int32_t minimum, int32_t maximum);
void ParticleType_SetStep(int32_t index, int32_t number, int32_t type);
void ParticleType_SetDeath(int32_t index, int32_t number, int32_t type);
void ParticleType_SetSpeed(int32_t index, float minimum, float maximum, float increment, float wiggle);
void ParticleType_SetDirection(int32_t index, float minimum, float maximum, float increment, float wiggle);
void ParticleType_SetOrientation(int32_t index, float minimum, float maximum, float increment, float wiggle,
                                 bool relative);
void ParticleType_SetGravity(int32_t index, float amount, float direction);
void ParticleType_SetColor1(int32_t index, uint32_t colour);
void ParticleType_SetColor2(int32_t index, uint32_t colour1, uint32_t colour2);
void ParticleType_SetColor3(int32_t index, uint32_t colour1, uint32_t colour2, uint32_t colour3);
void ParticleType_SetColorRGB(int32_t index, uint32_t rMin, uint32_t rMax, uint32_t gMin, uint32_t gMax, uint32_t bMin,
                              uint32_t bMax);
void ParticleType_SetColorHSV(int32_t index, uint32_t hMin, uint32_t hMax, uint32_t sMin, uint32_t sMax, uint32_t vMin,
                              uint32_t vMax);
void ParticleType_SetColorMix(int32_t index, uint32_t colour1, uint32_t colour2);
void ParticleType_SetAlpha1(int32_t index, float alpha);
void ParticleType_SetAlpha2(int32_t index, float alpha1, float alpha2);
void ParticleType_SetAlpha3(int32_t index, float alpha1, float alpha2, float alpha3);
void ParticleType_SetBlend(int32_t index, bool additive);
// Frees every type and the table; the effect types count as not made.
void ParticleType_FreeAll();

// ---- Systems ----

// A new system; layer -1 (no layer) or a layer id of the target room. With
// layers the system also gets a layer element; -1 when the given layer cannot
// take it (nothing is made then).
int32_t ParticleSystem_Create(int32_t layer, bool persistent);
bool ParticleSystem_Exists(int32_t index);
CParticleSystem* ParticleSystem_Get(int32_t index);
// Frees the particles and the emitters and gives the defaults back; with
// layers the system leaves its layer until the next room start.
void ParticleSystem_Clear(int32_t index);
void ParticleSystem_Destroy(int32_t index);
void ParticleSystem_SetDrawOrder(int32_t index, bool oldToNew);
void ParticleSystem_SetPosition(int32_t index, float x, float y);
void ParticleSystem_SetAutomaticUpdate(int32_t index, bool on);
void ParticleSystem_SetAutomaticDraw(int32_t index, bool on);
// One step: ageing and spawning, compaction, motion, appearance, streams.
void ParticleSystem_Update(int32_t index);
void ParticleSystem_FreeAll();

// The number of table slots (used or not).
int32_t ParticleSystem_SlotCount();
int32_t ParticleType_SlotCount();

// Adds count particles of the type at (x, y). A missing system or type logs
// its message and adds nothing.
void Particles_Create(int32_t system, int32_t type, int32_t count, float x, float y);
// The same, each particle then taking the given colour.
void Particles_CreateColour(int32_t system, int32_t type, uint32_t colour, int32_t count, float x, float y);
void Particles_Clear(int32_t system);
int32_t Particles_Count(int32_t system);

// Direction (degrees, wrapped to 0..360) and length of a vector, as the
// motion step turns a velocity into them; and back.
void Particle_VectorToDirection(float x, float y, float* direction, float* length);
void Particle_DirectionToVector(float direction, float length, float* x, float* y);

// ---- Emitters ----

int32_t ParticleEmitter_Create(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
void ParticleEmitter_Region(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                            int32_t shape, int32_t distribution);
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number);
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number);
// A random value from a to b with the distribution (the emitter's fractions).
float Particle_RandomDistributed(int32_t distribution, float a, float b);

// ---- Drawing ----

// The layer walk's draw and the automatic draw: only with automatic draw on.
void ParticleSystem_Draw(int32_t index);
// part_system_drawit: whether or not automatic draw is on.
void ParticleSystem_DrawIt(int32_t index);
// Draws particles first, first + step, ... up to (not including) end.
void ParticleSystem_DrawRange(CParticleSystem* system, int32_t first, int32_t end, int32_t step);

// The 14 built-in shape textures, the plain white one and the picture the
// room drawing uses, made from the built-in image table (after graphics
// start; made again when called again).
void ParticleShapes_CreateBuiltin();
void ParticleShapes_FreeBuiltin();
// The game file's own shape images (embedded images whose names contain
// "pt_shape_" and the shape's word), after the embedded images are read.
void ParticleShapes_BindEmbedded();
void ParticleShapes_ForgetEmbedded();
struct GLTexture;
struct TexturePageEntry;
GLTexture* ParticleShapes_Texture(int32_t shape);
const TexturePageEntry* ParticleShapes_GameImage(int32_t shape);
GLTexture* ParticleShapes_RoomPicture();

// ---- Placement ----

// Rooms with layers only. SetLayer moves the system onto a layer of the
// current room; GetLayer answers the layer holding it, -1 none.
void ParticleSystem_SetLayer(int32_t index, int32_t layer);
int32_t ParticleSystem_GetLayer(int32_t index);
// Stores the depth and queues the system for ParticleSystem_ApplyDepth.
void ParticleSystem_SetDepth(int32_t index, float depth);
void ParticleSystem_RoomStart();

// ---- Start-up and shut-down ----

// Frees the particle tables (start-up).
void Particles_Init();
// Frees every system's particles and emitters, the types and systems, then
// the shape textures.
void Particles_Shutdown();
