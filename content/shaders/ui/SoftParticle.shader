// shader SoftParticle
// The loading screen's floating specks: camera-facing quads drawn as soft round glows that lighten what is
// behind them. The vertex colour (start colour times colour over lifetime) is multiplied by "_TintColor",
// which the loading screen fades with the screen, so that live particles fade too.
// pass Additive
// blend SrcAlpha One Zero One
// zwrite off
// cull Off
// vertex
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = _MatrixVP * (_ObjectToWorld * vec4(aPos, 1.0));
}
// fragment
in vec2 vUV;
in vec4 vColor;
out vec4 outColor;
uniform vec4 _TintColor;
void main() {
    // Brightest in the middle, gone at the rim.
    float r = length(vUV * 2.0 - 1.0);
    float glow = pow(clamp(1.0 - r, 0.0, 1.0), 1.6);
    outColor = vColor * _TintColor * vec4(1.0, 1.0, 1.0, glow);
}
