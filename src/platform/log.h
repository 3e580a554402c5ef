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

}  // namespace pf
