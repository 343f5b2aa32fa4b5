// The context's doubly linked lists of buffers and sources: each record holds
// its own `previous` and `next`.
#pragma once

namespace zezurava {

template <typename T>
void List_Append(T*& head, T*& tail, T* node) {
    node->previous = tail;
    node->next = nullptr;
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
}

template <typename T>
void List_Unlink(T*& head, T*& tail, T* node) {
    if (node->previous)
        node->previous->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        tail = node->previous;
}

}  // namespace zezurava
