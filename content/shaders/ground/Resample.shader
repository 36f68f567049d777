// shader HeightResample
// Size changes of the ground height. Pass 0: encoded, doubled (128 to 256). Pass 1: encoded copy.
// Pass 2: the float first drawing (e directly) halved and encoded (256 to 128). Pass 3: encoded 128 to the
// 64 x 64 height texture, texel (x, y) holding the height at UV (x / 64, y / 64), the corner of the texel.
// pass Double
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
void main() { outColor = EncodeHeight(HeightAt(_MainTex, vUV * vec2(textureSize(_MainTex, 0)))); }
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
void main() { outColor = texture(_MainTex, vUV); }
// pass HalveFirstDrawing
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
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy) * 2;
    float e = texelFetch(_MainTex, p, 0).r + texelFetch(_MainTex, p + ivec2(1, 0), 0).r +
              texelFetch(_MainTex, p + ivec2(0, 1), 0).r + texelFetch(_MainTex, p + ivec2(1, 1), 0).r;
    outColor = EncodeHeight(e * 0.25);
}
// pass ToHeightMap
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
void main() {
    // UV x / 64 of the 64-texel map is texel position 2x of the 128 source: between its texels 2x-1 and 2x.
    vec2 corner = floor(gl_FragCoord.xy) / 64.0;
    outColor = EncodeHeight(HeightAt(_MainTex, corner * vec2(textureSize(_MainTex, 0))));
}
