#include <gtest/gtest.h>

#include "engine/draw/draw_builtins.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/graphics_core.h"
#include "engine/script/builtin_registry.h"

namespace {

bool Registered(const char* name) {
    int32_t id = -1;
    return Function_Find(name, &id);
}

class RegistrarTest : public ::testing::Test {
protected:
    void SetUp() override { Function_FreeAll(); }
    void TearDown() override {
        Function_FreeAll();
        g_HeaderState.format2 = false;
        Draw_SetAlpha(1.0f);
        Draw_SetColour(0);
    }
};

TEST_F(RegistrarTest, TheGpuFamilyIsThereOnlyForGamesOfTheSecondFormat) {
    g_HeaderState.format2 = false;
    Draw_SetAlpha(1.0f);
    Draw_SetColour(0x123456);
    Init3DFunctions();
    EXPECT_FALSE(Registered("gpu_set_blendmode"));
    EXPECT_EQ(Draw_GetColour(), 0xFF123456u);

    Function_FreeAll();
    g_HeaderState.format2 = true;
    Init3DFunctions();
    for (const char* name : {"gpu_set_blendenable", "gpu_set_alphatestenable", "gpu_set_blendmode", "gpu_get_state",
                             "gpu_set_tex_filter_ext", "gpu_get_texrepeat"})
        EXPECT_TRUE(Registered(name)) << name;
    EXPECT_EQ(Draw_GetColour(), 0xFFFFFFFFu) << "second-format games start drawing in opaque white";
}

TEST_F(RegistrarTest, TheGraphicsFamiliesAreRegisteredWithTheirColorSpellings) {
    InitGraphicsFunctions();
    for (const char* name : {"draw_primitive_begin_texture", "draw_vertex_texture_colour", "draw_vertex_texture_color",
                             "draw_vertex_colour", "draw_vertex_color", "texture_exists", "surface_create",
                             "surface_copy_part", "texture_global_scale", "texture_get_uvs"})
        EXPECT_TRUE(Registered(name)) << name;
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("draw_surface_general", &id));
    EXPECT_EQ(Function_GetArgCount(id), 15);
}

}  // namespace
