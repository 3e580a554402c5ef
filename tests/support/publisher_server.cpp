/*
 * Runs the publisher program as a child process for one test and talks to it over HTTP. The
 * constructor makes a temporary root, starts the child with pipes on its standard input and
 * output, and reads the port from its first line; a failure on the way leaves the port at 0, which
 * running() reports. Requests go through post(), which blocks until libcurl is done, and the
 * control and record methods build on it. The destructor closes the child's input to stop it,
 * waits for it, then removes the root.
 */
#include "support/publisher_server.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

extern char** environ;

namespace pf::testing {
namespace {

// libcurl calls this once per piece of the body and aborts the transfer if the returned count is
// not the size it passed.
size_t collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

}  // namespace

PublisherServer::PublisherServer() {
#ifdef PUBLISHER_EXE
  std::string tmpl =
      (std::filesystem::temp_directory_path() / "colouring-publisher-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in tmpl itself.
  if (char* made = mkdtemp(tmpl.data())) root_ = made;
  if (root_.empty()) return;

  int in[2], out[2];
  // Close-on-exec keeps the pipe ends out of the child, apart from the copies made as 0 and 1. If
  // the child held the write end of its own input, closing ours would never reach it.
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  std::string exe = PUBLISHER_EXE;
  std::string rootArg = root_.string();
  std::vector<std::string> args = {exe,      "--host", "127.0.0.1",   "--port", "0",
                                   "--root", rootArg,  "--idle-exit", "120",    "--stdin-exit"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int rc = posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(in[0]);
  // Our copy of the write end must go, or the read loop below would wait forever on a child that
  // died without a word.
  close(out[1]);
  if (rc != 0) {
    pid_ = -1;
    close(in[1]);
    close(out[0]);
    return;
  }
  stdinFd_ = in[1];
  // The first line is "listening on PORT".
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  const std::string prefix = "listening on ";
  if (line.rfind(prefix, 0) == 0) port_ = std::atoi(line.c_str() + prefix.size());
#endif
}

PublisherServer::~PublisherServer() {
  if (stdinFd_ >= 0) close(stdinFd_);  // --stdin-exit: the server stops
  if (pid_ > 0) {
    int status = 0;
    // Here the child exists but told no port, so it is ended by a signal.
    if (!running()) kill(pid_, SIGTERM);
    waitpid(pid_, &status, 0);
  }
  std::error_code ec;
  // With an error code the removal does not throw from the destructor. It comes after the wait,
  // when the child has stopped writing there.
  if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

std::string PublisherServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

PublisherServer::Answer PublisherServer::get(const std::string& pathAndQuery) {
  // An empty content type makes post() send a GET.
  return post(pathAndQuery, std::string(), std::string());
}

PublisherServer::Answer PublisherServer::post(const std::string& pathAndQuery,
                                              const std::string& body,
                                              const std::string& contentType) {
  Answer a;
  if (!running()) return a;
  CURL* curl = curl_easy_init();
  if (!curl) return a;
  std::string url = base() + pathAndQuery;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a.body);
  curl_slist* headers = nullptr;
  if (!contentType.empty()) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy this text, so body must live until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  }
  // A 404 or 500 is also CURLE_OK; other results leave the status at 0.
  if (curl_easy_perform(curl) == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    a.status = int(status);
    char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    // The text belongs to the curl handle, so it is copied before the cleanup.
    if (type) a.contentType = type;
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return a;
}

bool PublisherServer::control(const nlohmann::json& scenario) {
  return post("/_control", scenario.dump(), "application/json").status == 200;
}

nlohmann::json PublisherServer::reports() {
  Answer a = get("/_reports");
  auto j = nlohmann::json::parse(a.body, nullptr, false);
  // No answer and a broken one both become an empty list, so callers can index and count.
  return j.is_array() ? j : nlohmann::json::array();
}

nlohmann::json PublisherServer::requests() {
  Answer a = get("/_requests");
  auto j = nlohmann::json::parse(a.body, nullptr, false);
  return j.is_array() ? j : nlohmann::json::array();
}

bool PublisherServer::clearReports() { return get("/_reset").status == 200; }

}  // namespace pf::testing
