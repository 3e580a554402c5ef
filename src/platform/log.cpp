/*
 * Collects log lines in one in-memory list, echoing them to standard error unless silenced, or
 * hands them to the calling thread's innermost LogCapture.
 */
#include "platform/log.h"

#include <cstdio>
#include <cstdlib>

namespace pf {
namespace {
std::vector<std::string>& lines() {
  static std::vector<std::string> l;
  return l;
}
bool& echo() {
  static bool e = std::getenv("COLOURING_QUIET_LOG") == nullptr;
  return e;
}
thread_local LogCapture* capture = nullptr;
}  // namespace

// Captures nest, so they must end in the reverse order of their creation.
LogCapture::LogCapture() : previous_(capture) { capture = this; }
LogCapture::~LogCapture() { capture = previous_; }
std::vector<std::string> LogCapture::take() { return std::move(lines_); }

void devLog(const std::string& line) {
  if (capture) {
    capture->lines_.push_back(line);
    return;
  }
  auto& l = lines();
  // Dropping 1,000 at once, from 10,000 to 9,000, avoids shifting the whole list on each new line.
  if (l.size() >= 10000) l.erase(l.begin(), l.begin() + 1000);
  l.push_back(line);
  if (echo()) std::fprintf(stderr, "%s\n", line.c_str());
}
const std::vector<std::string>& logLines() { return lines(); }
void clearLog() { lines().clear(); }
void setLogEcho(bool e) { echo() = e; }
bool logContains(const std::string& fragment) {
  for (auto& l : lines())
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace pf
