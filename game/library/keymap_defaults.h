// The inputs the key maps start with: per action the locked input of slot 0
// and the default further inputs of slots 1 and up, for the keyboard map
// global.key and the gamepad map global.ctr (button index i as the code -i).
// key_basicmap and key_defaultmap install them; the key prompts read them to
// tell an input the player bound from one the game gave.
#pragma once

#include <cstdint>

#include "game/identity/identity.h"
#include "game/library/input_codes.h"

namespace keymap_defaults {

struct Binding {
    int32_t action;
    int32_t slot;
    int32_t code;
};

template <typename T>
constexpr int32_t Key(T code) {
    return static_cast<int32_t>(code);
}

constexpr Binding kKeys[] = {
    {action::Up, 0, Key(k::vk_up)},
    {action::Left, 0, Key(k::vk_left)},
    {action::Down, 0, Key(k::vk_down)},
    {action::Right, 0, Key(k::vk_right)},
    {action::Select, 0, Key(k::vk_space)},
    {action::Back, 0, Key(k::vk_escape)},
    {action::Tab, 0, Key(k::vk_tab)},
    {action::Up, 1, 'W'},
    {action::Up, 2, 'Z'},
    {action::Up, 3, 188},  // the comma key
    {action::Left, 1, 'A'},
    {action::Left, 2, 'Q'},
    {action::Down, 1, 'S'},
    {action::Down, 2, 'O'},
    {action::Right, 1, 'D'},
    {action::Right, 2, 'E'},
    {action::Select, 1, Key(k::vk_enter)},
    {action::Back, 1, Key(k::vk_backspace)},
};

constexpr Binding kPads[] = {
    {action::Up, 0, pad::Code(pad::LStickUp)},
    {action::Left, 0, pad::Code(pad::LStickLeft)},
    {action::Down, 0, pad::Code(pad::LStickDown)},
    {action::Right, 0, pad::Code(pad::LStickRight)},
    {action::Select, 0, pad::Code(pad::Face1)},
    {action::Back, 0, pad::Code(pad::Start)},
    {action::Tab, 0, pad::Code(pad::Select)},
    {action::Up, 1, pad::Code(pad::RStickUp)},
    {action::Up, 2, pad::Code(pad::PadUp)},
    {action::Left, 1, pad::Code(pad::RStickLeft)},
    {action::Left, 2, pad::Code(pad::PadLeft)},
    {action::Down, 1, pad::Code(pad::RStickDown)},
    {action::Down, 2, pad::Code(pad::PadDown)},
    {action::Right, 1, pad::Code(pad::RStickRight)},
    {action::Right, 2, pad::Code(pad::PadRight)},
    {action::Select, 1, pad::Code(pad::Face3)},
    {action::Select, 2, pad::Code(pad::Face2)},
    {action::Select, 3, pad::Code(pad::ShoulderL)},
    {action::Select, 4, pad::Code(pad::ShoulderR)},
    {action::Select, 5, pad::Code(pad::ShoulderLB)},
    {action::Select, 6, pad::Code(pad::ShoulderRB)},
    {action::Select, 7, pad::Code(pad::StickL)},
    {action::Select, 8, pad::Code(pad::StickR)},
    {action::Tab, 1, pad::Code(pad::Face4)},
};

// The code is one the game gives the action in the table.
template <size_t N>
constexpr bool IsDefault(const Binding (&table)[N], int32_t act, int32_t code) {
    for (const Binding& b : table) {
        if (b.action == act && b.code == code) return true;
    }
    return false;
}

}  // namespace keymap_defaults
