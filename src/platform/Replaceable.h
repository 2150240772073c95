// One process-wide service of the platform layer (the file system, the desktop) that tests can
// replace for a while.
#pragma once

#include <utility>

namespace tavrix {

template <typename Service>
class Replaceable {
  public:
    // The replacement in place, or nullptr for the real service.
    static Service*& Override() {
        static Service* replacement = nullptr;
        return replacement;
    }
    static Service& Current(Service& Real) {
        Service* r = Override();
        return r != nullptr ? *r : Real;
    }
};

// Puts Replacement in place for the lifetime of this object.
template <typename Service>
class ScopedReplacement {
  public:
    explicit ScopedReplacement(Service& Replacement)
        : previous_(std::exchange(Replaceable<Service>::Override(), &Replacement)) {}
    ~ScopedReplacement() { Replaceable<Service>::Override() = previous_; }
    ScopedReplacement(const ScopedReplacement&) = delete;
    ScopedReplacement& operator=(const ScopedReplacement&) = delete;

  private:
    Service* previous_;
};

}  // namespace tavrix
