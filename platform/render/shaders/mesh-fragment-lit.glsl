in vec2 vUv;
in vec3 vBase;
in vec3 vSun;
in vec4 vShineFog;
in vec3 vLight;
in float vAlpha;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform vec3 uFogColor;
layout(location = 0) out vec4 fragColor;
// SHADOW (0 none, 1 one filtered tap) and TEXTURED are set per program, as in mesh-fragment.glsl.
void main() {
#if SHADOW == 0
    float lit = 1.0;
#else
    vec3 p = vLight;
    bool outside = p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0;
    float lit = outside ? 1.0 : texture(uShadow, vec3(p.xy, p.z - 0.0015));
#endif
#if TEXTURED
    vec4 albedo = texture(uTex, vUv);
    vec3 c = albedo.rgb * (vBase + vSun * lit) + vShineFog.rgb * lit;
    float a = albedo.a * vAlpha;
#else
    vec3 c = vBase + vSun * lit + vShineFog.rgb * lit;
    float a = vAlpha;
#endif
    fragColor = vec4(mix(c, uFogColor, vShineFog.a), a);
}
