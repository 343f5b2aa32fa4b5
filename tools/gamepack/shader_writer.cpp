/*
 * Writes the SHDR chunk: a count and an offset word for each shader, 0 for an absent one, then
 * each present shader's record. A record holds the name, the type word, all eight source slots,
 * and the attribute names. An extended shader also gets a version word and zero-filled blocks
 * whose size depends on that version.
 */
#include "tools/gamepack/shader_writer.h"

namespace gamepack {

void WriteSHDR(FormWriter& w, const std::vector<ShaderDesc>& shaders) {
    w.BeginChunk("SHDR");
    w.U32(static_cast<uint32_t>(shaders.size()));
    std::vector<Label> entries;
    for (const ShaderDesc& s : shaders) {
        entries.push_back(w.NewLabel());
        if (s.present)
            w.LabelRef(entries.back());
        else
            w.U32(0);
    }
    for (size_t i = 0; i < shaders.size(); ++i) {
        const ShaderDesc& s = shaders[i];
        if (!s.present) continue;
        w.Place(entries[i]);
        w.StringRef(s.name);
        // The type keeps only its low 31 bits, and bit 31 marks an extended record. For example,
        // type 1 that is extended is written as 0x80000001.
        w.U32((s.type & 0x7FFFFFFFu) | (s.extended ? 0x80000000u : 0u));
        for (const std::string& source : s.sources) {
            // Each of the eight slots is always written, and an empty source becomes offset 0.
            if (source.empty())
                w.U32(0);
            else
                w.StringRef(source);
        }
        w.U32(static_cast<uint32_t>(s.attributes.size()));
        for (const std::string& a : s.attributes) w.StringRef(a);
        if (s.extended) {
            w.U32(s.version);
            if (s.version > 0) w.Zeros(32);  // four empty precompiled blocks
            // Version 2 and above adds 16 more zero bytes after the 32, so version 2 gives 48 in
            // all.
            if (s.version >= 2) w.Zeros(16);
        }
    }
}

ShaderDesc GlslShader(const std::string& name, const std::string& vertex, const std::string& fragment,
                      const std::vector<std::string>& attributes) {
    ShaderDesc s;
    s.name = name;
    // Slots 2 and 3 hold the GLSL vertex and fragment texts. The other six stay empty and are
    // written as offset 0.
    s.sources[2] = vertex;
    s.sources[3] = fragment;
    s.attributes = attributes;
    return s;
}

}  // namespace gamepack
