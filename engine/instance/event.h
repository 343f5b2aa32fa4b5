// One event handler of an object (or one timeline moment's action): the code
// object it runs and the index of the object that defined it.
#pragma once

#include <cstdint>

class CCode;
class CInstance;

class CEvent {
public:
    CEvent() = default;
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Makes the event empty.
    void Clear();
    // Binds the event to the code of the event entry at entryOffset of the
    // image ({u32 event number, u32 action count, action offsets}; the code
    // index is the i32 32 bytes into the first action). An entry with no
    // actions gets no code. False when the entry or its first action does
    // not lie inside the image.
    bool Load(const uint8_t* image, uint32_t imageSize, uint32_t entryOffset);
    // Runs the event's code for (self, other).
    void Execute(CInstance* self, CInstance* other);
    // Always succeeds.
    bool Prepare() { return true; }

    CCode* code = nullptr;
    int32_t owner = -1;
};
