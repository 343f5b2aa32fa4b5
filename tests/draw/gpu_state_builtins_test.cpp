/*
 * Tests the gpu_* script builtins that read and write the render-state cache: blend modes and
 * factor pairs, fog, colour write masks, per-stage sampler settings, refused arguments, the
 * push/pop stack and the ds_map form of the whole state. Each test calls builtins through the
 * drawtest helpers and checks either RenderStateCache directly or what the matching getter
 * returns. Snapshot flattens every render and sampler value, so a refused or out-of-range call can
 * be shown to request nothing. TearDown frees every ds_map a test made and empties the state stack
 * before the base teardown, so neither carries over to the next test.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/gfx/render_state.h"
#include "tests/draw/recording_builtin_fixture.h"

namespace draw_gpu_state_builtins_test {

namespace {

using namespace drawtest;

class GpuStateTest : public DrawBuiltinTest {
protected:
    // Walks the map table up to its used count, skipping empty slots; Take removes each map from
    // the table before it is destroyed and deleted. The state stack is then popped back to depth
    // 0, so a test that stops between a push and its pop cannot leave a pushed state for the next
    // test.
    void TearDown() override {
        int32_t used = 0;
        CDS_Map** maps = DsMap_GetTable(&used);
        for (int32_t i = 0; i < used; ++i) {
            if (maps[i] == nullptr) continue;
            CDS_Map* m = DsMap_Table().Take(i);
            m->Destroy();
            delete m;
        }
        while (RenderStateCache::Depth() > 0) RenderStateCache::Pop();
        DrawBuiltinTest::TearDown();
    }
    // Always five values in the same order: colour source, colour destination, alpha source, alpha
    // destination, then the separate-alpha switch.
    static std::vector<int32_t> Blend() {
        return {RenderStateCache::GetState(RS_SRCBLEND), RenderStateCache::GetState(RS_DESTBLEND),
                RenderStateCache::GetState(RS_SRCBLENDALPHA), RenderStateCache::GetState(RS_DESTBLENDALPHA),
                RenderStateCache::GetState(RS_SEPARATEALPHABLEND)};
    }
    // Copies the returned array into doubles and clears the script value, so array getters compare
    // as plain vectors.
    static std::vector<double> ArrayCall(const char* name) {
        ScriptValue r = Call(name);
        std::vector<double> out = Reals(r);
        ScriptValue_Clear(&r);
        return out;
    }
    // Every requested render and sampler value.
    static std::vector<int32_t> Snapshot() {
        // All render states first, then every setting of stage 0, stage 1 and so on; the fixed
        // order lets two snapshots be compared element by element.
        std::vector<int32_t> out;
        for (int i = 0; i < kRenderStateCount; ++i) out.push_back(RenderStateCache::GetState(i));
        for (int stage = 0; stage < kSamplerStageCount; ++stage)
            for (int k = 0; k < kSamplerSettingCount; ++k) out.push_back(RenderStateCache::GetSamplerState(stage, k));
        return out;
    }
    static CDS_Map* Map(double handle) { return DsMap_Table().Get(static_cast<int32_t>(handle)); }
    // Answers NaN when the key is missing or holds no real, so a test can tell an absent key from
    // a stored 0 with isnan.
    static double MapReal(CDS_Map* m, const char* key) {
        ScriptValue k = test_support::Str(key);
        MapEntry* e = m->Find(&k);
        ScriptValue_Clear(&k);
        return e != nullptr && e->value.is(ValueKind::Real) ? e->value.real : std::nan("");
    }
};

// The separate-alpha switch is set to 1 before each mode, and every mode leaves it at 0:
// gpu_set_blendmode writes the same pair to colour and alpha.
TEST_F(GpuStateTest, BlendModesMapToFactorPairsAndBack) {
    struct Case {
        int mode;
        std::vector<int32_t> states;  // 6, 7, 34, 35, 33
        double readBack;
    };
    // For example, mode 1 stores (5, 2) for colour and alpha and reads back 1; the unknown modes 7
    // and -1 store mode 0's (5, 6) and read back 0.
    const Case cases[] = {
        {0, {5, 6, 5, 6, 0}, 0}, {1, {5, 2, 5, 2, 0}, 1}, {2, {5, 4, 5, 4, 0}, 2},
        {3, {1, 4, 1, 4, 0}, 3}, {7, {5, 6, 5, 6, 0}, 0}, {-1, {5, 6, 5, 6, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RenderStateCache::SetState(RS_SEPARATEALPHABLEND, 1);
        EXPECT_EQ(CallReal("gpu_set_blendmode", {R(c.mode)}), -1.0);
        EXPECT_EQ(Blend(), c.states);
        EXPECT_EQ(CallReal("gpu_get_blendmode"), c.readBack);
    }
    // Pairs that are no mode, and colour and alpha factors that differ.
    Call("gpu_set_blendmode_ext", {R(2), R(2)});
    // The pair (2, 2) matches no mode, so the getter answers -1.
    EXPECT_EQ(CallReal("gpu_get_blendmode"), -1.0);
    // Alpha factors that differ from the colour ones turn the separate switch on, and the mode
    // reads back -1 even though the colour pair (5, 2) is mode 1's.
    Call("gpu_set_blendmode_ext_sepalpha", {R(5), R(2), R(5), R(6)});
    EXPECT_EQ(Blend(), (std::vector<int32_t>{5, 2, 5, 6, 1}));
    EXPECT_EQ(CallReal("gpu_get_blendmode"), -1.0);
    EXPECT_EQ(ArrayCall("gpu_get_blendmode_ext_sepalpha"), (std::vector<double>{5, 2, 5, 6}));
    // The two-value getter gives only the colour pair.
    EXPECT_EQ(ArrayCall("gpu_get_blendmode_ext"), (std::vector<double>{5, 2}));
    const char* single[] = {"gpu_get_blendmode_src", "gpu_get_blendmode_dest", "gpu_get_blendmode_srcalpha",
                            "gpu_get_blendmode_destalpha"};
    const double expected[] = {5, 2, 5, 6};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(CallReal(single[i]), expected[i]) << single[i];
}

TEST_F(GpuStateTest, SettersTakeOneArrayInPlaceOfTheirArguments) {
    // Only the first two array values are used; the 99 is ignored and the alpha pair copies the
    // colour pair.
    Call("gpu_set_blendmode_ext", {Array({2, 1, 99})});
    EXPECT_EQ(Blend(), (std::vector<int32_t>{2, 1, 2, 1, 0}));
    Call("gpu_set_blendmode_ext_sepalpha", {Array({3, 4, 7, 8})});
    EXPECT_EQ(Blend(), (std::vector<int32_t>{3, 4, 7, 8, 1}));
    // One bit per channel, red in bit 0 up to alpha in bit 3: {1, 0, 1, 0} gives 1 + 4 = 5, and
    // {0, 1, 0, 1} gives 2 + 8 = 10.
    Call("gpu_set_colourwriteenable", {Array({1, 0, 1, 0})});
    EXPECT_EQ(RenderStateCache::GetState(RS_COLORWRITEENABLE), 5);
    Call("gpu_set_colorwriteenable", {R(0), R(1), R(0), R(1)});
    EXPECT_EQ(RenderStateCache::GetState(RS_COLORWRITEENABLE), 10);
    EXPECT_EQ(ArrayCall("gpu_get_colourwriteenable"), (std::vector<double>{0, 1, 0, 1}));

    Call("gpu_set_fog", {Array({1, 0xFF0000, 10, 100})});
    // The colour is read back with FF in the top byte: 0xFF0000 comes back as 0xFFFF0000,
    // 4294901760.
    EXPECT_EQ(ArrayCall("gpu_get_fog"), (std::vector<double>{1, 4294901760.0, 10, 100}));
    // Fog off changes only the switch.
    Call("gpu_set_fog", {R(0), R(0x0000FF), R(1), R(2)});
    EXPECT_EQ(ArrayCall("gpu_get_fog"), (std::vector<double>{0, 4294901760.0, 10, 100}));
    Call("gpu_set_fog", {R(1), R(0x00FF00), R(0.5), R(2.25)});
    // Likewise 0x00FF00 comes back as 0xFF00FF00, 4278255360; start and end keep their fractions.
    EXPECT_EQ(ArrayCall("gpu_get_fog"), (std::vector<double>{1, 4278255360.0, 0.5, 2.25}));
    // Fog start is kept in the integer cache as the bits of a float.
    EXPECT_EQ(RenderStateCache::GetState(RS_FOGSTART), std::bit_cast<int32_t>(0.5f));
}

TEST_F(GpuStateTest, RefusedArgumentsChangeNothingAndSayWhy) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> args;  // one inner vector becomes an array argument when marked
        bool asArray;
        const char* message;
    };
    // A message may spell the builtin differently from the name called, as gpu_set_tex_filter_ext
    // reporting as gpu_set_texfilter_ext.
    const Case cases[] = {
        {"gpu_set_blendenable", {}, false,
         "gpu_set_blendenable() - wrong number of parameters (takes a single true\\false parameter)"},
        {"gpu_set_zwriteenable", {{1}, {1}}, false,
         "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\\false parameter)"},
        {"gpu_set_zfunc", {}, false, "gpu_set_zfunc() - should be passed a single parameter"},
        {"gpu_set_alphatestref", {}, false,
         "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)"},
        {"gpu_set_fog", {{1}, {2}}, false,
         "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))"},
        {"gpu_set_fog", {{1, 0xFF, 10, 100, 5}}, true, "gpu_set_fog() - invalid array (must be 4 values)"},
        {"gpu_set_blendmode_ext", {{2}}, true, "gpu_set_blendmode_ext() - invalid array (must be 2 values)"},
        {"gpu_set_blendmode_ext", {{2}, {2}, {2}}, false, "gpu_set_blendmode_ext() - should be passed two parameters"},
        {"gpu_set_blendmode_ext_sepalpha", {{1, 2, 3}}, true,
         "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)"},
        {"gpu_set_colourwriteenable", {{1}}, false, "gpu_set_colourwriteenable() - should be passed four parameters"},
        {"gpu_set_colorwriteenable", {{1}}, false, "gpu_set_colorwriteenable() - should be passed four parameters"},
        {"gpu_set_tex_mip_bias_ext", {{1}}, false,
         "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)"},
        {"gpu_set_tex_filter_ext", {{1}}, false,
         "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
        {"gpu_set_tex_max_aniso", {}, false, "gpu_set_texmaxaniso() - should be passed a single parameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Error_ResetState();
        const std::vector<int32_t> before = Snapshot();
        std::vector<ScriptValue> args;
        // An array case passes only its first inner vector, whole, as one argument.
        if (c.asArray) {
            args.push_back(Array(c.args[0]));
        } else {
            // Otherwise each inner vector gives one real, its first element.
            for (const auto& a : c.args) args.push_back(R(a[0]));
        }
        // A refused setter still returns -1, as an accepted one does.
        EXPECT_EQ(CallReal(c.name, std::move(args)), -1.0);
        EXPECT_TRUE(Reported(c.message)) << calltest::LastReport();
        EXPECT_EQ(Snapshot(), before) << "a refused setter requests nothing";
        // The refusal is reported but neither fatal nor aborting.
        EXPECT_TRUE(g_Fatal.empty());
        EXPECT_FALSE(Error_State().aborting);
    }
}

TEST_F(GpuStateTest, GettersRefuseArgumentsWithTheirDefault) {
    struct Case {
        const char* name;
        int argc;
        double result;
        const char* message;
    };
    // Each getter answers its own default, 0 or -1, when given the wrong argument count.
    const Case cases[] = {
        {"gpu_get_blendenable", 1, 0, "gpu_get_blendenable() - shouldn't take any arguments"},
        {"gpu_get_blendmode", 1, -1, "gpu_get_blendmode() - shouldn't take any arguments"},
        {"gpu_get_colourwriteenable", 1, 0, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
        {"gpu_get_tex_filter", 1, 0, "gpu_get_texfilter() - shouldn't take any arguments"},
        {"gpu_get_tex_mip_filter", 1, -1, "gpu_get_texmipfilter() - shouldn't take any arguments"},
        {"gpu_get_tex_mip_bias", 1, -1, "gpu_get_texmipbias() - shouldn't take any parameters"},
        {"gpu_get_tex_max_aniso", 1, -1, "gpu_get_texmaxaniso() - shouldn't take any parameters"},
        {"gpu_get_texrepeat_ext", 0, 0, "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
        {"gpu_get_tex_min_mip_ext", 2, -1,
         "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"},
        {"gpu_get_tex_max_mip_ext", 0, -1, "gpu_get_texmaxmip_ext() - should take stage index"},
        {"gpu_get_tex_mip_enable_ext", 0, -1, "gpu_get_texmipenable_ext() - should take stage index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Error_ResetState();
        // argc copies of the real 0 stand as the surplus or short argument list.
        std::vector<ScriptValue> args(static_cast<size_t>(c.argc), R(0));
        EXPECT_EQ(CallReal(c.name, std::move(args)), c.result);
        EXPECT_TRUE(Reported(c.message)) << calltest::LastReport();
    }
    // A stage outside 0..7 keeps the default without a report.
    Error_ResetState();
    // Stage 8 gives the mip bias default -1 and stage -1 the filter default 0, with nothing
    // reported.
    EXPECT_EQ(CallReal("gpu_get_tex_mip_bias_ext", {R(8)}), -1.0);
    EXPECT_EQ(CallReal("gpu_get_texfilter_ext", {R(-1)}), 0.0);
    EXPECT_FALSE(AnyReport());
}

TEST_F(GpuStateTest, SamplerSettersReachEveryStageOrOne) {
    // The stageless setter reaches all eight stages.
    Call("gpu_set_texrepeat", {R(1)});
    for (int stage = 0; stage < 8; ++stage) EXPECT_EQ(CallReal("gpu_get_texrepeat_ext", {R(stage)}), 1.0) << stage;
    Call("gpu_set_tex_repeat_ext", {R(3), R(0)});
    // Passing 0 to the per-stage repeat stores 1 in both U and V, yet the getter reads back 0: the
    // stored value is not the argument itself.
    EXPECT_EQ(RenderStateCache::GetSamplerState(3, SS_ADDRESSU), 1);
    EXPECT_EQ(RenderStateCache::GetSamplerState(3, SS_ADDRESSV), 1);
    EXPECT_EQ(CallReal("gpu_get_tex_repeat_ext", {R(3)}), 0.0);
    // Stage 2 keeps the 1 the stageless call gave it.
    EXPECT_EQ(CallReal("gpu_get_texrepeat_ext", {R(2)}), 1.0);

    Call("gpu_set_texfilter", {R(1)});
    // The stageless filter setter reaches stage 7 as well.
    EXPECT_EQ(RenderStateCache::GetSamplerState(7, SS_MINFILTER), 1);
    EXPECT_EQ(CallReal("gpu_get_texfilter"), 1.0);
    Call("gpu_set_tex_filter_ext", {R(0), R(0)});
    // The stageless getter reads stage 0, which the ext call just changed; stage 1 stays 1.
    EXPECT_EQ(CallReal("gpu_get_tex_filter"), 0.0);
    EXPECT_EQ(CallReal("gpu_get_texfilter_ext", {R(1)}), 1.0);

    Call("gpu_set_tex_mip_bias_ext", {R(2), R(-1.5)});
    EXPECT_EQ(CallReal("gpu_get_tex_mip_bias_ext", {R(2)}), -1.5);
    Call("gpu_set_tex_min_mip", {R(0.25)});
    Call("gpu_set_tex_max_mip", {R(6)});
    Call("gpu_set_tex_mip_filter", {R(2)});
    Call("gpu_set_tex_mip_enable", {R(1)});
    // Stageless mip setters reach every stage, here checked on stage 5 and stage 7.
    EXPECT_EQ(CallReal("gpu_get_tex_min_mip_ext", {R(5)}), 0.25);
    EXPECT_EQ(CallReal("gpu_get_tex_max_mip"), 6.0);
    EXPECT_EQ(CallReal("gpu_get_tex_mip_filter_ext", {R(7)}), 2.0);
    EXPECT_EQ(CallReal("gpu_get_tex_mip_enable"), 1.0);

    // Stages outside 0..7 are ignored without a word.
    Error_ResetState();
    const std::vector<int32_t> before = Snapshot();
    // Above, below and far above the eight stages, each with a value that would otherwise change
    // the state.
    for (double stage : {8.0, -1.0, 100.0}) {
        Call("gpu_set_texfilter_ext", {R(stage), R(0)});
        Call("gpu_set_tex_mip_bias_ext", {R(stage), R(3)});
    }
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(AnyReport());
}

// Starts every stage at 8 so any change to the anisotropy would show in the snapshot.
TEST_F(GpuStateTest, AnisotropyOutsideOneToSixteenIsLoggedBeforeTheStageIsChecked) {
    Call("gpu_set_tex_max_aniso", {R(8)});
    const std::vector<int32_t> before = Snapshot();
    for (const std::vector<double>& args : std::vector<std::vector<double>>{{0}, {17}}) {
        console_.text.clear();
        std::vector<ScriptValue> values;
        for (double d : args) values.push_back(R(d));
        Call("gpu_set_tex_max_aniso", std::move(values));
        EXPECT_EQ(console_.text, "gpu_set_tex_max_aniso() - value must be between 1 and 16");
    }
    console_.text.clear();
    // The range message appears even with stage 9, so the value is checked before the stage, and
    // the out-of-range stage then changes nothing.
    Call("gpu_set_tex_max_aniso_ext", {R(9), R(0)});
    EXPECT_EQ(console_.text, "gpu_set_tex_max_aniso() - value must be between 1 and 16");
    EXPECT_EQ(Snapshot(), before);
    Call("gpu_set_tex_max_aniso", {R(16)});
    Call("gpu_set_tex_max_aniso_ext", {R(4), R(1)});
    // After all stages are set to 16, only stage 4 takes the 1.
    EXPECT_EQ(CallReal("gpu_get_tex_max_aniso_ext", {R(3)}), 16.0);
    EXPECT_EQ(CallReal("gpu_get_tex_max_aniso_ext", {R(4)}), 1.0);
    EXPECT_FALSE(AnyReport());
}

TEST_F(GpuStateTest, RenderStateSettersAndGetters) {
    struct Case {
        const char* set;
        const char* get;
        int state;
        double value;
        int32_t stored;
        double readBack;
    };
    // blendenable stores 3 as given but reads back 1; zwriteenable stores 0.75 as 1 and 0.25 as 0;
    // cullmode stores -1 and reads it back as 4294967295, its unsigned 32-bit value.
    const Case cases[] = {
        {"gpu_set_blendenable", "gpu_get_blendenable", RS_ALPHABLEND, 3, 3, 1},
        {"gpu_set_ztestenable", "gpu_get_ztestenable", RS_ZTESTENABLE, 1, 1, 1},
        {"gpu_set_zfunc", "gpu_get_zfunc", RS_ZFUNC, 4, 4, 4},
        {"gpu_set_zwriteenable", "gpu_get_zwriteenable", RS_ZWRITEENABLE, 0.75, 1, 1},
        {"gpu_set_zwriteenable", "gpu_get_zwriteenable", RS_ZWRITEENABLE, 0.25, 0, 0},
        {"gpu_set_cullmode", "gpu_get_cullmode", RS_CULLMODE, 2, 2, 2},
        {"gpu_set_alphatestenable", "gpu_get_alphatestenable", RS_ALPHATESTENABLE, 1, 1, 1},
        {"gpu_set_alphatestref", "gpu_get_alphatestref", RS_ALPHAREF, 200, 200, 200},
        {"gpu_set_alphatestfunc", "gpu_get_alphatestfunc", RS_ALPHAFUNC, 7, 7, 7},
        {"gpu_set_cullmode", "gpu_get_cullmode", RS_CULLMODE, -1, -1, 4294967295.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set << " " << c.value);
        EXPECT_EQ(CallReal(c.set, {R(c.value)}), -1.0);
        EXPECT_EQ(RenderStateCache::GetState(c.state), c.stored);
        EXPECT_EQ(CallReal(c.get), c.readBack);
    }
    EXPECT_FALSE(AnyReport());
}

TEST_F(GpuStateTest, PushAndPopKeepTheWholeCache) {
    Call("gpu_set_blendmode", {R(1)});
    Call("gpu_set_texrepeat", {R(0)});
    Call("gpu_push_state");
    Call("gpu_set_blendmode", {R(3)});
    Call("gpu_set_texrepeat", {R(1)});
    // The pop restores both the blend mode and the sampler stages pushed.
    Call("gpu_pop_state");
    EXPECT_EQ(CallReal("gpu_get_blendmode"), 1.0);
    EXPECT_EQ(CallReal("gpu_get_texrepeat_ext", {R(5)}), 0.0);
    console_.text.clear();
    // This pop has no matching push, so it goes below the bottom and is logged.
    Call("gpu_pop_state");
    EXPECT_TRUE(console_.Has("Attempting to drop below bottom of GPU state stack"));
}

TEST_F(GpuStateTest, TheStateMapHoldsEveryKeyAndRoundTripsThroughTheCache) {
    const double handle = CallReal("gpu_get_state");
    CDS_Map* map = Map(handle);
    ASSERT_NE(map, nullptr);
    // The map holds 18 + 80 entries whatever the state.
    EXPECT_EQ(map->Size(), 18 + 80);
    EXPECT_EQ(MapReal(map, "mipmip3"), 0.0);
    for (int stage = 0; stage < 8; ++stage) {
        char key[32];
        std::snprintf(key, sizeof key, "magfilter%d", stage);
        EXPECT_FALSE(std::isnan(MapReal(map, key))) << key;
    }

    // Give every key a value of its own, apply the map, and read it back.
    int n = 0;
    std::vector<std::pair<std::string, double>> written;
    map->ForEach([&](MapEntry* e) {
        const std::string key = e->key.str->text;
        // Keys whose values the cache holds as float bits get a half (0.5 + n) so the float round
        // trip shows; the rest get whole numbers from 100 up.
        const bool real = key.rfind("fogstart", 0) == 0 || key.rfind("fogend", 0) == 0 || key.rfind("mipmip", 0) == 0 ||
                          key.rfind("maxmip", 0) == 0 || key.rfind("mipbias", 0) == 0;
        const double value = real ? 0.5 + n : 100 + n;
        ++n;
        e->value.setReal(value);
        written.emplace_back(key, value);
    });
    // Applying a map returns -1, as the other setters do.
    EXPECT_EQ(CallReal("gpu_set_state", {R(handle)}), -1.0);
    const double again = CallReal("gpu_get_state");
    CDS_Map* copy = Map(again);
    ASSERT_NE(copy, nullptr);
    for (const auto& [key, value] : written) EXPECT_EQ(MapReal(copy, key.c_str()), value) << key;
    EXPECT_EQ(RenderStateCache::GetState(RS_FOGSTART), std::bit_cast<int32_t>(static_cast<float>(
                                                            MapReal(copy, "fogstart"))));

    // Applying the map of the state as it is changes nothing.
    RenderStateCache::ApplyDirty();
    Call("gpu_set_state", {R(again)});
    EXPECT_EQ(RenderStateCache::AnyDirty(), 0u);
    EXPECT_FALSE(AnyReport());
}

TEST_F(GpuStateTest, MapKeysChooseStatesByNameAndStageSuffix) {
    const double handle = DsMap_AllocIndex(new CDS_Map());
    CDS_Map* map = Map(handle);
    ASSERT_NE(map, nullptr);
    auto add = [&](ScriptValue key, double value) {
        ScriptValue v = R(value);
        map->Add(&key, &v);
        ScriptValue_Clear(&key);
    };
    // Stage 12 lies outside 0..7, so this key is skipped on every stage.
    add(test_support::Str("magfilter12"), 7);   // stage 12: skipped
    add(R(5), 7);                                // not a string
    add(test_support::Str("minfilter2x"), 7);   // stage 2
    add(test_support::Str("addressu"), 1);      // no digits: stage 0
    add(test_support::Str("zfunc"), 6);
    // Neither a render key nor a known prefix with a stage, so it sets nothing.
    add(test_support::Str("zfuncs"), 9);        // no render key, no prefix
    add(test_support::Str("fogend"), 2.5);
    // No digits follow the prefix, so the value goes to stage 0, stored as float bits.
    add(test_support::Str("maxmip-1"), 4);      // no digits after the prefix: stage 0
    Call("gpu_set_state", {R(handle)});
    EXPECT_EQ(RenderStateCache::GetSamplerState(2, SS_MINFILTER), 7);
    EXPECT_EQ(RenderStateCache::GetSamplerState(0, SS_ADDRESSU), 1);
    EXPECT_EQ(RenderStateCache::GetState(RS_ZFUNC), 6);
    EXPECT_EQ(RenderStateCache::GetState(RS_FOGEND), std::bit_cast<int32_t>(2.5f));
    EXPECT_EQ(RenderStateCache::GetSamplerState(0, SS_MAXMIP), std::bit_cast<int32_t>(4.0f));
    for (int stage = 0; stage < 8; ++stage) EXPECT_NE(RenderStateCache::GetSamplerState(stage, SS_MAGFILTER), 7);
    // minfilter2x landed on stage 2, not stage 0.
    EXPECT_NE(RenderStateCache::GetSamplerState(0, SS_MINFILTER), 7);

    Error_ResetState();
    // An index that holds no map is reported.
    Call("gpu_set_state", {R(handle + 7)});
    EXPECT_TRUE(Reported("gpu_set_state() - ds_map index is invalid"));
    Error_ResetState();
    Call("gpu_set_state", {});
    EXPECT_TRUE(Reported("gpu_set_state() - wrong number of arguments - should take ds_map"));
}

}  // namespace

}  // namespace draw_gpu_state_builtins_test
