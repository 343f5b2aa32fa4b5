/*
 * Appends nodes to a singly linked list that tracks head, tail and count, and empties it under a
 * chosen release policy.
 */
#include "engine/js/builtin_objects/value_pair_list.h"

#include "engine/foundation/memory_manager.h"

void ValuePairList::Append(ValuePairNode* node) {
    // Clearing the link keeps the tail's next null even for a node taken from another list.
    node->next = nullptr;
    if (tail) {
        tail->next = node;
    } else {
        head = node;
    }
    tail = node;
    ++count;
}

void ValuePairList::Clear(int32_t policy) {
    for (ValuePairNode* node = head; node != nullptr;) {
        // The successor is read before the node can be freed.
        ValuePairNode* next = node->next;
        switch (policy) {
            case kReleaseDelete:
                ScriptValue_Free(&node->first);
                ScriptValue_Free(&node->second);
                delete node;
                break;
            case kFree: MM_FREE(node); break;
            case kReleaseFree:
                ScriptValue_Clear(&node->first);
                ScriptValue_Clear(&node->second);
                MM_FREE(node);
                break;
            default: break;
        }
        node = next;
    }
    head = nullptr;
    tail = nullptr;
    count = 0;
}
