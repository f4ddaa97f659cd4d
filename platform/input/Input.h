#pragma once
#include "platform/core/Subsystem.h"
#include "platform/input/Key.h"
#include "platform/input/Touch.h"

#include <bitset>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <variant>
#include <vector>

namespace fl {

// Touches, keys and motion sensors. Everything is injected (by the windowed frontend, play
// scripts and tests) and takes effect at step 1 of the next frame, so every hook of a frame sees
// the same state. A touch shows Began and Ended in frames of their own: an end injected in the
// frame its touch began is applied one frame later (likewise a key released in the frame it went
// down), so nothing is missed by code that looks once per frame.
class Input : public Subsystem {
  public:
    static constexpr glm::vec2 kReferenceSize{1920, 1080};

    Input();

    // Step 1: applies what was injected since the last frame.
    void pollInput(World&) override;

    // --- Reading: the state of the current frame.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const; // throws the engine's error when out of range
    const std::vector<Touch>& touches() const { return touches_; }
    const Touch* findTouch(int id) const; // nullptr when that finger is not down

    bool keyHeld(Key k) const { return held_[idx(k)]; }
    bool keyDown(Key k) const { return down_[idx(k)]; } // went down this frame
    bool keyUp(Key k) const { return up_[idx(k)]; }     // went up this frame
    bool anyKeyDown() const { return down_.any(); }
    const std::string& typedText() const { return typed_; } // text typed this frame

    // Tilt: the acceleration of the device in g; lying flat, screen up, it reads (0, 0, -1).
    glm::vec3 acceleration() const { return acceleration_; }

    // Gyroscope. While it is not enabled every reading is zero (identity attitude).
    bool gyroEnabled() const { return gyroEnabled_; }
    void setGyroEnabled(bool enabled) { gyroEnabled_ = enabled; }
    glm::vec3 gyroRotationRate() const { return gyroEnabled_ ? rotationRate_ : glm::vec3(0); }
    glm::vec3 gyroRotationRateUnbiased() const {
        return gyroEnabled_ ? rotationRateUnbiased_ : glm::vec3(0);
    }
    glm::quat gyroAttitude() const { return gyroEnabled_ ? attitude_ : glm::quat(1, 0, 0, 0); }
    // Sensor readings follow the screen orientation (a setting the game turns on; recorded).
    bool compensateSensors() const { return compensateSensors_; }
    void setCompensateSensors(bool on) { compensateSensors_ = on; }

    // --- Injection: applied at step 1 of the next frame.
    void injectTouch(int id, TouchPhase phase, glm::vec2 position);
    // A finger down this frame and up the next at `position`; returns the touch id it used (the
    // smallest free one from 1: id 0 belongs to the mouse).
    int tap(glm::vec2 position);
    void pressKey(Key k);
    void releaseKey(Key k);
    void tapKey(Key k); // down this frame, up the next
    void typeText(std::string text);
    void setAcceleration(glm::vec3 a) { staged_.acceleration = a; }
    // Sets both the raw and the unbiased rate (radians per second, device axes).
    void setGyroRotationRate(glm::vec3 rate) {
        staged_.rotationRate = rate;
        staged_.rotationRateUnbiased = rate;
    }
    void setGyroRotationRateUnbiased(glm::vec3 rate) { staged_.rotationRateUnbiased = rate; }
    void setGyroAttitude(glm::quat q) { staged_.attitude = q; }

    // The desktop mouse is touch 0: pressing begins it, moving while pressed moves it.
    void mouseButton(bool down, glm::vec2 position);
    void mouseMove(glm::vec2 position);
    bool mouseDown() const {
        return mouseDown_;
    } // the mouse's press reached (or will reach) the game

    // Something else has the screen (a full-screen ad): at each step 1 where `held` answers
    // true, what was injected is dropped, fingers that were down are cancelled and held keys go
    // up, so the game sees no touch or key until it answers false again. Sensors go on.
    void holdWhile(std::function<bool()> held) { hold_ = std::move(held); }

  private:
    struct TouchEvent {
        int id;
        TouchPhase phase;
        glm::vec2 position;
    };
    struct KeyEvent {
        Key key;
        bool down;
    };
    struct TextEvent {
        std::string text;
    };
    using Event = std::variant<TouchEvent, KeyEvent, TextEvent>;
    struct Sensors {
        glm::vec3 acceleration{0, 0, -1};
        glm::vec3 rotationRate{0};
        glm::vec3 rotationRateUnbiased{0};
        glm::quat attitude{1, 0, 0, 0};
    };

    static size_t idx(Key k) { return static_cast<size_t>(k); }
    Touch* touchById(int id);
    bool idInUse(int id) const;
    bool apply(const TouchEvent& e); // false: must wait for the next frame
    bool apply(const KeyEvent& e);
    void applyPending();
    void holdAll();

    std::vector<Touch> touches_;
    std::vector<glm::vec2> frameStart_; // position of touches_[i] at the start of the frame
    std::vector<int> changedIds_;       // touches that began or ended in this poll
    std::vector<int> waitingIds_;       // touches with an event held back to the next poll
    std::bitset<kKeyCount> held_, down_, up_, keyChanged_, keyWaiting_;
    std::string typed_;
    std::vector<Event> pending_, carried_;
    Sensors staged_;
    glm::vec3 acceleration_{0, 0, -1};
    glm::vec3 rotationRate_{0};
    glm::vec3 rotationRateUnbiased_{0};
    glm::quat attitude_{1, 0, 0, 0};
    bool gyroEnabled_ = false;
    bool compensateSensors_ = false;
    bool mouseDown_ = false;
    std::function<bool()> hold_;
};

} // namespace fl
