// gamedata/shaders/<name>.vsh and <name>.fsh: one GLSL 1.20 pair per entry of
// shaders.def, with the vertex attributes and the uniforms each declares.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tools/gamepack/sources/json_source.h"
#include "tools/gamepack/sources/pack_context.h"

namespace gamepack::src {

namespace {

// Reads the whole file as bytes; a missing or unreadable file stops the pack, and the error names
// the shown path rather than the full disk path.
std::string ReadText(const std::filesystem::path& path, const std::string& shown) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw PackError(shown, "", "missing (every shader of shaders.def needs a .vsh and a .fsh file)");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The source without its comments, so declarations in comments do not count.
std::string WithoutComments(const std::string& text) {
    // Line comments and block comments, including block comments that span several lines, are each
    // replaced by one space, so the words on either side of a removed comment do not run together.
    static const std::regex comments(R"(//[^\n]*|/\*[\s\S]*?\*/)");
    return std::regex_replace(text, comments, " ");
}

// The names declared by `<keyword> [precision] <type> <name>[...];` in order.
std::vector<std::string> Declared(const std::string& text, const char* keyword) {
    // The keyword must start the text or follow a semicolon, whitespace or a closing brace, and
    // only a single name ending in a semicolon matches. For example, "uniform highp vec4
    // u_tint[2];" yields "u_tint".
    const std::regex decl(std::string(R"((?:^|[;\s}])\b)") + keyword +
                          R"(\s+(?:(?:lowp|mediump|highp)\s+)?\w+\s+(\w+)\s*(?:\[[^\]]*\])?\s*;)");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), decl); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1].str());
    return names;
}

// The search runs on the text with comments removed, so "#version" inside a comment is allowed.
void CheckSource(const std::string& text, const std::string& shown) {
    if (WithoutComments(text).find("#version") != std::string::npos)
        throw PackError(shown, "", "remove the #version line (the engine puts \"#version 120\" in front)");
}

}  // namespace

// Stray files are refused before any pair is read. Facts are filled by shaders.def index, so
// model.shaders[i] always matches list entry i.
void ReadShaders(PackContext& c) {
    const auto& list = c.id.Lists().shaders;
    c.game.shaders.clear();
    c.model.shaders.assign(list.size(), ShaderFact{});
    std::error_code ec;
    const std::filesystem::path folder = c.dir / "shaders";
    // A missing folder is not an error here; the ReadText call for the first entry reports the
    // missing file instead.
    if (std::filesystem::is_directory(folder, ec)) {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) files.push_back(e.path());
        // Sorting makes the refused stray file the same on every run, whatever order the directory
        // listing uses.
        std::sort(files.begin(), files.end());
        for (const auto& p : files)
            if ((p.extension() == ".vsh" || p.extension() == ".fsh") && c.id.Shader(p.stem().string()) < 0)
                throw PackError(c.Shown("shaders/" + p.filename().string()), "",
                                "\"" + p.stem().string() + "\" is not in shaders.def");
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string vsh = "shaders/" + list[i].name + ".vsh", fsh = "shaders/" + list[i].name + ".fsh";
        const std::string vertex = ReadText(c.dir / vsh, c.Shown(vsh));
        const std::string fragment = ReadText(c.dir / fsh, c.Shown(fsh));
        CheckSource(vertex, c.Shown(vsh));
        CheckSource(fragment, c.Shown(fsh));
        const std::string v = WithoutComments(vertex), f = WithoutComments(fragment);
        // The engine gets the source with its comments, but the attribute names come from the text
        // without comments.
        c.game.shaders.push_back(GlslShader(list[i].name, vertex, fragment, Declared(v, "attribute")));
        ShaderFact& fact = c.model.shaders[i];
        // A uniform-order rule that breaks is reported against the .vsh path.
        fact.file = c.Shown(vsh);
        for (const std::string& name : Declared(v, "uniform"))
            if (std::find(fact.uniforms.begin(), fact.uniforms.end(), name) == fact.uniforms.end())
                fact.uniforms.push_back(name);
        // Uniforms keep first-declared order, vertex before fragment, without repeats. For
        // example, a vsh with u_a and u_b and an fsh with u_b and u_c give (u_a, u_b, u_c). This
        // is the list the shared-order rule compares.
        for (const std::string& name : Declared(f, "uniform"))
            if (std::find(fact.uniforms.begin(), fact.uniforms.end(), name) == fact.uniforms.end())
                fact.uniforms.push_back(name);
    }
}

}  // namespace gamepack::src
