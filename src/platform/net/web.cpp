/*
 * Runs HTTP requests on one libcurl worker thread and hands their results back to the game thread,
 * and also opens outside addresses through a spawned program. A request is entered in `pending_`
 * on the game thread, travels to the worker through `incoming_`, and comes back through
 * `finished_`, from which `deliver` runs its completion. Requests refused up front take the same
 * way back without touching the worker. The entry in `pending_` decides whether a completion still
 * runs, so erasing it is enough to silence a request. The `Net` singleton is built on first use,
 * and its worker starts with the first request that needs it and can be stopped and started again.
 */
#include "platform/net/web.h"

#include <curl/curl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/log.h"
#include "platform/runtime.h"

extern char** environ;

namespace pf::net {
namespace {

// One request as the worker sees it.
struct Job {
  RequestId id = 0;
  std::string url;
  bool post = false;
  std::string body;  // the encoded form of a POST
  RequestOptions opts;
};

struct Finished {
  RequestId id = 0;
  Response response;
};

// A transfer on the worker: the easy handle's private data.
struct Transfer {
  RequestId id = 0;
  size_t maxBytes = 0;
  // Set by `writeBody`, so that `finishTransfer` can tell an abort at the cap from other write
  // errors.
  bool tooLarge = false;
  std::string body;
  CURL* easy = nullptr;
};

// Called by libcurl for each piece of the answer. The cap is tested before appending, so `body`
// never grows past `maxBytes`: with a cap of 1000 and 900 bytes held, a piece of 100 is kept and a
// piece of 101 ends the transfer.
size_t writeBody(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * n;
  if (t->body.size() + len > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // aborts the transfer (CURLE_WRITE_ERROR)
  }
  t->body.append(data, len);
  return len;
}

// The requests of the run. The game thread owns `pending_` (the completions); the worker
// thread owns the multi handle and its transfers; the two meet only in the queues below,
// under `mutex_`.
class Net {
 public:
  static Net& get() {
    static Net net;
    return net;
  }
  // Tells whether the singleton was ever built, without building it as `get` would.
  static bool& made() {
    static bool m = false;
    return m;
  }

  // The worker has to be joined before the global cleanup, because it uses libcurl until it ends.
  ~Net() {
    stopWorker();
    reapAll();
    curl_global_cleanup();
  }

  // Collects ended openers so that they don't stay behind as zombies. With WNOHANG, waitpid gives
  // 0 only while the child still runs; a pid (ended) or -1 (nothing to wait for) both drop the
  // entry.
  void reap(bool wait) {
    for (auto it = openers.begin(); it != openers.end();) {
      int status;
      if (waitpid(*it, &status, wait ? 0 : WNOHANG) != 0)
        it = openers.erase(it);
      else
        ++it;
    }
  }
  // Openers still running at exit are left to finish; they are only no longer waited for.
  void reapAll() { reap(false); }

  // The completion is stored before the request can finish, so a result always finds its entry.
  // Refused and offline requests are queued as results instead of calling `done` here.
  RequestId start(Job job, Completion done) {
    job.id = ++lastId_;
    RequestId id = job.id;
    Runtime* rt = Runtime::exists() ? &Runtime::instance() : nullptr;
    pending_[id] = Pending{std::move(done), rt};
    if (rt) {
      std::lock_guard<std::mutex> lock(mutex_);
      target_ = rt;
    }
    if (!secureAddress(job.url)) {
      devLog("[Net] address refused (https, or http to a loopback host only): " + job.url);
      failNow(id, "address refused");
    } else if (!online_) {
      failNow(id, "offline");
    } else {
      startWorker();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        incoming_.push_back(std::move(job));
      }
      // `wake` locks `mutex_` itself, and the mutex is not recursive, so the block above must have
      // released it.
      wake();
    }
    return id;
  }

  void cancel(RequestId id) {
    // An unknown, delivered or already cancelled id ends here. For the others this erase alone
    // keeps the completion from running; the queued cancel only lets the worker drop the transfer
    // early.
    if (pending_.erase(id) == 0) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      cancels_.push_back(id);
    }
    wake();
  }

  size_t inFlight() const { return pending_.size(); }

  // Setting the same value again raises no event. Only `start` reads the switch, so transfers
  // already running go on.
  void setOnline(bool on) {
    if (on == online_) return;
    online_ = on;
    if (Runtime::exists())
      Runtime::instance().application().dispatchEvent(Event(Application::NETWORK_CHANGE));
  }
  bool online() const { return online_; }

  bool settle(double maxMs) {
    // Counting in microseconds keeps fractions of a millisecond (0.5 becomes 500); a negative
    // `maxMs` counts as 0.
    auto until = std::chrono::steady_clock::now() +
                 std::chrono::microseconds(int64_t(std::max(0.0, maxMs) * 1000));
    for (;;) {
      // Completions go through the loop's queue (with whatever else was posted before
      // them), so that they arrive in the order a frame would deliver them.
      if (Runtime::exists()) Runtime::instance().runPosted();
      deliver();
      // Completions may start new requests, so this is tested after each delivery, not once.
      if (pending_.empty()) return true;
      std::unique_lock<std::mutex> lock(mutex_);
      // `continue` leaves the scope and so releases the lock, which `deliver` needs for itself.
      if (!finished_.empty()) continue;
      if (doneCv_.wait_until(lock, until, [&] { return !finished_.empty(); })) continue;
      lock.unlock();
      if (Runtime::exists()) Runtime::instance().runPosted();
      deliver();
      return pending_.empty();
    }
  }

  // Delivers every finished request whose completion is still wanted (game thread).
  void deliver() {
    for (;;) {
      // The lock covers only the taking of one result. Completions run without it, so they can
      // start or cancel requests themselves.
      Finished f;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (finished_.empty()) return;
        f = std::move(finished_.front());
        finished_.pop_front();
      }
      auto it = pending_.find(f.id);
      if (it == pending_.end()) continue;  // cancelled
      // Moved out and erased before the call, so the completion already sees its own request as
      // gone from `inFlight`, and changes it makes to `pending_` can't disturb `it`.
      Completion done = std::move(it->second.done);
      pending_.erase(it);
      if (!done) continue;
      try {
        done(f.response);
      } catch (const std::exception& e) {
        devLog(std::string("[Net] a request's completion failed: ") + e.what());
      }
    }
  }

  // The runtime is going away: its requests are dropped, and with the last runtime the worker
  // stops (its thread joined), so nothing runs past the end of a run.
  void runtimeGone(Runtime* rt, Runtime* next) {
    // With no next runtime every pending request goes, including those started while no runtime
    // existed.
    bool last = next == nullptr;
    std::vector<RequestId> dropped;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second.runtime == rt || last) {
        dropped.push_back(it->first);
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // `finish` posts under the same mutex, so once this block is left the worker can't post to
      // `rt` through `target_`.
      if (target_ == rt) target_ = next;
      cancels_.insert(cancels_.end(), dropped.begin(), dropped.end());
      if (last) finished_.clear();
    }
    if (last)
      stopWorker();
    else
      wake();
  }

  std::vector<std::string> opened;
  bool launchOutside = false;
  bool outsideLinks = true;
  std::vector<pid_t> openers;

 private:
  struct Pending {
    Completion done;
    // The runtime that was current when the request started, or null; `runtimeGone` picks the
    // requests to drop by it.
    Runtime* runtime = nullptr;
  };

  Net() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    made() = true;
  }

  void failNow(RequestId id, const std::string& why) {
    Finished f;
    f.id = id;
    f.response.error = why;
    finish(std::move(f));
  }

  // Queues a result and asks the loop to deliver it (any thread).
  void finish(Finished f) {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.push_back(std::move(f));
    // One posted call may deliver several results, and later ones then find the queue empty.
    // Without a target the result waits in `finished_` until something calls `deliver`, as
    // `settle` does.
    if (target_) target_->post([] { Net::get().deliver(); });
    doneCv_.notify_all();
  }

  // A wakeup sent while the worker is not polling makes its next poll return at once, so work
  // queued just before is not left waiting. `multi_` is null while no worker exists.
  void wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (multi_) curl_multi_wakeup(multi_);
  }

  void startWorker() {
    // A joined thread is no longer joinable, so the worker can be started anew after `stopWorker`.
    if (worker_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = false;
      multi_ = curl_multi_init();
      // Like a browser: a few connections per host, the other transfers wait for one and
      // reuse it (a burst of a dozen connects overflows a small server's accept queue).
      curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 4L);
    }
    worker_ = std::thread([this] { run(); });
  }

  void stopWorker() {
    if (!worker_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      if (multi_) curl_multi_wakeup(multi_);
    }
    // Joined without the lock, because the worker needs `mutex_` to see `stop_`. Only after the
    // join has `run` let go of its easy handles, so the multi handle can be cleaned up.
    worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
    incoming_.clear();
    cancels_.clear();
  }

  CURL* makeEasy(const Job& job, Transfer* t) {
    CURL* e = curl_easy_init();
    if (!e) return nullptr;
    curl_easy_setopt(e, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t);
    // Keeps libcurl from using signals for timeouts, which does not go together with threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed but returned as the answer: a 302 ends as "HTTP 302" with `ok()`
    // false, and no address is fetched that `secureAddress` has not seen.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Certificates are always checked, whatever the address.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(job.opts.connectTimeoutSec * 1000));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(job.opts.totalTimeoutSec * 1000));
    // Refuses an answer by its announced length; `writeBody` holds the cap when no length is
    // announced.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(job.opts.maxBytes));
    curl_easy_setopt(e, CURLOPT_USERAGENT, "colouring/1.0");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    if (job.post) {
      // The size must be set before COPYPOSTFIELDS, which otherwise measures the body up to its
      // first zero byte. The body is copied because `job` is gone before the transfer ends.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(job.body.size()));
      curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, job.body.c_str());
    }
    return e;
  }

  void finishTransfer(CURLM* multi, Transfer* t, CURLcode code) {
    Finished f;
    f.id = t->id;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    // CURLE_OK means only that an answer arrived: a 404 has `transportOk` true, keeps its body and
    // gets the error "HTTP 404".
    if (code == CURLE_OK) {
      f.response.transportOk = true;
      f.response.status = int(status);
      f.response.body = std::move(t->body);
      if (!f.response.ok()) f.response.error = "HTTP " + std::to_string(status);
    } else if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      f.response.error = "answer too large";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      f.response.error = "timed out";
    } else {
      f.response.error = curl_easy_strerror(code);
    }
    curl_multi_remove_handle(multi, t->easy);
    curl_easy_cleanup(t->easy);
    // Freed only after the easy handle, which holds pointers to it.
    delete t;
    finish(std::move(f));
  }

  void run() {
    CURLM* multi;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      multi = multi_;
    }
    std::map<RequestId, Transfer*> transfers;
    for (;;) {
      std::deque<Job> jobs;
      std::vector<RequestId> cancels;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) break;
        jobs.swap(incoming_);
        cancels.swap(cancels_);
      }
      // New jobs go before cancels, so that a request started and cancelled between two turns is
      // already in `transfers` when its cancel is looked up.
      for (Job& job : jobs) {
        auto* t = new Transfer;
        t->id = job.id;
        t->maxBytes = job.opts.maxBytes;
        t->easy = makeEasy(job, t);
        if (!t->easy) {
          delete t;
          Finished f;
          f.id = job.id;
          f.response.error = "no transfer could be made";
          finish(std::move(f));
          continue;
        }
        curl_multi_add_handle(multi, t->easy);
        transfers[t->id] = t;
      }
      for (RequestId id : cancels) {
        auto it = transfers.find(id);
        if (it == transfers.end()) continue;
        curl_multi_remove_handle(multi, it->second->easy);
        curl_easy_cleanup(it->second->easy);
        delete it->second;
        transfers.erase(it);
      }
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        // Read before `finishTransfer`, since `msg` does not outlive the removal of its handle.
        CURLcode code = msg->data.result;
        transfers.erase(t->id);
        finishTransfer(multi, t, code);
      }
      // Sleeps until there is network activity, a wakeup, or a second has passed.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Transfers cut off by the stop are freed without a result.
    for (auto& [id, t] : transfers) {
      curl_multi_remove_handle(multi, t->easy);
      curl_easy_cleanup(t->easy);
      delete t;
    }
  }

  // Game thread only.
  std::map<RequestId, Pending> pending_;
  // Incremented before use, so the first id is 1.
  RequestId lastId_ = 0;
  bool online_ = true;
  std::thread worker_;

  // Shared with the worker.
  std::mutex mutex_;
  std::condition_variable doneCv_;
  CURLM* multi_ = nullptr;
  bool stop_ = false;
  Runtime* target_ = nullptr;
  std::deque<Job> incoming_;
  std::vector<RequestId> cancels_;
  std::deque<Finished> finished_;
};

// The fields ("a", "1 2") and ("b", "x") give "a=1%202&b=x"; an empty list gives an empty body.
std::string encodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    out += encodeValue(name) + "=" + encodeValue(value);
  }
  return out;
}

}  // namespace

RequestId get(const std::string& url, Completion done, RequestOptions opts) {
  Job job;
  job.url = url;
  job.opts = opts;
  return Net::get().start(std::move(job), std::move(done));
}

RequestId postForm(const std::string& url,
                   const std::vector<std::pair<std::string, std::string>>& fields, Completion done,
                   RequestOptions opts) {
  Job job;
  job.url = url;
  job.post = true;
  job.body = encodeForm(fields);
  job.opts = opts;
  return Net::get().start(std::move(job), std::move(done));
}

void cancel(RequestId id) { Net::get().cancel(id); }
size_t inFlight() { return Net::get().inFlight(); }
void setOnline(bool on) { Net::get().setOnline(on); }
bool online() { return Net::get().online(); }
bool settle(double maxMs) { return Net::get().settle(maxMs); }

void runtimeEnding(Runtime* runtime, Runtime* next) {
  // A run that made no requests has no `Net`, and ending it should not create one.
  if (Net::made()) Net::get().runtimeGone(runtime, next);
}

bool openOutside(const std::string& url) {
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f || c == ' ') {
      devLog("[Net] not opened (control characters or spaces in the address)");
      return false;
    }
  }
  std::string low;
  // Schemes are compared in lower case; 12 characters are enough for the longest one, "itms-apps:"
  // with 10.
  for (char c : url.substr(0, 12)) low += char(std::tolower(static_cast<unsigned char>(c)));
  bool allowed = false;
  // Something must follow the scheme: "market:" alone is refused, "market:x" passes.
  for (const char* scheme : {"http://", "https://", "market:", "itms-apps:", "amzn:"})
    if (low.rfind(scheme, 0) == 0 && url.size() > std::string(scheme).size()) allowed = true;
  if (!allowed) {
    devLog("[Net] not opened (only http, https and store addresses): " + url);
    return false;
  }
  Net& net = Net::get();
  if (!net.outsideLinks) {
    devLog("[Net] not opened (links out of the game are switched off): " + url);
    return false;
  }
  // Recorded before any launch, so the address stays in the list even when the opener can't be
  // started.
  net.opened.push_back(url);
  if (!net.launchOutside) return true;
  net.reap(false);
  std::string prog = "xdg-open";
  std::string arg = url;
  // The address is a single argument that no shell splits or expands. The strings are local copies
  // because argv wants writable characters.
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp looks the program up in PATH and returns the error number itself, 0 for success.
  int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    devLog("[Net] the desktop's opener (xdg-open) could not be started for " + url);
    return false;
  }
  net.openers.push_back(pid);
  return true;
}

const std::vector<std::string>& openedAddresses() { return Net::get().opened; }
void clearOpenedAddresses() { Net::get().opened.clear(); }
void setLaunchOutsidePrograms(bool launch) { Net::get().launchOutside = launch; }
void setOutsideLinks(bool allowed) { Net::get().outsideLinks = allowed; }
bool outsideLinks() { return Net::get().outsideLinks; }

}  // namespace pf::net
