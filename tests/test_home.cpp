// Every test executable writes only under its temporary folder: when
// RUNNER_TEST_TMP names one (CTest and the sanitizer runs set it), $HOME
// points at "home" inside it before the first test, so the save areas that
// games and mutated game files open ($HOME/.config/<game>/) never land in
// the home folder of whoever runs the tests. Tests that need a save area of
// their own still point $HOME further in and back.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

bool MoveHomeUnderTestFolder() {
    const char* tmp = std::getenv("RUNNER_TEST_TMP");
    if (tmp == nullptr || *tmp == '\0') return false;
    const std::string home = std::string(tmp) + "/home";
    std::error_code error;
    std::filesystem::create_directories(home, error);
    if (error) return false;
    return setenv("HOME", home.c_str(), 1) == 0;
}

const bool g_HomeMoved = MoveHomeUnderTestFolder();

}  // namespace
