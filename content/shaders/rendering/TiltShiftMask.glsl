// Inputs of the tilt-shift merge and the blur amount at this pixel, from the mask's red channel.
in vec2 vUV;
out vec4 outColor;
uniform sampler2D _MainTex;
uniform sampler2D _MargeAmountTex;
uniform vec4 _MaskUvOffset;
uniform vec4 _SizeRate;
float BlurAmount() {
    vec2 rate = _SizeRate.x > 0.0 ? _SizeRate.xy : vec2(1.0);
    vec2 uv = (vUV - 0.5) * rate + 0.5;
    return clamp(texture(_MargeAmountTex, uv * _MaskUvOffset.xy + _MaskUvOffset.zw).r, 0.0, 1.0);
}
