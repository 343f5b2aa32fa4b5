// A test fixture that gives each test a temporary folder as HOME and as
// working directory (the bundle folder "assets/" is relative to it) and a save
// area made for a project name. HOME, the working directory and the save area
// are restored, and the folder removed, after the test.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/foundation/file_locations.h"
#include "engine/foundation/foundation_lifecycle.h"
#include "tests/area_fixture.h"

class TempHomeFixture : public AreaTest<Foundation_Lifecycle> {
protected:
    // folderStem names the temporary folder; project names the save area.
    TempHomeFixture(const char* folderStem, const char* project) : folderStem_(folderStem), project_(project) {}

    void SetUp() override {
        AreaTest::SetUp();
        const char* base = std::getenv("RUNNER_TEST_TMP");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + folderStem_ + "_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        if (const char* home = std::getenv("HOME")) savedHome_ = home;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        savedCwd_ = cwd;
        setenv("HOME", root_.c_str(), 1);
        ASSERT_EQ(chdir(root_.c_str()), 0);
        mkdir("assets", 0775);
        LoadSave_SetProjectName(project_);
        testing::internal::CaptureStdout();
        prefix_ = Platform_GetSaveDirectory();
        log_ = testing::internal::GetCapturedStdout();
    }

    void TearDown() override {
        AreaTest::TearDown();
        LoadSave_SetProjectName("");
        if (savedHome_)
            setenv("HOME", savedHome_->c_str(), 1);
        else
            unsetenv("HOME");
        ASSERT_EQ(chdir(savedCwd_.c_str()), 0);
        std::string cmd = "rm -rf '" + root_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    std::string root_;    // the temporary folder
    std::string prefix_;  // the save-area prefix
    std::string log_;     // what making the prefix printed

private:
    const char* folderStem_;
    const char* project_;
    std::optional<std::string> savedHome_;
    std::string savedCwd_;
};
