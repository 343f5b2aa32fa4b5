// Skeleton drawing through the recording GL: the triangles and vertex
// colours each attachment gives, per-slot blend modes only when switched on,
// the tint-black uniform only for a shader that declares it, bounding boxes
// as lines; and user animation events delivered to the drawing instance.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/gfx/device.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/shader_resource.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/spine/runtime/animation_state.h"
#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/event.h"
#include "engine/spine/runtime/event_data.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/skeleton_bounds.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/runtime/slot.h"
#include "engine/spine/runtime/triangulator.h"
#include "engine/spine/skeleton_sprite.h"
#include "tests/gfx_support/device_programs.h"
#include "tests/spine/skeleton_sprite_fixture.h"

namespace spine_skeleton_draw_test {

namespace {

// The fixture skeleton posed at (32, 32), y down, in its setup pose.
class SkeletonDraw : public spine_test_support::SkeletonSpriteTest {
protected:
    void SetUp() override {
        SkeletonSpriteTest::SetUp();
        hero_ = LoadHero();
        ASSERT_TRUE(SkeletonSprite_IsLoaded(hero_));
        skeleton_ = Skeleton_Create(hero_->skeletonData);
        Skeleton_SetSkinByName(skeleton_, "default");
        Skeleton_SetSlotsToSetupPose(skeleton_);
        skeleton_->x = 32.0f;
        skeleton_->y = 32.0f;
        Bone_SetYDown(1);
        Skeleton_UpdateWorldTransform(skeleton_);
        // The batch grows to what a frame drew: one warm-up draw, so the
        // draws below fit in it.
        hero_->DrawSkeleton(skeleton_, 0xFFFFFF, 1.0f);
        Batch_Flush();
        Recorder().ClearCalls();
    }
    void TearDown() override {
        Shader_Reset();
        Batch_Reset();
        if (skeleton_) Skeleton_Dispose(skeleton_);
        SkeletonSprite_Free(hero_);
        SkeletonSpriteTest::TearDown();
    }

    // The batch's pending vertices.
    static std::vector<BatchVertex> Pending() {
        const auto* v = reinterpret_cast<const BatchVertex*>(Batch_Memory());
        return std::vector<BatchVertex>(v, v + Batch_VertexCount());
    }

    CSkeletonSprite* hero_ = nullptr;
    Skeleton* skeleton_ = nullptr;
};

TEST_F(SkeletonDraw, RegionAndMeshBecomeTrianglesWithTheirColours) {
    // Red, half alpha: the back slot's colour alpha 0.5 gives trunc(0.25 x 255).
    skeleton_->slots[0]->color.a = 0.5f;
    hero_->DrawSkeleton(skeleton_, 0x0000FF, 0.5f);
    const std::vector<BatchVertex> v = Pending();
    ASSERT_EQ(v.size(), 9u);  // 6 of the quad, 3 of the mesh; the bounding box draws nothing
    EXPECT_EQ(Batch_Kind(), BATCH_TRIANGLE_LIST);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(v[i].colour, 0x3F0000FFu) << i;
    for (size_t i = 6; i < 9; ++i) EXPECT_EQ(v[i].colour, 0x7F0000FFu) << i;
    // The quad spans 22..42 both ways, in the order 0, 1, 2, 2, 3, 0.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(v[i].x == 22.0f || v[i].x == 42.0f) << v[i].x;
        EXPECT_TRUE(v[i].y == 22.0f || v[i].y == 42.0f) << v[i].y;
    }
    EXPECT_EQ(v[2].x, v[3].x);
    EXPECT_EQ(v[0].x, v[5].x);
    EXPECT_EQ(v[0].y, v[5].y);
    // The mesh (0, 0), (10, 0), (0, 10) in the order 0, 2, 1, y pointing down.
    const std::pair<float, float> mesh[3] = {{32.0f, 32.0f}, {32.0f, 22.0f}, {42.0f, 32.0f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(v[6 + i].x, mesh[i].first);
        EXPECT_FLOAT_EQ(v[6 + i].y, mesh[i].second);
    }
    EXPECT_FLOAT_EQ(v[8].u - v[6].u, 0.5f);  // the region is half the page wide
}

TEST_F(SkeletonDraw, SlotBlendModesApplyOnlyWhenSwitchedOnAndAreRestored) {
    const int32_t before[2] = {RenderStateCache::GetState(RS_SRCBLEND), RenderStateCache::GetState(RS_DESTBLEND)};
    hero_->DrawSkeleton(skeleton_, 0xFFFFFF, 1.0f);
    Batch_Flush();
    // Off: one draw of all nine vertices, no blend change.
    EXPECT_EQ(Recorder().drawCalls, 1u);
    EXPECT_EQ(Recorder().Count("BlendFuncSeparate") + Recorder().Count("BlendFunc"), 0);

    Recorder().ClearCalls();
    SkeletonBlendModesEnabled = true;
    hero_->DrawSkeleton(skeleton_, 0xFFFFFF, 1.0f);
    Batch_Flush();
    // On: the additive back slot and the normal front slot draw apart.
    EXPECT_EQ(Recorder().drawCalls, 2u);
    bool additive = false;
    for (const RecordedCall& c : Recorder().Named("BlendFuncSeparate"))
        additive = additive || (c.args[0] == GL_SRC_ALPHA && c.args[1] == GL_ONE);
    EXPECT_TRUE(additive);
    EXPECT_EQ(RenderStateCache::GetState(RS_SRCBLEND), before[0]);
    EXPECT_EQ(RenderStateCache::GetState(RS_DESTBLEND), before[1]);

    // Premultiplied alpha: normal slots take (one, inverse source alpha).
    Recorder().ClearCalls();
    hero_->SetPremultipliedAlpha(true);
    hero_->DrawSkeleton(skeleton_, 0xFFFFFF, 1.0f);
    Batch_Flush();
    bool premultiplied = false;
    for (const RecordedCall& c : Recorder().Named("BlendFuncSeparate"))
        premultiplied = premultiplied || (c.args[0] == GL_ONE && c.args[1] == GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(premultiplied);
}

const char* const kVertex =
    "attribute vec3 in_Position;\n"
    "attribute vec4 in_Colour;\n"
    "attribute vec2 in_TextureCoord;\n"
    "uniform mat4 kr_Matrices[5];\n"
    "void main() { gl_Position = kr_Matrices[4] * vec4(in_Position, 1.0); }\n";

// The values sent to the tint uniform of a shader program.
std::vector<std::vector<double>> TintCalls(int32_t program) {
    const int location = Recorder().UniformLocation(DeviceProgram_GLName(program), "kr_SpineTintBlackColour");
    std::vector<std::vector<double>> out;
    for (const RecordedCall& c : Recorder().Named("Uniform4fv"))
        if (c.args[0] == location) out.push_back(std::vector<double>(c.args.begin() + 2, c.args.end()));
    return out;
}

TEST_F(SkeletonDraw, ChannelsThatAreNotNumbersOrBeyondTheIntRangePackAsEnds) {
    // The back slot (the quad) in white at full alpha, one channel odd: a
    // channel that is not a number packs as 0; one beyond the int range as
    // the nearer end of it (0xFF for a huge one, 0 for a huge negative one).
    struct Case {
        float slotRed, slotAlpha, alpha;
        uint32_t want;
    } cases[] = {
        {NAN, 1, 1, 0xFFFFFF00u}, {1e30f, 1, 1, 0xFFFFFFFFu}, {-1e30f, 1, 1, 0xFFFFFF00u}, {1, NAN, 1, 0x00FFFFFFu},
        {1, 1, NAN, 0x00FFFFFFu}, {1, 1, 1e30f, 0xFFFFFFFFu}, {1, 1, -1e30f, 0x00FFFFFFu}, {1, 1, 1, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        skeleton_->slots[0]->color = Color{c.slotRed, 1, 1, c.slotAlpha};
        hero_->DrawSkeleton(skeleton_, 0xFFFFFF, c.alpha);
        const std::vector<BatchVertex> v = Pending();
        ASSERT_EQ(v.size(), 9u);
        EXPECT_EQ(v[0].colour, c.want) << std::hex << "red " << c.slotRed << " slot alpha " << c.slotAlpha << " alpha "
                                       << c.alpha << ": " << v[0].colour;
        Batch_Flush();
    }
}

// A skeleton whose first slot clips the square region (20 x 20 about the
// root) to a regular polygon of `corners` corners and radius 5.
std::string ClippedSquareJson(int32_t corners) {
    std::string points;
    for (int32_t i = 0; i < corners; ++i) {
        const double a = 2 * M_PI * i / corners;
        points += (i > 0 ? ", " : "") + std::to_string(5 * std::cos(a)) + ", " + std::to_string(5 * std::sin(a));
    }
    return R"({"skeleton": {"hash": "c", "spine": "3.7"}, "bones": [{"name": "root"}],
  "slots": [{"name": "clip", "bone": "root", "attachment": "cut"},
            {"name": "back", "bone": "root", "attachment": "square"}],
  "skins": {"default": {"clip": {"cut": {"type": "clipping", "vertexCount": )" +
           std::to_string(corners) + R"(, "vertices": [)" + points + R"(]}},
                        "back": {"square": {"width": 20, "height": 20}}}}})";
}

TEST_F(SkeletonDraw, ClippingPolygonsBeyondTheTriangulatorsLimitAreRefusedByTheReader) {
    for (int32_t corners : {kTriangulatorMaxVertices, kTriangulatorMaxVertices + 1}) {
        SCOPED_TRACE(corners);
        const std::string json = ClippedSquareJson(corners);
        const std::vector<uint8_t> block = spine_test_support::Format1Block(json, spine_test_support::HeroAtlas(),
                                                                            spine_test_support::Png(16, 16));
        CSkeletonSprite* sprite = SkeletonSprite_CreateFromData(
            block.data() + 24, static_cast<uint32_t>(json.size()),
            static_cast<uint32_t>(spine_test_support::HeroAtlas().size()),
            static_cast<uint32_t>(block.size() - 24 - json.size() - spine_test_support::HeroAtlas().size()), 16, 16);
        if (corners > kTriangulatorMaxVertices) {
            EXPECT_FALSE(SkeletonSprite_IsLoaded(sprite));
            EXPECT_NE(std::string(SkeletonSprite_LastError()).find("Invalid vertices in attachment: cut"),
                      std::string::npos)
                << SkeletonSprite_LastError();
            SkeletonSprite_Free(sprite);
            continue;
        }
        // At the limit the square is cut to the polygon: every point drawn
        // lies on or inside it, and the triangles cover its area.
        ASSERT_TRUE(SkeletonSprite_IsLoaded(sprite)) << SkeletonSprite_LastError();
        Skeleton* skeleton = Skeleton_Create(sprite->skeletonData);
        Skeleton_SetSkinByName(skeleton, "default");
        Skeleton_SetSlotsToSetupPose(skeleton);
        skeleton->x = 32.0f;
        skeleton->y = 32.0f;
        Skeleton_UpdateWorldTransform(skeleton);
        sprite->DrawSkeleton(skeleton, 0xFFFFFF, 1.0f);  // the batch grows to hold the cut
        Batch_Flush();
        sprite->DrawSkeleton(skeleton, 0xFFFFFF, 1.0f);
        const std::vector<BatchVertex> v = Pending();
        ASSERT_GT(v.size(), 0u);
        ASSERT_EQ(v.size() % 3, 0u);
        double area = 0;
        for (size_t i = 0; i < v.size(); i += 3) {
            area += std::fabs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) -
                              (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) /
                    2;
            for (size_t k = i; k < i + 3; ++k)
                ASSERT_LE(std::hypot(v[k].x - 32.0f, v[k].y - 32.0f), 5.001f) << v[k].x << ", " << v[k].y;
        }
        const double polygon = corners / 2.0 * 25 * std::sin(2 * M_PI / corners);
        EXPECT_NEAR(area, polygon, 0.01);
        Batch_Flush();
        Skeleton_Dispose(skeleton);
        SkeletonSprite_Free(sprite);
    }
}

TEST_F(SkeletonDraw, TheTintUniformIsSentOnlyToAShaderThatDeclaresIt) {
    Shader tinted, plain;
    tinted.program = DeviceProgram_Create(kVertex,
                                          "uniform vec4 kr_SpineTintBlackColour;\n"
                                          "void main() { gl_FragColor = kr_SpineTintBlackColour; }\n");
    plain.program = DeviceProgram_Create(kVertex, "void main() { gl_FragColor = vec4(1.0); }\n");
    ASSERT_GE(tinted.program, 0);
    ASSERT_GE(plain.program, 0);

    // No shader, a shader without the uniform: nothing sent.
    hero_->DrawSkeleton(skeleton_, 0xFFFFFF, 1.0f);
    Shader_Request(&plain);
    hero_->DrawSkeleton(skeleton_, 0xFFFFFF, 1.0f);
    Batch_Flush();
    EXPECT_TRUE(Recorder().Named("Uniform4fv").empty());

    // The declaring shader: (0, 0, 0, 0) for the back slot (no dark colour),
    // then the front slot's dark red times the draw colour's red, with alpha.
    Shader_Request(&tinted);
    hero_->DrawSkeleton(skeleton_, 0x0000FF, 0.5f);
    Batch_Flush();
    const auto calls = TintCalls(tinted.program);
    // The hitbox slot shows an attachment too: it sends (0, 0, 0, 0) again.
    const std::vector<std::vector<double>> expected = {{0, 0, 0, 0}, {1, 0, 0, 0.5}, {0, 0, 0, 0}};
    EXPECT_EQ(calls, expected);
    // Drawn again: the cached value already holds what the back slot needs.
    Recorder().ClearCalls();
    hero_->DrawSkeleton(skeleton_, 0x0000FF, 0.5f);
    Batch_Flush();
    EXPECT_EQ(TintCalls(tinted.program).size(), 2u);
    // After switching shaders away and back the first value is sent anew.
    Recorder().ClearCalls();
    Shader_Request(&plain);
    hero_->DrawSkeleton(skeleton_, 0x0000FF, 0.5f);
    Shader_Request(&tinted);
    hero_->DrawSkeleton(skeleton_, 0x0000FF, 0.5f);
    Batch_Flush();
    EXPECT_EQ(TintCalls(tinted.program), expected);
}

TEST_F(SkeletonDraw, BoundsDrawAsTheBoxThenEachPolygonEdge) {
    SkeletonBounds* bounds = SkeletonBounds_Create();
    SkeletonBounds_Update(bounds, skeleton_, 1);
    ASSERT_EQ(bounds->count, 1);
    static std::vector<std::vector<float>> lines;
    lines.clear();
    SkeletonSpriteHooks hooks;
    hooks.drawLine = [](float x1, float y1, float x2, float y2) { lines.push_back({x1, y1, x2, y2}); };
    SkeletonSprite_SetHooks(hooks);
    hero_->DrawBounds(bounds);
    SkeletonSprite_SetHooks(SkeletonSpriteHooks{});
    ASSERT_EQ(lines.size(), 8u);
    // Left, bottom, right and top edges of the box 22..42.
    EXPECT_EQ(lines[0], (std::vector<float>{22, 22, 22, 42}));
    EXPECT_EQ(lines[1], (std::vector<float>{22, 42, 42, 42}));
    EXPECT_EQ(lines[2], (std::vector<float>{42, 42, 42, 22}));
    EXPECT_EQ(lines[3], (std::vector<float>{42, 22, 22, 22}));
    // The polygon closes back to its first vertex.
    EXPECT_EQ(lines[7][2], lines[4][0]);
    EXPECT_EQ(lines[7][3], lines[4][1]);

    // With a shader selected the lines go into the batch as line lists.
    Shader shader;
    shader.program = DeviceProgram_Create(kVertex, "void main() { gl_FragColor = vec4(1.0); }\n");
    Shader_Request(&shader);
    lines.clear();
    Batch_Flush();
    Recorder().ClearCalls();
    hero_->DrawBounds(bounds);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(Batch_Kind(), BATCH_LINE_LIST);
    Batch_Flush();
    EXPECT_EQ(Recorder().drawnVertices, 16u);
    SkeletonBounds_Dispose(bounds);
}

// What the instance's Animation Event saw.
struct SeenEvent {
    CInstance* instance = nullptr;
    int32_t type = 0, number = 0;
    std::vector<std::pair<std::string, std::string>> entries;  // key, value as text
};
std::vector<SeenEvent> g_Seen;
int32_t g_EventMap = -1;

std::string Text(const ScriptValue& v) {
    if (v.is(ValueKind::String)) return ScriptValue_Text(&v);
    return std::to_string(v.real);
}

TEST_F(SkeletonDraw, UserEventsReachTheDrawingInstanceWithTheirMap) {
    g_Seen.clear();
    g_EventMap = -1;
    SkeletonSpriteHooks hooks;
    hooks.setEventData = [](int32_t map) { g_EventMap = map; };
    hooks.performEvent = [](CInstance* instance, int32_t type, int32_t number) {
        SeenEvent seen{instance, type, number, {}};
        if (CDS_Map* map = DsMap_Table().Get(g_EventMap))
            map->ForEach([&](const MapEntry* e) { seen.entries.emplace_back(Text(e->key), Text(e->value)); });
        g_Seen.push_back(seen);
    };
    SkeletonSprite_SetHooks(hooks);

    EventData* data = SkeletonData_FindEvent(hero_->skeletonData, "ping");
    ASSERT_NE(data, nullptr);
    Event* event = Event_Create(0.1f, data);
    event->intValue = 3;
    event->floatValue = 1.5f;
    const int32_t mapsBefore = DsMap_CountUsed();

    // Nobody drawing, or not a user event: nothing runs.
    SkeletonHook_PerformAnimationEvent(0, static_cast<int32_t>(AnimationEventType::Event), event);
    auto* drawing = reinterpret_cast<CInstance*>(&g_Seen);  // only passed through
    Draw_CurrentInstance = drawing;
    SkeletonHook_PerformAnimationEvent(0, static_cast<int32_t>(AnimationEventType::Complete), event);
    EXPECT_TRUE(g_Seen.empty());

    // The event's own string is absent: the data's is used.
    SkeletonHook_PerformAnimationEvent(2, static_cast<int32_t>(AnimationEventType::Event), event);
    Draw_CurrentInstance = nullptr;
    SkeletonSprite_SetHooks(SkeletonSpriteHooks{});
    Event_Dispose(event);

    ASSERT_EQ(g_Seen.size(), 1u);
    EXPECT_EQ(g_Seen[0].instance, drawing);
    EXPECT_EQ(g_Seen[0].type, 7);
    EXPECT_EQ(g_Seen[0].number, 59);
    std::vector<std::pair<std::string, std::string>> entries = g_Seen[0].entries;
    std::sort(entries.begin(), entries.end());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"float", std::to_string(1.5)}, {"integer", std::to_string(3.0)}, {"name", "ping"},
        {"string", "data text"},        {"track", std::to_string(2.0)},
    };
    EXPECT_EQ(entries, expected);
    // Afterwards the map is gone and event_data is -1 again.
    EXPECT_EQ(g_EventMap, -1);
    EXPECT_EQ(DsMap_CountUsed(), mapsBefore);
}

}  // namespace

}  // namespace spine_skeleton_draw_test
