// The local publisher services (tools/publisher/) for one test: started on a free port of
// 127.0.0.1 with a temporary root, stopped (and its root removed) at the end.
//
//   pf::testing::PublisherServer server;
//   ASSERT_TRUE(server.running());
//   config::setServicesBase(server.base());
//   server.control({{"route", "getAuth/index"}, {"status", 500}});
//   ... run the game ...
//   nlohmann::json reports = server.reports();   // every report received, in order
//
// The helper talks to the server with blocking requests of its own, never through pf::net, so
// it works with or without a runtime and never moves a clock. See docs/services.md for the
// routes and the control keys.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace pf::testing {

class PublisherServer {
 public:
  PublisherServer();
  ~PublisherServer();
  PublisherServer(const PublisherServer&) = delete;
  PublisherServer& operator=(const PublisherServer&) = delete;

  // Whether the server started and told its port.
  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  // "http://127.0.0.1:PORT", the value for --services / config::setServicesBase.
  std::string base() const;
  // The folder where it records (reports.jsonl).
  const std::filesystem::path& root() const { return root_; }

  // POST /_control: sets scenarios (see docs/services.md); {} resets them. True when accepted.
  bool control(const nlohmann::json& scenario);
  // GET /_reports: every report received since the start or the last clearReports(), in order:
  // [{"route": "sendData/click", "method": "POST", "query": {...}, "form": {...},
  //   "raw": "the raw query or form text"}, ...]
  nlohmann::json reports();
  // GET /_requests: every request the server answered (reports, registration, lists, images,
  // pages), in order, in the same shape plus "path".
  nlohmann::json requests();
  // GET /_reset: forgets the reports and requests (scenarios stay).
  bool clearReports();

  // A blocking request to the server (for tests of the server itself): the status (0 when no
  // answer) and the body.
  struct Answer {
    int status = 0;
    std::string body;
    std::string contentType;
  };
  Answer get(const std::string& pathAndQuery);
  Answer post(const std::string& pathAndQuery, const std::string& body,
              const std::string& contentType = "application/x-www-form-urlencoded");

 private:
  pid_t pid_ = -1;
  int stdinFd_ = -1;
  int port_ = 0;
  std::filesystem::path root_;
};

}  // namespace pf::testing
