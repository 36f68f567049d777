// shader WaterSim
// One step of the flush water on the encoded ground height: a damped wave equation. The source ("_MainTex")
// is the current state, "_SubTex" the previous one, both 128 x 128; the result is the next state. The edges
// reflect (taps are clamped to the texture).
// pass Step
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
// include ground/Height.glsl
in vec2 vUV;
out vec4 outColor;
uniform sampler2D _MainTex;
uniform sampler2D _SubTex;
// Squared wave speed in texels per step (the scheme is stable below 0.5) and the share of the surface's
// velocity kept from one step to the next.
const float WAVE_C2 = 0.3;
const float DAMPING = 0.985;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    float cur = TexelHeight(_MainTex, p);
    float pre = TexelHeight(_SubTex, p);
    float lap = TexelHeight(_MainTex, p + ivec2(1, 0)) + TexelHeight(_MainTex, p - ivec2(1, 0)) +
                TexelHeight(_MainTex, p + ivec2(0, 1)) + TexelHeight(_MainTex, p - ivec2(0, 1)) - 4.0 * cur;
    outColor = EncodeHeight(cur + (cur - pre) * DAMPING + WAVE_C2 * lap);
}
