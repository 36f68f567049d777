// shader MenuBGBlur
// Four-tap blur for the menu background: the average of the four diagonal neighbours "_Offset" texels of
// the source away. Pass 1 also darkens and firms the result: colour * "_Mul" + "_Add" (clamped), so menu
// text stays readable over it.
// pass Blur
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
// include rendering/FourTap.glsl
void main() { outColor = vec4(FourTap(), 1.0); }
// pass BlurAdjust
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
// include rendering/FourTap.glsl
uniform float _Mul;
uniform float _Add;
void main() { outColor = vec4(clamp(FourTap() * _Mul + _Add, 0.0, 1.0), 1.0); }
