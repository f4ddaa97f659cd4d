/*
 * Moves a load to a new state and sets its progress and error to match.
 */
#include "platform/scene/SceneLoad.h"

namespace fl {

void SceneLoad::moveTo(State s, std::string error) {
    state_ = s;
    if (s == State::Ready) progress_ = 0.9f;
    if (s == State::Done) progress_ = 1.0f;
    error_ = std::move(error);
}

} // namespace fl
