// A CUPS scheduler of a test's own: cupsd on a private configuration, spool and socket under a
// temporary folder, with a PDF queue (cups-pdf) as the default destination. It listens only on
// its socket, and stops (and cleans up) when the object goes. Where it cannot run (not root,
// packages missing, cupsd refuses to start) `skipReason()` says why.
#pragma once

#include <cups/cups.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testcups {

namespace fs = std::filesystem;

class Scheduler {
 public:
  explicit Scheduler(const std::string& tag) {
    root_ =
        fs::temp_directory_path() / ("colouring-cups-" + std::to_string(::getpid()) + "-" + tag);
    queue_ = "colouring" + std::to_string(::getpid()) + tag;
    if (::geteuid() != 0) {
      skip_ = "the print test starts its own cupsd, which needs root";
      return;
    }
    for (const char* need : {"/usr/sbin/cupsd", "/usr/lib/cups/backend/cups-pdf",
                             "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd", "/usr/sbin/lpadmin"})
      if (!fs::exists(need)) {
        skip_ = std::string("not installed: ") + need + " (packages cups, printer-driver-cups-pdf)";
        return;
      }
    start();
  }
  ~Scheduler() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int st = 0;
      ::waitpid(pid_, &st, 0);
    }
    std::error_code ec;
    if (!cupsPdfConf_.empty()) fs::remove(cupsPdfConf_, ec);
    fs::remove_all(root_, ec);
  }

  const std::string& skipReason() const { return skip_; }
  std::string socket() const { return (root_ / "cups.sock").string(); }
  const std::string& queue() const { return queue_; }
  fs::path pdfFolder() const { return root_ / "pdf"; }

  // Adds the PDF queue and makes it the default destination. False (with the reason) on failure.
  bool addPdfQueue() {
    // cups-pdf reads a queue's own settings from /etc/cups/cups-pdf-QUEUE.conf (a fixed place);
    // the file lives only as long as this scheduler.
    cupsPdfConf_ = fs::path("/etc/cups") / ("cups-pdf-" + queue_ + ".conf");
    std::ofstream(cupsPdfConf_) << "Out " << pdfFolder().string() << "\nAnonDirName "
                                << pdfFolder().string() << "\nSpool "
                                << (root_ / "cups-pdf-spool").string()
                                << "\nGrp root\nUserUMask 0022\nLabel 0\nTitlePref 0\n";
    fs::create_directories(pdfFolder());
    if (!run({"/usr/sbin/lpadmin", "-h", socket(), "-p", queue_, "-E", "-v", "cups-pdf:/" + queue_,
              "-P", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd", "-o",
              "printer-error-policy=abort-job"}) ||
        !run({"/usr/sbin/lpadmin", "-h", socket(), "-d", queue_})) {
      skip_ = "lpadmin could not add the PDF queue: " + log();
      return false;
    }
    return true;
  }

  // Waits until the queue has no unfinished job (it aborts jobs that fail, so they all end), then
  // gives the PDF files that arrived.
  std::vector<fs::path> finishedPdfs() const {
    for (;;) {
      cups_job_t* jobs = nullptr;
      int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue_.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
      cupsFreeJobs(n, jobs);
      if (n <= 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(pdfFolder(), ec))
      if (e.path().extension() == ".pdf") out.push_back(e.path());
    return out;
  }

  // The scheduler's error log (for messages).
  std::string log() const {
    std::ifstream in(root_ / "log" / "error_log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  static bool run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
  }

  bool connectable() const {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::string p = socket();
    if (p.size() >= sizeof a.sun_path) return false;
    std::copy(p.begin(), p.end(), a.sun_path);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
  }

  void start() {
    for (const char* d : {"etc", "etc/ppd", "spool", "spool/tmp", "cache", "state", "log"})
      fs::create_directories(root_ / d);
    // Filters run as lp: they must reach the spool and the temporary folder.
    for (const char* d : {"", "spool", "cache", "state"}) ::chmod((root_ / d).c_str(), 0755);
    ::chmod((root_ / "spool/tmp").c_str(), 01777);
    std::ofstream(root_ / "etc" / "cups-files.conf")
        << "ServerRoot " << (root_ / "etc").string() << "\nRequestRoot "
        << (root_ / "spool").string() << "\nTempDir " << (root_ / "spool/tmp").string()
        << "\nCacheDir " << (root_ / "cache").string() << "\nStateDir "
        << (root_ / "state").string() << "\nErrorLog " << (root_ / "log/error_log").string()
        << "\nAccessLog " << (root_ / "log/access_log").string() << "\nPageLog "
        << (root_ / "log/page_log").string()
        << "\nDataDir /usr/share/cups\nServerBin /usr/lib/cups\n"
        << "FileDevice No\nSandboxing Relaxed\nSystemGroup root\n";
    std::ofstream(root_ / "etc" / "cupsd.conf")
        << "Listen " << socket() << "\nLogLevel warn\nBrowsing No\nWebInterface No\n"
        << "DefaultAuthType None\nMaxJobTime 0\n"
        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    std::string conf = (root_ / "etc" / "cupsd.conf").string();
    std::string files = (root_ / "etc" / "cups-files.conf").string();
    std::vector<std::string> args = {"/usr/sbin/cupsd", "-f", "-c", conf, "-s", files};
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      pid_ = 0;
      skip_ = "cupsd could not be started";
      return;
    }
    // Ready once its socket answers; it may also give up (its log says why).
    while (!connectable()) {
      int st = 0;
      if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = 0;
        skip_ = "cupsd did not start: " + log();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  fs::path root_;
  fs::path cupsPdfConf_;
  std::string queue_;
  std::string skip_;
  pid_t pid_ = 0;
};

}  // namespace testcups
