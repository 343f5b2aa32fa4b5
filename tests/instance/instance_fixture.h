// A clean object table, sprite table and running room for each test, with a
// compiled-code table whose one function logs the running event and then
// does what the test asks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/foundation/game_header.h"
#include "engine/instance/collision.h"
#include "engine/instance/collision_options.h"
#include "engine/instance/event.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_commands.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/instance/room_instances.h"
#include "engine/script/code.h"
#include "engine/script/current_event.h"
#include "engine/script/runtime_error.h"
#include "tests/compiled_code_source.h"
#include "tests/engine_fixture.h"

namespace inst_test {

// Each run of a fixture handler appends one line to g_Log. g_Action, when set, runs after the line
// is logged by the "action" code.
inline std::vector<std::string> g_Log;
inline std::function<void(CInstance* self, CInstance* other)> g_Action;

// Logs "<type>.<number>:<owner>:<self id>".
inline void RunHandler(DVObjectBase* self, DVObjectBase*) {
    // If the self object is not an instance, -1 is logged as its id.
    const CInstance* s = Instance_FromObject(self);
    g_Log.push_back(std::to_string(CurrentEvent.eventType) + "." + std::to_string(CurrentEvent.eventNumber) + ":" +
                    std::to_string(CurrentEvent.objectIndex) + ":" + std::to_string(s ? s->id : -1));
}
inline void RunAction(DVObjectBase* self, DVObjectBase* other) {
    RunHandler(self, other);
    if (g_Action) g_Action(Instance_FromObject(self), Instance_FromObject(other));
}

// These values index kFunctions: CCode(h.code, 0) in AddObject picks the log or action function by
// its position in the table.
constexpr int32_t kLogCode = 0;
constexpr int32_t kActionCode = 1;
inline const CompiledFunction kFunctions[] = {
    CompiledFunction_Code("log", RunHandler),
    CompiledFunction_Code("action", RunAction),
    CompiledFunction{},
};

// One event handler for AddObject. The code defaults to the plain logging function.
struct Handler {
    int32_t type;
    int32_t number;
    int32_t code = kLogCode;
};

// The room hooks of the instance code, filing new instances in the test's
// room the way the running room does.
inline CRoomInstances* g_HookRoom = nullptr;
// The hook id counter starts where Make's nextId_ starts. Make keeps the two counters in step.
inline int32_t g_HookNextId = 100001;
inline int32_t g_HookRoomWidth = 640;
inline int32_t g_HookRoomHeight = 480;
// Files an instance the way room creation does: by depth in the room list, in the id map and in
// the collision structure.
inline void HookFile(CInstance* i) {
    g_HookRoom->InsertByDepth(i);
    Instance_AddToIdMap(i);
    Collision_AddInstance(i);
}
inline CInstance* HookAddAtDepth(float depth, int32_t object, float x, float y) {
    auto* i = new CInstance(g_HookNextId++, object, true, x, y);
    // `depth == depth` is false only for NaN, so a NaN depth leaves the depth the constructor
    // gave.
    if (depth == depth) i->depth = depth;
    HookFile(i);
    return i;
}
inline void InstallRoomHooks() {
    InstanceRoomHooks hooks;
    hooks.add = [](int32_t object, float x, float y) {
        return HookAddAtDepth(static_cast<float>(Object_Lookup(object)->depth), object, x, y);
    };
    hooks.addAtDepth = HookAddAtDepth;
    // Layer 7 (by id) and "Instances" (by name) exist.
    hooks.addOnLayer = [](int32_t layer, int32_t object, float x, float y, bool* found) -> CInstance* {
        *found = layer == 7;
        return *found ? HookAddAtDepth(0.0f, object, x, y) : nullptr;
    };
    hooks.addOnLayerNamed = [](const char* name, int32_t object, float x, float y, bool* found) -> CInstance* {
        *found = std::string(name) == "Instances";
        return *found ? HookAddAtDepth(0.0f, object, x, y) : nullptr;
    };
    // Shares g_HookNextId with the add hooks, so ids taken through nextId never repeat ids given
    // to created instances.
    hooks.nextId = [] { return g_HookNextId++; };
    hooks.insert = HookFile;
    hooks.width = [] { return g_HookRoomWidth; };
    hooks.height = [] { return g_HookRoomHeight; };
    Instance_SetRoomHooks(hooks);
}

class InstanceTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Reset runs first so that state left by an earlier test is gone before the code table,
        // room pointer and hooks are installed.
        Reset();
        UseCompiledFunctions(kFunctions);
        Room_CurrentInstances = &room_;
        g_HookRoom = &room_;
        InstallRoomHooks();
    }
    void TearDown() override {
        Reset();
        Room_CurrentInstances = nullptr;
        // Installing an empty hook set leaves the instance code with no hooks pointing into this
        // test's room.
        Instance_SetRoomHooks(InstanceRoomHooks{});
        EngineTest::TearDown();
    }

    // The delete loops end only because deleting an instance unlinks it from the room lists,
    // advancing activeFirst and deactivatedFirst each time.
    void Reset() {
        while (room_.activeFirst) delete room_.activeFirst;
        while (room_.deactivatedFirst) delete room_.deactivatedFirst;
        Instance_FreeAll();
        Collision_Finalise();
        Activation_Finalise();
        g_InstancesMarkedForDeath = 0;
        g_HookNextId = 100001;
        g_HookRoomWidth = 640;
        g_HookRoomHeight = 480;
        Object_FreeAll();
        Sprite_FreeAll();
        g_ObjectChangedList.Clear();
        g_DepthChangedList.Clear();
        g_ActivationChangedList.Clear();
        InstanceCreationStamp = 0;
        CurrentEvent = {};
        Header_StateForLoad().format2 = false;
        // All feature bits are set, so every feature test sees its feature enabled.
        Header_StateForLoad().header.featureBits = ~0ull;
        g_CollisionIndexOption = false;
        g_CollisionRoundingOption = false;
        Error_ResetState();
        g_Log.clear();
        g_Action = nullptr;
        // Restarts Make's counter together with g_HookNextId, so the first instance of each test
        // gets id 100001.
        nextId_ = 100001;
    }

    // An object at `index` with a parent index and handlers (each its own
    // CEvent running the given code).
    static CObject* AddObject(int32_t index, int32_t parent = -1, std::initializer_list<Handler> handlers = {}) {
        // Stores a new object at `index` with the given parent and the name "obj<index>". Each
        // handler gets its own CEvent and CCode.
        auto* o = new CObject();
        Object_Set(index, o);
        o->parentIndex = parent;
        o->name = String_Duplicate(("obj" + std::to_string(index)).c_str());
        for (const Handler& h : handlers) {
            auto* e = new CEvent();
            e->code = new CCode(h.code, 0);
            o->AddEvent(h.type, h.number, e);
        }
        return o;
    }
    // Parents, inheritance, widening and the per-event lists.
    static void Prepare() {
        Object_BuildHierarchy();
        Object_BuildEventLists();
    }

    // An instance in the room's active list and the id map.
    CInstance* Make(int32_t object, float x = 0.0f, float y = 0.0f) {
        // Takes the larger of the two counters so that ids from Make and from the room hooks never
        // collide. For example, after one hook creation g_HookNextId is 100002 and nextId_ is
        // 100001, so Make uses 100002.
        if (g_HookNextId < nextId_) g_HookNextId = nextId_;
        auto* i = new CInstance(g_HookNextId++, object, true, x, y);
        nextId_ = g_HookNextId;
        // Unlike HookFile, Make does not add the instance to the collision structure.
        room_.InsertByDepth(i);
        Instance_AddToIdMap(i);
        return i;
    }

    // A sprite whose collision box is the whole frame.
    static int32_t AddSprite(int32_t w, int32_t h, int32_t ox, int32_t oy, int32_t frames = 1, bool precise = false,
                             bool rotated = false) {
        CSprite s{w, h, ox, oy, frames, false};
        // The box is inclusive, so a 10-wide sprite gets bboxRight 9, covering pixels 0..9.
        s.bboxRight = w - 1;
        s.bboxBottom = h - 1;
        s.precise = precise;
        s.rotatedRect = rotated;
        return Sprite_Add(std::move(s));
    }

    CRoomInstances room_;
    int32_t nextId_ = 100001;
};

}  // namespace inst_test
