// shader HeightPrepRead
// Copies the 64 x 64 height texture into a readable four-channel colour target (red and green carry it).
// pass Copy
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
in vec2 vUV;
out vec4 outColor;
uniform sampler2D _MainTex;
void main() { outColor = vec4(texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0).rg, 0.0, 1.0); }
