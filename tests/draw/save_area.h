// A save area of its own for a test: $HOME points at a fresh folder under
// the test temporary folder while the object lives.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/foundation/file_locations.h"
#include "engine/gfx/image_codecs.h"

namespace drawtest {

class TemporarySaveArea {
public:
    explicit TemporarySaveArea(const char* project) : project_(project) {
        const char* base = std::getenv("RUNNER_TEST_TMP");
        std::string pattern = std::string(base ? base : "/tmp") + "/save_XXXXXX";
        std::vector<char> folder(pattern.begin(), pattern.end());
        folder.push_back('\0');
        if (mkdtemp(folder.data()) != nullptr) home_ = folder.data();
        if (const char* old = std::getenv("HOME")) oldHome_ = old, hadHome_ = true;
        setenv("HOME", home_.c_str(), 1);
        LoadSave_SetProjectName(project);
        LoadSave_ResetSaveDirectory();
    }
    ~TemporarySaveArea() {
        if (hadHome_)
            setenv("HOME", oldHome_.c_str(), 1);
        else
            unsetenv("HOME");
        LoadSave_ResetSaveDirectory();
        if (!home_.empty() && std::system(("rm -rf '" + home_ + "'").c_str()) != 0) home_.clear();
    }
    TemporarySaveArea(const TemporarySaveArea&) = delete;
    TemporarySaveArea& operator=(const TemporarySaveArea&) = delete;

    // The pixels of a PNG file of the save area (empty when it cannot be
    // read), with its size.
    std::vector<uint32_t> ReadPng(const char* name, int* width, int* height) const {
        std::ifstream file(home_ + "/.config/" + project_ + "//" + name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<uint32_t> out;
        *width = *height = 0;
        const uint32_t* pixels =
            bytes.empty() ? nullptr : PNG_Decode(bytes.data(), static_cast<int>(bytes.size()), width, height, false);
        if (pixels != nullptr) out.assign(pixels, pixels + static_cast<size_t>(*width) * static_cast<size_t>(*height));
        PNG_FreeDecoded();
        return out;
    }

private:
    std::string project_;
    std::string home_;
    std::string oldHome_;
    bool hadHome_ = false;
};

}  // namespace drawtest
