// What the controller's tests share: the controller instance, its built-in
// arrays (alarms), files of the save area written as a player would, and the
// per-user folder's names.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/file_parent_directory.h"
#include "engine/foundation/file_locations.h"
#include "tests/game/library/library_support.h"

namespace ctltest {

using gs::Val;
using libtest::Num;
using libtest::Text;

inline constexpr const char* kSave = "user-default/save.ini";
inline constexpr const char* kSettings = "user-default/settings.ini";

// The one controller instance (null when there is none).
inline DVObjectBase* Controller(harness::GameHarness& h) {
    const Val id = gs::Val(h.Find(obj::o_KESTRAVO, 0));
    if (Num(id) < 0) return nullptr;
    return libtest::Instance(id);
}


// A built-in variable of an instance, element `i` of its array.
inline Val BuiltinOf(DVObjectBase* self, gs::BuiltinVar var, int32_t i) {
    DVObjectBase* other = self;
    gs::Frame F("controller_test", 0, self, other);
    return F.me(var, i);
}
inline Val BuiltinOf(DVObjectBase* self, gs::BuiltinVar var) {
    DVObjectBase* other = self;
    gs::Frame F("controller_test", 0, self, other);
    return F.me(var);
}
inline void SetBuiltinOf(DVObjectBase* self, gs::BuiltinVar var, int32_t i, const Val& value) {
    DVObjectBase* other = self;
    gs::Frame F("controller_test", 0, self, other);
    F.me(var, i) = value;
}
inline void SetBuiltinOf(DVObjectBase* self, gs::BuiltinVar var, const Val& value) {
    DVObjectBase* other = self;
    gs::Frame F("controller_test", 0, self, other);
    F.me(var) = value;
}
inline double Alarm(DVObjectBase* self, int32_t n) { return Num(BuiltinOf(self, bv::alarm, n)); }
inline void SetAlarm(DVObjectBase* self, int32_t n, double steps) { SetBuiltinOf(self, bv::alarm, n, steps); }

// The save area's path of a name as game code names it.
inline std::string SaveAreaPath(const std::string& name) {
    char path[4096];
    if (LoadSave_SaveAreaPath(path, sizeof path, name.c_str()) != 0) return {};
    return path;
}

// Writes a file of the save area as a player's editor would.
inline void WriteSaveFile(const std::string& name, const std::string& text) {
    const std::string path = SaveAreaPath(name);
    ASSERT_FALSE(path.empty()) << name;
    File_EnsureParentDirectory(path.c_str());
    std::ofstream(path, std::ios::binary) << text;
}

// Every file under a folder, relative to it.
inline std::vector<std::string> FilesUnder(const std::string& root) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) out.push_back(std::filesystem::relative(it->path(), root).string());
    }
    return out;
}

}  // namespace ctltest
