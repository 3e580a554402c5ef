// Printing from a worker: a print server that takes the connection and then says nothing must
// not hold up the game; the outcome comes back on the loop once the server gives up.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/device/print.h"
#include "platform/display/bitmap.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace {

// Listens on 127.0.0.1, accepts one connection and holds it, silent, until released.
class SilentServer {
 public:
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      int c = ::accept(fd_, nullptr, nullptr);
      accepted_ = true;
      while (!released_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (c >= 0) ::close(c);
    });
  }
  ~SilentServer() {
    release();
    ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }
  bool accepted() const { return accepted_; }
  // Closes the held connection and stops listening.
  void release() {
    released_ = true;
    ::shutdown(fd_, SHUT_RDWR);
  }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> accepted_{false}, released_{false};
  std::thread thread_;
};

TEST(PrintWorker, ASilentPrintServerDoesNotHoldUpTheLoop) {
  SilentServer server;
  ASSERT_GT(server.port(), 0);
  pf::setPrintServer("127.0.0.1:" + std::to_string(server.port()));
  pf::Runtime runtime;
  std::optional<bool> outcome;
  auto page = std::make_shared<pf::BitmapData>(40, 30, false, 0xFFFF0000);
  pf::printInBackground(runtime, {page},
                        [&](pf::PrintOutcome o) { outcome = o == pf::PrintOutcome::Sent; });
  // The worker is now waiting for the server's answer; the game goes on meanwhile.
  while (!server.accepted()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  runtime.runFrames(30);
  EXPECT_EQ(runtime.frameCount(), 30u);
  EXPECT_FALSE(outcome) << "the outcome came before the server answered";
  EXPECT_EQ(pf::printJobsInFlight(), 1);
  server.release();
  while (pf::printJobsInFlight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(outcome) << "the outcome runs on the loop, not on the worker";
  pf::clearLog();
  runtime.runFrames(1);
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(*outcome);
  EXPECT_TRUE(pf::logContains("[Print] ")) << "the worker's log lines reach the loop's log";
  pf::setPrintServer({});
}

TEST(PrintWorker, AnOutcomeAfterTheRuntimeIsGoneIsDropped) {
  SilentServer server;
  ASSERT_GT(server.port(), 0);
  pf::setPrintServer("127.0.0.1:" + std::to_string(server.port()));
  bool called = false;
  {
    pf::Runtime runtime;
    pf::printInBackground(runtime, {std::make_shared<pf::BitmapData>(4, 4)},
                          [&](pf::PrintOutcome) { called = true; });
    while (!server.accepted()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  server.release();
  while (pf::printJobsInFlight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(called);
  pf::setPrintServer({});
}

}  // namespace
