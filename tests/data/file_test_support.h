// Fixture of the file-family tests: the ds fixture (registered builtins,
// empty tables, captured errors) plus the file builtins, and a temporary
// folder that is HOME (so the save area lives in it) and the working
// directory (so the bundle "assets/" does too).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/data/buffer.h"
#include "engine/builtins/file_registrar.h"
#include "engine/data/files/file_functions.h"
#include "engine/foundation/file_locations.h"
#include "tests/data/ds_test_support.h"

class FileTest : public DsTest {
protected:
    void SetUp() override {
        DsTest::SetUp();
        InitFileFunctions();
        const char* base = std::getenv("RUNNER_TEST_TMP");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        if (const char* home = std::getenv("HOME")) savedHome_ = home;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
        setenv("HOME", root_.c_str(), 1);
        ASSERT_EQ(chdir(root_.c_str()), 0);
        mkdir("assets", 0775);
        LoadSave_SetProjectName("filetest");
        LoadSave_ResetSaveDirectory();
        ConsoleCapture quiet;
        save_ = Platform_GetSaveDirectory();
    }

    void TearDown() override {
        FileFunctions_Reset();
        LoadSave_ResetSaveDirectory();
        LoadSave_SetProjectName("");
        if (savedHome_)
            setenv("HOME", savedHome_->c_str(), 1);
        else
            unsetenv("HOME");
        ASSERT_EQ(chdir(savedCwd_.c_str()), 0);
        std::string cmd = "rm -rf '" + root_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        DsTest::TearDown();
    }

    // Full paths of a name in the save area and in the bundle.
    std::string SavePath(const std::string& name) const { return save_ + name; }
    std::string BundlePath(const std::string& name) const { return root_ + "/assets/" + name; }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::string folder = path.substr(0, path.rfind('/'));
        std::system(("mkdir -p '" + folder + "'").c_str());
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    static std::optional<std::string> ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static bool Exists(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }

    std::string root_;
    std::string save_;

private:
    std::optional<std::string> savedHome_;
    std::string savedCwd_;
};
