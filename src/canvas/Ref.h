// A weak reference to a display object that reads like a plain pointer: null once the object
// is gone. Shared state keeps its links to screen clips this way, since the clips of the
// colouring and show screens are created anew while that state outlives them.
#pragma once

#include <memory>

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(const std::shared_ptr<T>& p) : w_(p) {}  // NOLINT: converting on purpose
  Ref& operator=(const std::shared_ptr<T>& p) {
    w_ = p;
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    w_.reset();
    return *this;
  }
  T* get() const { return w_.lock().get(); }
  std::shared_ptr<T> lock() const { return w_.lock(); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return !w_.expired(); }
  void reset() { w_.reset(); }

 private:
  std::weak_ptr<T> w_;
};
