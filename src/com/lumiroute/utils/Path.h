// The promotion server's two base addresses, from the build's settings: the API (a route is
// appended directly) and the folder of its pictures.
#pragma once

#include <string>

class Path {
 public:
  // The API base address (ends with "index.php?r=").
  static std::string url();
  // The picture of this file name under the image base address. The name is percent-encoded
  // (a "/" between parts stays), so that a server's name cannot change what is asked for.
  static std::string icon(const std::string& fileName);
};
