// Draws only where the mask "u_mask" is opaque. The mask covers the room
// rectangle "u_rect" (left, top, width, height); outside it the mask's edge
// carries on, so a mask with transparent edges clips to its shape and one with
// opaque edges lets everything beyond it through.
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
    gl_FragColor = vec4(colour.rgb, colour.a * mask);
}
