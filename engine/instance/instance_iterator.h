// Walks the instances a target names: -3 all (the running room's active
// list), -2 other, -1 self, an instance id (100000 and up), or an object
// index: the object's with-children list, then the instances waiting in the
// changed-object and activation arrays whose object is exactly that one.
// Deleted and deactivated instances are visited; callers test the flags.
//
//   InstanceIterator it;
//   for (it.Begin(target, self, other); CInstance* i = it.Get(); it.Next()) ...
#pragma once

#include <cstdint>

class CInstance;
class CObject;
struct InstanceListNode;

constexpr int32_t kTargetSelf = -1;
constexpr int32_t kTargetOther = -2;
constexpr int32_t kTargetAll = -3;
constexpr int32_t kTargetNoone = -4;
constexpr int32_t kTargetInstanceIdBase = 100000;

class InstanceIterator {
public:
    void Begin(int32_t target, CInstance* self, CInstance* other);
    // The current instance, null once the walk is over.
    CInstance* Get();
    void Next();

private:
    enum State : int32_t { All = -2, Single = -1, ObjectList = 0, Changed = 1, Activation = 2, Finished = 3 };

    InstanceListNode* node_ = nullptr;
    CInstance* roomInstance_ = nullptr;
    CObject* targetObject_ = nullptr;
    CInstance* single_ = nullptr;
    int32_t target_ = 0;
    int32_t state_ = Finished;
    int32_t position_ = 0;
};
