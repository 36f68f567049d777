// shader TiltShiftMerge
// Blends the sharp picture with its blurred levels by the blur-amount mask. The mask is square and centred
// on the picture: "_MaskUvOffset" (scale xy, offset zw) places it, "_SizeRate" corrects for the target being
// rounded up from the exact drawing size, and its edge values reach past it (clamped) on long screens.
// Pass 0: one level ("_MargeTex0"); pass 1: two levels, the half-size level up to amount 0.5, then toward
// the quarter-size one ("_MargeTex1").
// pass OneLevel
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
// include rendering/TiltShiftMask.glsl
uniform sampler2D _MargeTex0;
void main() {
    vec3 sharp = texture(_MainTex, vUV).rgb;
    vec3 blur0 = texture(_MargeTex0, vUV).rgb;
    outColor = vec4(mix(sharp, blur0, BlurAmount()), 1.0);
}
// pass TwoLevels
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
// include rendering/TiltShiftMask.glsl
uniform sampler2D _MargeTex0;
uniform sampler2D _MargeTex1;
void main() {
    float a = BlurAmount();
    vec3 sharp = texture(_MainTex, vUV).rgb;
    vec3 blur0 = texture(_MargeTex0, vUV).rgb;
    vec3 blur1 = texture(_MargeTex1, vUV).rgb;
    vec3 c = a < 0.5 ? mix(sharp, blur0, a * 2.0) : mix(blur0, blur1, a * 2.0 - 1.0);
    outColor = vec4(c, 1.0);
}
