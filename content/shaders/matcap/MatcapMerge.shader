// shader MatcapMerge
// Blends two matcap looks: "_Lerp" 0 gives the source, 1 gives "_SubTex".
// pass Merge
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
in vec2 vUV;
out vec4 outColor;
uniform sampler2D _MainTex;
uniform sampler2D _SubTex;
uniform float _Lerp;
void main() { outColor = mix(texture(_MainTex, vUV), texture(_SubTex, vUV), clamp(_Lerp, 0.0, 1.0)); }
