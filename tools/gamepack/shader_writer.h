// The writer of the shader chunk ("SHDR"): per shader its name, type, the
// vertex and fragment source of four shader languages (the second pair is
// GLSL), and its attribute names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gamepack/form_writer.h"

namespace gamepack {

struct ShaderDesc {
    bool present = true;  // false: an entry offset of 0
    std::string name;
    uint32_t type = 1;
    // Vertex, fragment for each language in turn; empty texts are written as
    // offset 0. sources[2] and sources[3] are the GLSL pair.
    std::string sources[8];
    std::vector<std::string> attributes;
    bool extended = false;  // bit 31 of the type: a version word follows
    uint32_t version = 0;
};
void WriteSHDR(FormWriter& w, const std::vector<ShaderDesc>& shaders);

// A shader of the GLSL pair alone.
ShaderDesc GlslShader(const std::string& name, const std::string& vertex, const std::string& fragment,
                      const std::vector<std::string>& attributes = {});

}  // namespace gamepack
