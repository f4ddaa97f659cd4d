#pragma once

namespace fl {

// What the traffic takes from the run: the seed of its choices (`--seed`), so the same run gives
// the same traffic. Provided to the world; without it the seed is 1.
struct TrafficSettings {
    unsigned seed = 1;
};

} // namespace fl
