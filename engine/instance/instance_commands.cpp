// Creating, destroying, copying and changing instances, and counting them.
#include "engine/instance/instance_commands.h"

#include <cstdio>

#include "engine/assets/sprite.h"
#include "engine/foundation/console.h"
#include "engine/instance/collision.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_iterator.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/instance/room_instances.h"
#include "engine/script/argument_getters.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

// Raised by Instance_MarkDeleted and Instance_CountMarkedForDeath, and set back to 0 only by
// Instance_ResetMarkedForDeath.
int32_t g_InstancesMarkedForDeath = 0;

// Filled by Instance_SetRoomHooks. Every member starts null, so until a room installs them the
// create functions give null, Instance_Copy gives -4, and the room size falls back to 640 x 480.
InstanceRoomHooks g_Hooks;

// Pre-Create always runs before Create, with the new instance passed as both instance arguments.
void RunCreateEvents(CInstance* i) {
    Event_PerformInstance(i, i, EventType::PreCreate, 0);
    Event_PerformInstance(i, i, EventType::Create, 0);
}

// A null from a hook passes through with no events. The Created flag is set only after Create
// returns, so it is still clear while the Create event runs.
CInstance* Finish(CInstance* i) {
    if (!i) return nullptr;
    RunCreateEvents(i);
    i->flags |= InstanceFlag::Created;
    return i;
}

// A non-fatal report: the message, then the index in decimal.
void ReportWithIndex(const char* text, int32_t index) {
    // snprintf cuts a longer result to fit the 96 bytes. For example, the object text with index
    // -1 gives "Creating instance for non-existing object: -1".
    char message[96];
    std::snprintf(message, sizeof message, "%s%d", text, index);
    Error_Report(message, false);
}

// The report is made here, so callers need only return when this answers false.
bool ObjectOrReport(int32_t objectIndex) {
    if (Object_Exists(objectIndex)) return true;
    ReportWithIndex("Creating instance for non-existing object: ", objectIndex);
    return false;
}

}  // namespace

int32_t Instance_MarkedForDeathCount() { return g_InstancesMarkedForDeath; }
void Instance_CountMarkedForDeath() { ++g_InstancesMarkedForDeath; }
void Instance_ResetMarkedForDeath() { g_InstancesMarkedForDeath = 0; }

// The flag and the count change together, which keeps the counter in step with the instances that
// carry the flag.
void Instance_MarkDeleted(CInstance* i) {
    i->flags |= InstanceFlag::Deleted;
    ++g_InstancesMarkedForDeath;
}

void Instance_SetRoomHooks(const InstanceRoomHooks& hooks) { g_Hooks = hooks; }
const InstanceRoomHooks& Instance_RoomHooks() { return g_Hooks; }
int32_t Instance_RoomWidth() { return g_Hooks.width ? g_Hooks.width() : 640; }
int32_t Instance_RoomHeight() { return g_Hooks.height ? g_Hooks.height() : 480; }

CInstance* Instance_Create(int32_t objectIndex, float x, float y) {
    // The object is checked before the hook, so an unknown object is reported even when no room
    // has installed hooks.
    if (!ObjectOrReport(objectIndex) || !g_Hooks.add) return nullptr;
    return Finish(g_Hooks.add(objectIndex, x, y));
}

CInstance* Instance_CreateDepth(int32_t objectIndex, float depth, float x, float y) {
    if (!ObjectOrReport(objectIndex) || !g_Hooks.addAtDepth) return nullptr;
    return Finish(g_Hooks.addAtDepth(depth, objectIndex, x, y));
}

CInstance* Instance_CreateLayer(int32_t objectIndex, int32_t layerId, float x, float y) {
    if (!ObjectOrReport(objectIndex) || !g_Hooks.addOnLayer) return nullptr;
    // found starts false, so a hook that never writes it is treated as a missing layer.
    bool found = false;
    CInstance* i = g_Hooks.addOnLayer(layerId, objectIndex, x, y, &found);
    // On a missing layer the hook's instance is dropped and no events run.
    if (!found) {
        MainConsole->Output("Specified layer does not exist\n");
        return nullptr;
    }
    return Finish(i);
}

CInstance* Instance_CreateLayerByName(int32_t objectIndex, const char* layerName, float x, float y) {
    if (!ObjectOrReport(objectIndex) || !g_Hooks.addOnLayerNamed) return nullptr;
    bool found = false;
    // A null name is passed to the hook, and shown in the error, as an empty string.
    CInstance* i = g_Hooks.addOnLayerNamed(layerName ? layerName : "", objectIndex, x, y, &found);
    if (!found) {
        Error_Runtime("instance_create_layer :: specified layer \"%s\" does not exist", layerName ? layerName : "");
        return nullptr;
    }
    return Finish(i);
}

void Instance_DestroyOne(CInstance* i) {
    // The DestroyPerformed flag makes a second destroy of the same instance, such as one made from
    // inside its own Destroy event, return at once. Its events therefore run once, and it is
    // counted once.
    if (i->flags & InstanceFlag::DestroyPerformed) return;
    i->flags |= InstanceFlag::DestroyPerformed;
    Event_PerformInstance(i, i, EventType::Destroy, 0);
    Event_PerformInstance(i, i, EventType::CleanUp, 0);
    // The instance is marked only after both events have run on it. Activation_MarkStale then
    // makes the activation caches rebuild on their next read.
    Instance_MarkDeleted(i);
    Activation_MarkStale();
}

void Instance_DestroyMatching(CInstance* self, CInstance* other, int32_t target, bool runEvents) {
    InstanceIterator it;
    for (it.Begin(target, self, other); CInstance* i = it.Get(); it.Next()) {
        // The iterator also yields deleted and deactivated instances; any that IsActive rejects
        // are left alone.
        if (!i->IsActive()) continue;
        if (runEvents) {
            Instance_DestroyOne(i);
        } else {
            // Without events Clean Up still runs and the instance is marked deleted, but
            // DestroyPerformed is left unset.
            Event_PerformInstance(i, i, EventType::CleanUp, 0);
            Instance_MarkDeleted(i);
        }
    }
}

namespace {

bool ChangeObjectOrReport(int32_t objectIndex) {
    if (Object_Exists(objectIndex)) return true;
    ReportWithIndex("Asking to change into non-existing object: ", objectIndex);
    return false;
}

void ChangeChecked(CInstance* i, int32_t objectIndex, bool runEvents) {
    // Changing into the object the instance already has does nothing, and no events run.
    if (i->objectIndex == objectIndex) return;
    if (!runEvents) {
        i->ChangeObject(objectIndex);
        return;
    }
    // When Destroy has already run, Destroy and Clean Up are skipped, but the change and the
    // create events still follow.
    if (!(i->flags & InstanceFlag::DestroyPerformed)) {
        Event_PerformInstance(i, i, EventType::Destroy, 0);
        Event_PerformInstance(i, i, EventType::CleanUp, 0);
    }
    i->ChangeObject(objectIndex);
    // The create events run after ChangeObject, so they belong to the new object; the Created flag
    // is not touched.
    RunCreateEvents(i);
}

}  // namespace

void Instance_Change(CInstance* i, int32_t objectIndex, bool runEvents) {
    if (!i || !ChangeObjectOrReport(objectIndex)) return;
    ChangeChecked(i, objectIndex, runEvents);
}

void Instance_DestroyAtPosition(float x, float y) {
    if (!Room_CurrentInstances) return;
    CInstance* next = nullptr;
    for (CInstance* i = Room_CurrentInstances->activeFirst; i != nullptr; i = next) {
        // next is read before the instance is handled, so the walk does not take the link from an
        // instance after its events have run.
        next = i->next;
        if (i->IsActive() && i->CollisionPoint(true, x, y)) Instance_DestroyOne(i);
    }
}

void Instance_ChangeAtPosition(float x, float y, int32_t objectIndex, bool runEvents) {
    // The object is checked once, before the walk, so an unknown object gives one report however
    // many instances cover the point.
    if (!ChangeObjectOrReport(objectIndex) || !Room_CurrentInstances) return;
    CInstance* next = nullptr;
    for (CInstance* i = Room_CurrentInstances->activeFirst; i != nullptr; i = next) {
        next = i->next;
        if (i->IsActive() && i->CollisionPoint(true, x, y)) ChangeChecked(i, objectIndex, runEvents);
    }
}

void Instance_SetSpriteChecked(CInstance* i, int32_t spriteIndex) {
    // An unknown sprite is reported, and the instance keeps its current sprite.
    if (!Sprite_Exists(spriteIndex)) {
        ReportWithIndex("Setting instance to non-existing sprite: ", spriteIndex);
        return;
    }
    i->SetSpriteIndex(spriteIndex);
}

int32_t Instance_Copy(CInstance* self, bool runEvents) {
    // -4 is kTargetNoone; it is the answer when there is no source or the room has installed no id
    // or insert hook.
    if (!self || !g_Hooks.nextId || !g_Hooks.insert) return -4;
    const int32_t id = g_Hooks.nextId();
    auto* copy = new CInstance(id, self->objectIndex, true, self->x, self->y);
    copy->CopyFrom(self, true);
    // The new id is written again after CopyFrom, so the copy ends with it whatever CopyFrom
    // wrote.
    copy->id = id;
    // These flags describe where the source is filed. The copy starts without them and keeps only
    // the layer id, and insert then files it.
    copy->flags &= ~(InstanceFlag::OnLayer | InstanceFlag::InCollisionIndex);
    copy->layerId = self->layerId;
    g_Hooks.insert(copy);
    if (runEvents) {
        // Without events the copy never gets the Created flag.
        RunCreateEvents(copy);
        copy->flags |= InstanceFlag::Created;
    }
    return id;
}

void Instance_Destroy(DVObjectBase* selfObject, DVObjectBase* otherObject, int32_t argc, ScriptValue* args) {
    CInstance* self = Instance_FromObject(selfObject);
    CInstance* other = Instance_FromObject(otherObject);
    // With no arguments the caller's own instance is destroyed with events; a null self does
    // nothing.
    if (argc <= 0) {
        if (self) Instance_DestroyOne(self);
        return;
    }
    const int32_t target = DVGI32(args, 0);
    // The second argument is read only when present, so events default to true. For example,
    // instance_destroy(obj) runs Destroy and Clean Up, while instance_destroy(obj, false) runs
    // only Clean Up.
    const bool events = argc >= 2 ? DVGB(args, 1) : true;
    Instance_DestroyMatching(self, other, target, events);
}

int32_t Instance_Count(int32_t target) {
    // -3 counts only the room's active list, not the pending arrays.
    if (target == kTargetAll) {
        int32_t n = 0;
        if (Room_CurrentInstances) {
            for (CInstance* i = Room_CurrentInstances->activeFirst; i != nullptr; i = i->next) n += i->IsActive();
        }
        return n;
    }
    // Ids from 100000 up give 1 or 0.
    if (target >= kTargetInstanceIdBase) {
        const CInstance* i = Instance_FindById(target);
        return i && i->IsActive() ? 1 : 0;
    }
    // Every other target is looked up as an object index, -1 and -2 included, and an unknown
    // object gives 0. Instance_Number answers self and other before reaching this.
    const CObject* o = Object_Lookup(target);
    if (!o) return 0;
    int32_t n = 0;
    // The with-children list also holds instances of child objects, so they are counted too.
    for (InstanceListNode* node = o->withChildren.first; node != nullptr; node = node->next) {
        n += node->instance && node->instance->IsActive();
    }
    // Instances waiting in the pending arrays are not yet in the object's
    // lists; one deactivated and activated again within the step still is,
    // and is counted once.
    auto listed = [o](const CInstance* i) {
        for (const InstanceListNode* node = i->withChildrenNodes; node != nullptr; node = node->nextOfInstance) {
            if (node->owner == o) return true;
        }
        return false;
    };
    for (const PendingInstanceList* pending : {&InstanceLists_ObjectChanged(), &InstanceLists_ActivationChanged()}) {
        // Pending entries count only when their object is exactly the target, so children waiting
        // in the arrays are not counted. For example, an active instance of object 5 waiting in
        // the changed array and not yet listed under object 5 adds 1.
        for (const CInstance* i : pending->items) n += i->objectIndex == target && i->IsActive() && !listed(i);
    }
    return n;
}

bool Instance_Exists(DVObjectBase* selfObject, DVObjectBase* otherObject, int32_t target) {
    InstanceIterator it;
    for (it.Begin(target, Instance_FromObject(selfObject), Instance_FromObject(otherObject)); CInstance* i = it.Get();
         it.Next()) {
        // The walk stops at the first active instance.
        if (i->IsActive()) return true;
    }
    return false;
}

int32_t Instance_Number(DVObjectBase* selfObject, DVObjectBase* otherObject, int32_t target) {
    if (target == kTargetOther || target == kTargetSelf) {
        // Self and other come straight from the passed objects, because Instance_Count would take
        // -1 and -2 as object indices.
        const CInstance* i = Instance_FromObject(target == kTargetOther ? otherObject : selfObject);
        return i && i->IsActive() ? 1 : 0;
    }
    return Instance_Count(target);
}
