// 3D models: lists of drawing commands (primitive begin and end, the eight
// vertex kinds, the six shapes), kept in a table of handles, saved to and
// read from a small text format, and drawn by replaying the commands through
// the 3D primitive builder, once per texture value, into a recording whose
// geometry the graphics layer keeps in GL buffers and replays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ModelCommand {
    int32_t kind = 0;  // 0..15
    union Slot {
        float f;
        int32_t i;
    } slots[10] = {};
};

class GraphicsRecorder;

class D3DModel {
public:
    D3DModel() = default;
    ~D3DModel();
    D3DModel(const D3DModel&) = delete;
    D3DModel& operator=(const D3DModel&) = delete;

    void AddCommand(int32_t kind, const float values[10]);
    void Clear();
    // Model text: "100", the command count, then one line per command.
    // False (the model left empty) for text that is not model text or whose
    // count does not match its command lines.
    bool LoadFromText(const char* text, int64_t length);
    bool LoadFromFile(const char* path);
    bool LoadFromBuffer(int32_t buffer);
    std::string SaveToText(bool fileForm) const;
    bool SaveToFile(const char* path) const;
    bool SaveToBuffer(int32_t buffer) const;
    void Draw(int64_t texture, float x, float y, float z);

    const std::vector<ModelCommand>& Commands() const { return commands_; }
    int32_t RecordingCount() const { return static_cast<int32_t>(recordings_.size()); }
    // The recordings, one per texture value drawn with, oldest first.
    const GraphicsRecorder* Recording(int32_t i) const { return recordings_[static_cast<size_t>(i)]; }

private:
    std::vector<ModelCommand> commands_;
    std::vector<GraphicsRecorder*> recordings_;
};

// Kinds whose slots hold integers: colour (3, 5, 7, 9), closed and steps
// (11, 12), steps (13).
bool ModelCommand_SlotIsInteger(int32_t kind, int32_t slot);

int32_t D3DModel_Create();
void D3DModel_Destroy(int32_t index);
// Null for an index that names no model.
D3DModel* D3DModel_Get(int32_t index);
// Destroys every model and forgets the table.
void D3DModel_FreeAll();

void ModelBuiltins_Register();
