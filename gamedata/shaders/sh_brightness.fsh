// Textured drawing (sprites, text, surfaces) with the player's brightness:
// "Position" is added to every colour channel (0 leaves the picture as it is).
varying vec2 v_vTexcoord;
varying vec4 v_vColour;

uniform sampler2D kr_BaseTexture;
uniform float Position;

void main() {
    vec4 colour = v_vColour * texture2D(kr_BaseTexture, v_vTexcoord);
    gl_FragColor = vec4(clamp(colour.rgb + vec3(Position), 0.0, 1.0), colour.a);
}
