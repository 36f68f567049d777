// The average of the four diagonal neighbours "_Offset" texels of "_MainTex" away.
in vec2 vUV;
out vec4 outColor;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _Offset;
vec3 FourTap() {
    vec2 d = _MainTex_TexelSize.xy * _Offset;
    return 0.25 * (texture(_MainTex, vUV + vec2(-d.x, -d.y)).rgb + texture(_MainTex, vUV + vec2(d.x, -d.y)).rgb +
                   texture(_MainTex, vUV + vec2(-d.x, d.y)).rgb + texture(_MainTex, vUV + vec2(d.x, d.y)).rgb);
}
