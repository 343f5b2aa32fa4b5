// What the first-key and first-click tests share: a won puzzle to leave, a
// count of console lines, and the three answers of an input check.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/game/levels/levels_support.h"

namespace first_input_test {

inline size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// An input check's answers in its three modes: held, pressed, released.
struct Modes {
    double held, pressed, released;
    bool operator==(const Modes&) const = default;
};
inline void PrintTo(const Modes& m, std::ostream* os) {
    *os << "{held " << m.held << ", pressed " << m.pressed << ", released " << m.released << "}";
}

// A won Ponzo puzzle: the back button has given way to the record button.
// `inputMethod` is the player's controls at the win (-1: as the game set
// them, a mouse player's).
inline void WonPuzzle(harness::GameHarness& h, int inputMethod) {
    h.Goto(rm::Ponzo);
    h.Step(2);
    if (inputMethod >= 0) h.SetGlobal(v::inputmethod, inputMethod);
    h.SetGlobal(v::points, 10);
    h.SetGlobal(v::won, 1);
    h.Step(2);
    ASSERT_EQ(h.Count(obj::o_gifrecord), 1);
}

}  // namespace first_input_test
