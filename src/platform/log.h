// The developer log: diagnostic lines with a bracketed component prefix ("[Art] ...").
// Lines go to standard error and to an in-memory list that tests can read.
#pragma once

#include <string>
#include <vector>

namespace pf {

void devLog(const std::string& line);
// Lines logged since the last clearLog(), oldest first (at most the last 10,000).
const std::vector<std::string>& logLines();
void clearLog();
// Silences the copy to standard error (tests that expect many lines use it).
void setLogEcho(bool echo);
bool logContains(const std::string& fragment);

// While one lives, the lines its thread logs are kept in it instead of the log (which belongs
// to the game thread): a worker takes them and posts them to the loop to be logged there.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<std::string> take();

 private:
  friend void devLog(const std::string& line);
  std::vector<std::string> lines_;
  LogCapture* previous_;
};

}  // namespace pf
