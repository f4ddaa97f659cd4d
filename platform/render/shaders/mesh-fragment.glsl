in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLight;
in float vEmissive;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uShadowTexel;
layout(location = 0) out vec4 fragColor;
// SHADOW (0 none, 1 hard, 2 soft) and TEXTURED are set per program: a branch a software
// renderer would pay for on every pixel is not there at all.
float shadowAt(vec3 p) {
#if SHADOW == 0
    return 1.0;
#else
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float z = p.z - 0.0015;
#if SHADOW == 1
    return texture(uShadow, vec3(p.xy, z));
#else
    float t = uShadowTexel;
    float s = texture(uShadow, vec3(p.xy + vec2(-t, -t), z)) +
              texture(uShadow, vec3(p.xy + vec2(t, -t), z)) +
              texture(uShadow, vec3(p.xy + vec2(-t, t), z)) +
              texture(uShadow, vec3(p.xy + vec2(t, t), z));
    return s * 0.25;
#endif
#endif
}
void main() {
#if TEXTURED
    vec4 albedo = texture(uTex, vUv) * vColor;
#else
    vec4 albedo = vColor;
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 l = -uSunDir;
    float ndl = max(dot(n, l), 0.0);
    vec3 lp = vLight.xyz / vLight.w * 0.5 + 0.5;
    float lit = ndl > 0.0 ? shadowAt(lp) : 0.0;
    vec3 ambient = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
    vec3 v = normalize(uCamPos - vWorld);
    vec3 h = normalize(l + v);
    float specular = pow(max(dot(n, h), 0.0), 32.0) * 0.25 * lit;
    vec3 c = albedo.rgb * (ambient + uSunColor * ndl * lit) + uSunColor * specular;
    c += albedo.rgb * vEmissive;
    float d = length(uCamPos - vWorld) * uFogDensity;
    float fog = 1.0 - exp(-d * d);
    fragColor = vec4(mix(c, uFogColor, clamp(fog, 0.0, 1.0)), albedo.a);
}
