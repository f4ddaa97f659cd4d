#pragma once
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

#include <string>
#include <string_view>
#include <vector>

namespace fl {

class Behaviour;
struct OpInfo;
struct Time;
class World;

// Delayed and repeating calls, and running timed sequences; run once a frame after onFrame.
class Scheduler {
  public:
    void invoke(Behaviour& target, const OpInfo& op, double due, float period, bool repeating);
    void cancelInvoke(const Behaviour& target, std::string_view op); // empty op: all of them
    bool isInvoking(const Behaviour& target, std::string_view op) const;

    void start(Behaviour& owner, std::string name, Sequence seq, const Time& clock, World& world);
    void stop(const Behaviour& owner, std::string_view name); // empty name: all of them
    void stopAllOf(const Object& owner);                      // the owner was deactivated/destroyed

    void run(const Time& clock, World& world);
    size_t pendingCalls() const { return calls_.size(); }
    size_t runningSequences() const { return sequences_.size(); }

  private:
    struct Call {
        Ref<Behaviour> target;
        const OpInfo* op;
        double due;
        float period;
        bool repeating;
        bool cancelled;
    };
    struct Running {
        Ref<Behaviour> owner;
        uint32_t ownerIndex;
        std::string name;
        Sequence seq;
        bool stopped;
    };
    std::vector<Call> calls_;
    std::vector<Running> sequences_;
    uint64_t goneSeen_ = 0; // Object::goneCount() when the sequences were last looked at
};

} // namespace fl
