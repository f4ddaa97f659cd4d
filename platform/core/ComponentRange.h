#pragma once
#include "platform/core/EngineError.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fl {

// A walk over World's cached list of the components of one type, without a copy (see
// World::eachComponent for how long it holds). Should the list be filled again during the walk
// (the scene changed and the same type was looked up inside it), the next step is an engine error
// rather than a read of what the list no longer holds.
template <class T> class ComponentRange {
  public:
    class iterator {
      public:
        iterator(std::vector<void*>::const_iterator at, const uint64_t* refills)
            : at_(at), refills_(refills), seen_(*refills) {}
        T* operator*() const { return static_cast<T*>(*at_); }
        iterator& operator++() {
            if (*refills_ != seen_)
                throw EngineError("the scene changed and its components were looked up again "
                                  "during a walk of World::eachComponent: a walk that changes the "
                                  "scene takes findComponents()'s copy");
            ++at_;
            return *this;
        }
        bool operator==(const iterator& o) const { return at_ == o.at_; }

      private:
        std::vector<void*>::const_iterator at_;
        const uint64_t* refills_;
        uint64_t seen_;
    };

    ComponentRange(const std::vector<void*>& list, const uint64_t& refills)
        : list_(&list), refills_(&refills) {}
    iterator begin() const { return iterator(list_->begin(), refills_); }
    iterator end() const { return iterator(list_->end(), refills_); }
    size_t size() const { return list_->size(); }
    bool empty() const { return list_->empty(); }

  private:
    const std::vector<void*>* list_;
    const uint64_t* refills_;
};

} // namespace fl
