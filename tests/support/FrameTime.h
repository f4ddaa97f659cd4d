#pragma once

namespace fl::test {

// One frame of the game at 60 Hz: the step most tests drive a world with.
inline constexpr float kDt = 1.0f / 60;

// Frames of 1/8 s: exact in binary, so frame k runs at exactly k/8 s and "the frame an event
// falls due in" is plain arithmetic (advert latencies, remote answers, analytics tasks).
inline constexpr float kExactDt = 0.125f;

} // namespace fl::test
