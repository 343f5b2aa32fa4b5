// Gamepad state (code/library_b.def): once per step the first connected
// pad becomes 24 button states in global.buttonspressed (1 down, 0 up, -1
// blocked until let go), with last step's states kept in
// global.prevbuttonspressed for the pressed and released edges. The two
// sticks give eight digital directions.
#include "game/identity/identity.h"
#include "game/library/input_codes.h"

using gs::Val;

namespace {

// How far a stick must be pushed along a direction's axis; also the pads'
// button threshold.
constexpr gs::Real kStickThreshold = 0.45;

// The four directions of one stick, fed in the order left, right, up, down.
void FeedStick(gs::Frame& F, const Val& h, const Val& vert, const Val& dir, int32_t left, int32_t right, int32_t up,
               int32_t down) {
    F.script(krl_Script_update_analogue_button, pad::Code(left),
             gs::b(h < -kStickThreshold && 135 < dir && dir <= 225));
    F.script(krl_Script_update_analogue_button, pad::Code(right),
             gs::b(h > kStickThreshold && (dir > 315 || dir <= 45)));
    F.script(krl_Script_update_analogue_button, pad::Code(up),
             gs::b(vert < -kStickThreshold && 45 < dir && dir <= 135));
    F.script(krl_Script_update_analogue_button, pad::Code(down),
             gs::b(vert > kStickThreshold && 225 < dir && dir <= 315));
}

}  // namespace

// Reads the lowest connected pad (slot 0 when none is) into the button
// state arrays, after rolling the current states over into the previous.
GS_SCRIPT(update_controller_state) {
    Val device = 0;
    for (Val i = 0; i < F.call(bi::gamepad_get_device_count); ++i) {
        if (F.call(bi::gamepad_is_connected, i)) {
            device = i;
            break;
        }
    }
    for (Val i = 0; i < F.g(v::buttoncount); ++i) F.g(v::prevbuttonspressed).at(i) = F.g(v::buttonspressed)[i];
    F.g(v::anybuttonpressed) = 0;
    if (!F.g(v::gamepad)) return;

    F.call(bi::gamepad_set_button_threshold, device, kStickThreshold);
    const Val lh = F.call(bi::gamepad_axis_value, device, k::gp_axislh);
    const Val lv = F.call(bi::gamepad_axis_value, device, k::gp_axislv);
    const Val rh = F.call(bi::gamepad_axis_value, device, k::gp_axisrh);
    const Val rv = F.call(bi::gamepad_axis_value, device, k::gp_axisrv);
    const Val ld = F.call(bi::point_direction, 0, 0, lh, lv);
    const Val rd = F.call(bi::point_direction, 0, 0, rh, rv);
    FeedStick(F, lh, lv, ld, pad::LStickLeft, pad::LStickRight, pad::LStickUp, pad::LStickDown);
    FeedStick(F, rh, rv, rd, pad::RStickLeft, pad::RStickRight, pad::RStickUp, pad::RStickDown);

    struct Button {
        int32_t index;
        gs::Real constant;
    };
    static constexpr Button kButtons[] = {
        {pad::Face3, k::gp_face3},           {pad::Face1, k::gp_face1},
        {pad::Face2, k::gp_face2},           {pad::Face4, k::gp_face4},
        {pad::ShoulderL, k::gp_shoulderl},   {pad::ShoulderR, k::gp_shoulderr},
        {pad::Select, k::gp_select},         {pad::Start, k::gp_start},
        {pad::PadLeft, k::gp_padl},          {pad::PadDown, k::gp_padd},
        {pad::PadRight, k::gp_padr},         {pad::PadUp, k::gp_padu},
        {pad::ShoulderLB, k::gp_shoulderlb}, {pad::ShoulderRB, k::gp_shoulderrb},
        {pad::StickL, k::gp_stickl},         {pad::StickR, k::gp_stickr},
    };
    for (const Button& b : kButtons)
        F.script(krl_Script_update_digital_button, device, pad::Code(b.index), b.constant);
}

// update_analogue_button(code, state): a direction that was blocked stays
// blocked (-1) while it is held.
GS_SCRIPT(update_analogue_button) {
    const Val index = -F.arg(0);
    Val state = F.arg(1);
    if (F.g(v::prevbuttonspressed)[index] == -1 && state) state = -1;
    F.g(v::buttonspressed).at(index) = state;
    if (state) F.g(v::anybuttonpressed) = 1;
}

// update_digital_button(device, code, button): the same for a pad button.
GS_SCRIPT(update_digital_button) {
    const Val index = -F.arg(1);
    Val state = gs::b(F.g(v::gamepad) && F.call(bi::gamepad_button_check, F.arg(0), F.arg(2)) > 0.5);
    if (F.g(v::prevbuttonspressed)[index] == -1 && state) state = -1;
    F.g(v::buttonspressed).at(index) = state;
    if (state) F.g(v::anybuttonpressed) = 1;
}
