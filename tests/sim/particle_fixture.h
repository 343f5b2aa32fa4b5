// Shared set-up of the particle tests: empty particle tables, a fixed seed,
// the main console captured and the particle builtins registered.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/random.h"
#include "engine/instance/instance_lists.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/particle_effects.h"
#include "engine/sim/particles.h"
#include "engine/sim/simulation.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"

namespace particle_test {

// Base for the particle tests: a fresh particle state, a fixed seed and a captured main console
// for every test.
class ParticleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        int32_t id = -1;
        // The particle builtins are registered only if part_type_create cannot be found yet, so
        // registration happens once.
        if (!Function_Find("part_type_create", &id)) InitParticleFunctions();
        Particles_Init();
        // Clearing the pending depth list stops an earlier test's depth changes from carrying into
        // this one.
        g_ParticleDepthList.clear();
        Header_StateForLoad().format2 = false;
        // The fixed seed makes every random count and range repeat from run to run.
        Random_Seed(42);
        Error_ResetState();
        saved_ = MainConsole;
        // All console output goes to console_ until TearDown restores the saved console.
        MainConsole = &console_;
    }
    void TearDown() override {
        MainConsole = saved_;
        g_ParticleDepthList.clear();
        Header_StateForLoad().format2 = false;
        EngineTest::TearDown();
    }

    // The real a builtin answers (-999 for anything else).
    static double Call(const char* name, std::vector<double> args = {}) {
        std::vector<ScriptValue> values;
        for (double a : args) values.push_back(ScriptValue::Real(a));
        return test_support::CallNum(name, std::move(values));
    }

    // How often the console holds `text`.
    int Logged(const std::string& text) const {
        int n = 0;
        // Each search starts one character past the last match, so overlapping occurrences are
        // counted too.
        for (size_t at = console_.text.find(text); at != std::string::npos; at = console_.text.find(text, at + 1)) ++n;
        return n;
    }

    // There is no bounds check here; callers assert the particle count first.
    static const CParticle& At(int32_t system, int32_t i) { return ParticleSystem_Get(system)->particles[i]; }

    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

}  // namespace particle_test
