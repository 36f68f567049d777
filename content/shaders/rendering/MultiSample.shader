// shader TiltShiftMultiSample
// A four-tap box blur for the tilt-shift levels: the average of the four diagonal neighbours "_Offset"
// texels of the source away. Drawn into a half-size target it halves the picture and blurs it at once.
// pass Blur
// ztest Always
// zwrite off
// cull Off
// vertex
// include ground/Fullscreen.glsl
// fragment
// include rendering/FourTap.glsl
void main() { outColor = vec4(FourTap(), 1.0); }
