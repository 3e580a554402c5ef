// Web requests and outside addresses.
//
// Requests run in the background (libcurl's multi interface on a worker thread); their
// completions are queued to the game loop (Runtime::post) and delivered there, one after the
// other, in arrival order. Nothing here ever touches the display tree from another thread.
//
// Only secure addresses are fetched: https, or plain http to a loopback host (the local
// publisher services in development and tests). Certificates are always verified. Every
// request has a connect and a total timeout and a cap on the answer's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pf::net {

using RequestId = uint64_t;

struct Response {
  // False when the request failed before an HTTP answer arrived (offline, refused, timed out,
  // refused address, answer over the size cap). `error` says why.
  bool transportOk = false;
  int status = 0;     // the HTTP status, 0 without an answer
  std::string body;   // the answer's bytes (text for text requests)
  std::string error;  // a short reason when !ok()
  // A usable answer: the transport worked and the status is 2xx.
  bool ok() const { return transportOk && status >= 200 && status < 300; }
};

using Completion = std::function<void(const Response&)>;

struct RequestOptions {
  size_t maxBytes = 1 << 20;  // answers above this fail ("answer too large")
  double connectTimeoutSec = 10;
  double totalTimeoutSec = 30;
};

// GET, the answer read as text (or bytes: the body is the raw answer either way).
RequestId get(const std::string& url, Completion done, RequestOptions opts = {});
// POST of form fields (application/x-www-form-urlencoded; names and values encoded).
RequestId postForm(const std::string& url,
                   const std::vector<std::pair<std::string, std::string>>& fields, Completion done,
                   RequestOptions opts = {});
// Drops a request: its completion is never delivered.
void cancel(RequestId id);

// Requests out whose completion has not been delivered yet.
size_t inFlight();

// The network switch. Off: every new request fails at once (as offline, delivered on the
// loop like any completion). A change raises the network-change notice
// (Application::NETWORK_CHANGE on the runtime's application).
void setOnline(bool online);
bool online();

// Waits in real time (at most `maxMs`) until no request is in flight, delivering completions
// on the calling (game) thread as they arrive; the virtual clock does not move. True when
// everything settled.
bool settle(double maxMs = 10000);

// The value percent-encoded: letters, digits and "-_.~," stay, every other byte is %XX.
std::string encodeValue(const std::string& value);
// https://..., or http:// to a loopback host (127.0.0.0/8, localhost, [::1]).
bool secureAddress(const std::string& url);

// Opens an address outside the game (the desktop's opener, run with an argument vector, never
// a shell). Only http, https and store schemes ("market:", "itms-apps:", "amzn:") are opened;
// anything else is logged and refused. Headless runs never start an outside program: they
// only record the address. Returns whether the address was accepted and (in the window) the
// opener started: false means nothing left the game.
bool openOutside(const std::string& url);
// Every address the game asked to open (accepted ones), in order, for this run.
const std::vector<std::string>& openedAddresses();
void clearOpenedAddresses();
// Whether openOutside starts the desktop's opener (the window) or only records (headless).
void setLaunchOutsidePrograms(bool launch);
// The switch of links out of the game (on by default). Off: openOutside opens and records
// nothing (one log line) and returns false. Process-wide, like the network switch.
void setOutsideLinks(bool allowed);
bool outsideLinks();

}  // namespace pf::net

namespace pf {
class Runtime;
}

namespace pf::net {
// Called by a runtime as it ends: its requests are dropped, completions go to `next` (the
// runtime that becomes current), and when there is none the worker thread stops and is joined.
void runtimeEnding(Runtime* runtime, Runtime* next);

}  // namespace pf::net
