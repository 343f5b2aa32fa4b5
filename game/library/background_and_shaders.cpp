// Background colour and shaders (code/library_a.def): the blend colour of a
// room layer's background, the drawing shaders with the brightness setting,
// and the clip shaders that draw through a mask surface.
#include "game/identity/identity.h"

// ([layer name]) -> the blend colour of the background of that layer
// ("Background" by default); -1 when there is no such layer or background.
GS_SCRIPT(get_bg_color) {
    gs::Val name = lay::Background;
    if (F.argc() >= 1) name = F.arg(0);
    const gs::Val layer = F.call(bi::layer_get_id, name);
    const gs::Val background = F.call(bi::layer_background_get_id, layer);
    return F.ret(F.call(bi::layer_background_get_blend, background));
}

// (colour [, layer name]): sets the blend colour of that layer's background
// ("Background" by default); nothing when there is none.
GS_SCRIPT(set_bg_color) {
    gs::Val name = lay::Background;
    if (F.argc() >= 2) name = F.arg(1);
    const gs::Val layer = F.call(bi::layer_get_id, name);
    const gs::Val background = F.call(bi::layer_background_get_id, layer);
    F.call(bi::layer_background_blend, background, F.arg(0));
}

// (shader, uniform name, value): sets the shader (after flushing what was
// drawn before) and its float uniform, looked up on every call into the
// caller's variable uniform. Nothing without shader support.
GS_SCRIPT(shader) {
    if (!F.g(v::shaderssupported)) return;
    const gs::Val index = F.arg(0);
    gs::shader_reset(F);
    gs::shader_set(F, index);
    F.me(v::uniform) = F.call(bi::shader_get_uniform, index, F.arg(1));
    gs::shader_set_uniform_f(F, F.me(v::uniform), F.arg(2));
}

// (mode): mode 1 (textured drawing) sets the brightness shader, any other
// mode (primitives) the brightness shader for shapes, each with the
// brightness setting as its uniform "Position".
GS_SCRIPT(shadermode) {
    const gs::Val shader = F.arg(0) == 1 ? gs::Val(sh::sh_brightness) : gs::Val(sh::sh_brightness_shapes);
    F.script(krl_Script_shader, shader, "Position", F.g(v::brightness));
}

// ([inside [, mask surface]]): sets the clip shader (the outside one when
// inside is given and false) with the mask (global clip_mask by default)
// centred on the caller's (clip_x, clip_y) at its own size. The shader stays
// set for what the caller draws next.
GS_SCRIPT(scr_applyclipshader) {
    gs::Val surface = F.g(v::clip_mask);
    if (F.argc() >= 2) surface = F.arg(1);
    if (!F.g(v::shaderssupported)) return;
    const gs::Val w = F.call(bi::surface_get_width, surface);
    const gs::Val h = F.call(bi::surface_get_height, surface);
    const gs::Val hw = w / 2, hh = h / 2;
    if (F.argc() >= 1 && !F.arg(0))
        gs::shader_set(F, sh::sh_clip_outside);
    else
        gs::shader_set(F, sh::sh_clip);
    // Both clip shaders declare the mask and the rectangle alike, so they are
    // looked up on sh_clip whichever is set.
    const gs::Val sampler = F.call(bi::shader_get_sampler_index, sh::sh_clip, "u_mask");
    F.call(bi::texture_set_stage, sampler, F.call(bi::surface_get_texture, surface));
    const gs::Val rect = F.call(bi::shader_get_uniform, sh::sh_clip, "u_rect");
    gs::shader_set_uniform_f(F, rect, F.me(v::clip_x) - hw, F.me(v::clip_y) - hh, w, h);
}
