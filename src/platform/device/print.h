// Printing: a job of pages, each a display tree printed as a bitmap, sent to the system's
// default printer (CUPS). The pages are laid into one PDF, each image fitted to the paper,
// centred and turned to the paper's long side when it is wider than tall.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/bitmap.h"

namespace pf {

// A synchronous job: every call talks to the print server and waits for it. The game prints
// with printInBackground instead.
class PrintJob {
 public:
  PrintJob();
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Finds the default destination. False when there is none: the job then adds and sends
  // nothing.
  bool start();
  // Adds `page` as one page: its content drawn at its own coordinates, `area` (page units)
  // clipped when given, else its bounds. With `printAsBitmap` false the page is still sent as a
  // bitmap (vector printing is not offered). False when the job has not started.
  bool addPage(const DisplayObject& page, const Rect* area = nullptr, bool printAsBitmap = true);
  // Adds a page already drawn (see renderPrintPage). False when the job has not started.
  bool addPage(BitmapDataPtr page);
  // Sends the pages; true when the destination accepted the job. The job is over afterwards.
  bool send();

  const std::string& destination() const { return destination_; }

 private:
  std::string destination_;
  bool started_ = false;
  std::vector<BitmapDataPtr> pages_;
};

// Draws `page` into a bitmap as addPage does (on the game thread: it reads the display tree).
// `area` in page units, else its bounds; null for an empty page.
BitmapDataPtr renderPrintPage(const DisplayObject& page, const Rect* area = nullptr);

// Hands work from any thread to the game's loop, to run there before the next frame; false (and
// the work dropped) once the loop is gone. The runtime's post box is one.
using PostToLoop = std::function<bool(std::function<void()>)>;

// What became of a background job: handed over to the printer, no printer to hand it to, or
// refused on the way (the log says why).
enum class PrintOutcome { Sent, NoPrinter, NotSent };

// Prints `pages` on the default printer from a worker thread: finding the printer, making the
// PDF and sending it never hold up the game, however slow the print server. `done` runs on the
// loop (through `post`) with the outcome; it is dropped when the loop is gone by then. The pages
// must not be changed afterwards.
void printInBackground(PostToLoop post, std::vector<BitmapDataPtr> pages,
                       std::function<void(PrintOutcome)> done = {});

// The same onto `loop`'s post box: printInBackground(runtime, pages, done) hands the job's
// outcome to the runtime's loop (Runtime::postBox), without this layer knowing the runtime.
template <class Loop>
requires requires(Loop& loop, std::function<void()> fn) {
  { loop.postBox()->post(std::move(fn)) } -> std::convertible_to<bool>;
}
void printInBackground(Loop& loop, std::vector<BitmapDataPtr> pages,
                       std::function<void(PrintOutcome)> done = {}) {
  printInBackground(
      [box = loop.postBox()](std::function<void()> fn) { return box->post(std::move(fn)); },
      std::move(pages), std::move(done));
}

// Background jobs not finished yet (their outcome is posted once they are).
int printJobsInFlight();

// The PDF a job sends: one page per bitmap on paper of `widthPt` x `heightPt` points. Public so
// that it can be checked without a printer.
std::vector<uint8_t> pagesToPdf(const std::vector<BitmapDataPtr>& pages, double widthPt,
                                double heightPt);

// Talks to the scheduler at `server` (a socket path or host:port) instead of the system's
// (tests start their own), on every thread; empty restores the default.
void setPrintServer(const std::string& server);

}  // namespace pf
