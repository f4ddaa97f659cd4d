#pragma once
#include <cstddef>
#include <vector>

namespace fl {

// A walk over World's cached list of the components of one type, without a copy (see
// World::eachComponent for how long it holds).
template <class T> class ComponentRange {
  public:
    class iterator {
      public:
        explicit iterator(std::vector<void*>::const_iterator at) : at_(at) {}
        T* operator*() const { return static_cast<T*>(*at_); }
        iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const iterator&) const = default;

      private:
        std::vector<void*>::const_iterator at_;
    };

    explicit ComponentRange(const std::vector<void*>& list) : list_(&list) {}
    iterator begin() const { return iterator(list_->begin()); }
    iterator end() const { return iterator(list_->end()); }
    size_t size() const { return list_->size(); }
    bool empty() const { return list_->empty(); }

  private:
    const std::vector<void*>* list_;
};

} // namespace fl
