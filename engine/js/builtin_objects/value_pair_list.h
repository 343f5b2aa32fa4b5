// A singly linked list of value pairs (Object.defineProperties collects its
// names and descriptors in one) and its clearing policies.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

struct ValuePairNode {
    ScriptValue first;
    ScriptValue second;
    ValuePairNode* next = nullptr;
};

struct ValuePairList {
    ValuePairNode* head = nullptr;
    ValuePairNode* tail = nullptr;
    int32_t count = 0;

    // Links the node at the tail (the list does not copy it).
    void Append(ValuePairNode* node);

    // What clearing does with each node:
    //   kKeep           nothing (the nodes stay with their owner)
    //   kReleaseDelete  both values released, the node deleted (made with new)
    //   kFree           the node block freed with the memory manager, values untouched
    //   kReleaseFree    both values released and made undefined, then the block freed
    // Any other policy releases nothing. The list is empty afterwards.
    static constexpr int32_t kKeep = 0;
    static constexpr int32_t kReleaseDelete = 1;
    static constexpr int32_t kFree = 2;
    static constexpr int32_t kReleaseFree = 3;
    void Clear(int32_t policy);
};
