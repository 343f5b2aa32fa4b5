/*
 * Checks which builtins the 3D and graphics registrars add to the shared registry, and what the 3D
 * registrar does to the draw colour. NamesAddedBy notes the registry count, runs the registrar,
 * and reads back only the entries appended after that point, so names registered by other tests
 * are ignored. The first test runs Init3DFunctions once for each value of g_HeaderState.format2.
 * TearDown puts the format flag, alpha and colour back to their defaults so later tests start from
 * them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw/draw_builtins.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/graphics_core.h"
#include "engine/script/builtin_registry.h"

namespace {

// The names a registrar call added to the registry (the registry keeps what
// other tests registered; lookups find the first of equal names).
template <typename F>
std::vector<std::string> NamesAddedBy(F&& registrar) {
    const int32_t before = Function_Count();
    registrar();
    std::vector<std::string> names;
    for (int32_t i = before; i < Function_Count(); ++i) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(i, &entry, &fn, &argc);
        names.emplace_back(entry->name);
    }
    return names;
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

class RegistrarTest : public ::testing::Test {
protected:
    void TearDown() override {
        g_HeaderState.format2 = false;
        Draw_SetAlpha(1.0f);
        Draw_SetColour(0);
    }
};

TEST_F(RegistrarTest, TheGpuFamilyIsThereOnlyForGamesOfTheSecondFormat) {
    g_HeaderState.format2 = false;
    Draw_SetAlpha(1.0f);
    Draw_SetColour(0x123456);
    // rfind with position 0 matches only a prefix, so a result of 0 means the name starts with
    // "gpu_"; none of the first-format names may.
    for (const std::string& name : NamesAddedBy(Init3DFunctions)) EXPECT_NE(name.rfind("gpu_", 0), 0u) << name;
    // The first-format run leaves the colour set before it; with alpha 1.0 the top byte reads
    // 0xFF, so 0x123456 reads back as 0xFF123456.
    EXPECT_EQ(Draw_GetColour(), 0xFF123456u);

    g_HeaderState.format2 = true;
    const std::vector<std::string> names = NamesAddedBy(Init3DFunctions);
    for (const char* name : {"gpu_set_blendenable", "gpu_set_alphatestenable", "gpu_set_blendmode", "gpu_get_state",
                             "gpu_set_tex_filter_ext", "gpu_get_texrepeat", "gpu_set_colourwriteenable"})
        EXPECT_TRUE(Holds(names, name)) << name;
    // The second-format run overwrites the colour set above.
    EXPECT_EQ(Draw_GetColour(), 0xFFFFFFFFu) << "second-format games start drawing in opaque white";
}

TEST_F(RegistrarTest, TheGraphicsFamiliesAreRegisteredWithTheirColorSpellings) {
    const std::vector<std::string> names = NamesAddedBy(InitGraphicsFunctions);
    for (const char* name : {"draw_primitive_begin_texture", "draw_vertex_texture_colour", "draw_vertex_texture_color",
                             "draw_vertex_colour", "draw_vertex_color", "texture_exists", "surface_create",
                             "surface_copy_part", "texture_global_scale", "texture_get_uvs"})
        EXPECT_TRUE(Holds(names, name)) << name;
    int32_t id = -1;
    // Function_Find returns the first entry with this name, so the argument count checked is that
    // of the earliest registration of draw_surface_general.
    ASSERT_TRUE(Function_Find("draw_surface_general", &id));
    EXPECT_EQ(Function_GetArgCount(id), 15);
}

}  // namespace
