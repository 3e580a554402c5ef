// Shared helpers of the fuzz targets: a quiet developer log and a reader that splits the
// fuzzer's bytes into the choices and values a target needs.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/log.h"

namespace fuzz {

// The log keeps its in-memory lines (targets may look at them) but prints nothing.
inline void quietLog() {
  static const bool once = [] {
    pf::setLogEcho(false);
    return true;
  }();
  (void)once;
  pf::clearLog();
}

// Reads the input front to back; past the end every read gives zeros or empty text.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), left_(size) {}
  bool empty() const { return left_ == 0; }
  uint8_t byte() {
    if (!left_) return 0;
    --left_;
    return *p_++;
  }
  double number() {
    double d = 0;
    if (left_ >= sizeof d) {
      std::memcpy(&d, p_, sizeof d);
      p_ += sizeof d;
      left_ -= sizeof d;
    }
    return d;
  }
  // Text up to the next NUL byte (which is consumed), or to the end.
  std::string text() {
    const void* z = std::memchr(p_, 0, left_);
    size_t n = z ? size_t(static_cast<const uint8_t*>(z) - p_) : left_;
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    left_ -= n;
    if (left_) {
      ++p_;
      --left_;
    }
    return s;
  }
  std::string rest() {
    std::string s(reinterpret_cast<const char*>(p_), left_);
    p_ += left_;
    left_ = 0;
    return s;
  }

 private:
  const uint8_t* p_;
  size_t left_;
};

}  // namespace fuzz
