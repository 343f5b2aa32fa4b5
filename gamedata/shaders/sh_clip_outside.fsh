// The clip shader turned inside out: draws only where the mask "u_mask" is
// transparent. Its samplers and uniforms are declared as in sh_clip, in the
// same order, because the game looks them up on sh_clip.
varying vec2 v_vTexcoord;
varying vec4 v_vColour;
varying vec2 v_vRoomPos;

uniform sampler2D kr_BaseTexture;
uniform sampler2D u_mask;
uniform vec4 u_rect;

void main() {
    vec2 uv = clamp((v_vRoomPos - u_rect.xy) / u_rect.zw, 0.0, 1.0);
    float mask = texture2D(u_mask, uv).a;
    vec4 colour = v_vColour * texture2D(kr_BaseTexture, v_vTexcoord);
    gl_FragColor = vec4(colour.rgb, colour.a * (1.0 - mask));
}
