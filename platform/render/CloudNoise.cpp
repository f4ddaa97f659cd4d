#include "platform/render/CloudNoise.h"

#include <algorithm>
#include <cmath>

namespace fl {

namespace {

// Soft blobs on a 64² torus: white noise blurred twice, spread over 0..1.
std::vector<float> blobs(int n) {
    std::vector<float> base(size_t(n) * size_t(n));
    uint32_t seed = 2463534242u;
    for (float& v : base) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        v = float(seed & 0xffff) / 65535.0f;
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<float> out(base.size());
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float sum = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        sum += base[size_t(((y + dy + n) % n) * n + (x + dx + n) % n)];
                out[size_t(y * n + x)] = sum / 25.0f;
            }
        base.swap(out);
    }
    const auto [lo, hi] = std::minmax_element(base.begin(), base.end());
    const float l = *lo, range = std::max(*hi - *lo, 1e-6f);
    for (float& v : base) v = (v - l) / range;
    return base;
}

// Bilinear, wrapping, at (u, v) in tiles, as a GL_LINEAR and GL_REPEAT lookup would give it.
float sample(const std::vector<float>& t, int n, float u, float v) {
    const float x = u * float(n) - 0.5f, y = v * float(n) - 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    const float ax = x - fx, ay = y - fy;
    auto at = [&](int i, int j) { return t[size_t(((j % n + n) % n) * n + (i % n + n) % n)]; };
    const int i = int(fx), j = int(fy);
    return (at(i, j) * (1 - ax) + at(i + 1, j) * ax) * (1 - ay) +
           (at(i, j + 1) * (1 - ax) + at(i + 1, j + 1) * ax) * ay;
}

} // namespace

std::vector<uint8_t> cloudNoise(int size) {
    constexpr int n = 64;
    const std::vector<float> b = blobs(n);
    std::vector<uint8_t> out(size_t(std::max(size, 0)) * size_t(std::max(size, 0)));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size), v = (float(y) + 0.5f) / float(size);
            const float f = sample(b, n, u, v) * 0.65f + sample(b, n, 3 * u, 3 * v) * 0.35f;
            out[size_t(y * size + x)] = uint8_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255));
        }
    return out;
}

} // namespace fl
