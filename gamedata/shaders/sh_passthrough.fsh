// Draws as the default textured program does: the vertex colour times the
// base texture.
varying vec2 v_vTexcoord;
varying vec4 v_vColour;

uniform sampler2D kr_BaseTexture;

void main() {
    gl_FragColor = v_vColour * texture2D(kr_BaseTexture, v_vTexcoord);
}
