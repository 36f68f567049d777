// shader MenuBG
// The menu background: the frozen game behind a menu, over the whole screen whatever the object's
// transform. Without "USE_BLUR_BG_MIX" it shows the blurred, darkened picture "_MenuBGBlur"; with it, the
// sharp picture "_MenuBGNonBlur" blended toward the blurred one by "_BlurBGMixCoef" (0 sharp .. 1 blurred),
// which the menu controller animates as a menu opens and closes. With "USE_MIX_BG" the result is laid over
// the live game with opacity "_MixCoef" instead of covering it.
// pass MenuBG
// blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
// zwrite off
// ztest Always
// cull Off
// keywords USE_BLUR_BG_MIX USE_MIX_BG
// vertex
layout(location = 0) in vec3 aPos;
out vec2 vUV;
void main() {
    // The unit grid lies in x/z from -0.5 to 0.5: stretch it over the screen.
    vec2 p = aPos.xz * 2.0;
    vUV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
// fragment
in vec2 vUV;
out vec4 outColor;
uniform sampler2D _MenuBGNonBlur;
uniform sampler2D _MenuBGBlur;
uniform float _BlurBGMixCoef;
uniform float _MixCoef;
void main() {
    vec3 blur = texture(_MenuBGBlur, vUV).rgb;
#ifdef USE_BLUR_BG_MIX
    vec3 c = mix(texture(_MenuBGNonBlur, vUV).rgb, blur, clamp(_BlurBGMixCoef, 0.0, 1.0));
#else
    vec3 c = blur;
#endif
#ifdef USE_MIX_BG
    float a = clamp(_MixCoef, 0.0, 1.0);
#else
    float a = 1.0;
#endif
    outColor = vec4(c, a);
}
