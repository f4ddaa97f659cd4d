in vec2 vCorner;
in vec4 vColor;
in float vFog;
uniform vec3 uFogColor;
uniform int uGlow;
layout(location = 0) out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = smoothstep(1.0, 0.15, r) * vColor.a;
    if (a <= 0.003) discard;
    if (uGlow == 1)
        fragColor = vec4(vColor.rgb * a * (1.0 - vFog), 1.0);
    else
        fragColor = vec4(mix(vColor.rgb, uFogColor, vFog), a);
}
