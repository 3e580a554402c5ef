/*
 * Turns display trees into bitmaps, lays the bitmaps into one PDF held in memory and streams that
 * PDF through CUPS to a printer. A job runs in a fixed order: start picks the destination, addPage
 * collects bitmaps, and send builds the PDF and ends the job. printInBackground runs that sequence
 * on a detached worker and posts the log lines and the outcome back to the loop. The chosen server
 * and the count of running jobs are shared between threads, the first behind a mutex and the
 * second as an atomic.
 */
#include "platform/device/print.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "platform/log.h"

namespace pf {

namespace {

constexpr double kA4W = 595.28, kA4H = 841.89;  // points
constexpr double kMargin = 18;                  // a quarter inch all round

// Cairo hands over the PDF in pieces, so each call appends to the vector behind `closure`, which
// must outlive the surface.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// The paper of the destination's default media, in points (A4 when it does not say).
void paperOf(cups_dest_t* dest, double& w, double& h) {
  // A4 is set first so that each failure below leaves a usable size.
  w = kA4W;
  h = kA4H;
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  if (!info) return;
  cups_size_t size{};
  if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) && size.width > 0 &&
      size.length > 0) {
    // A4 reported as 21000 x 29700 gives 595.28 x 841.89 points.
    w = size.width * 72.0 / 2540.0;  // hundredths of a millimetre
    h = size.length * 72.0 / 2540.0;
  }
  cupsFreeDestInfo(info);
}

// The server of setPrintServer. The print library keeps its server per thread, so each worker
// sets it again from here.
std::mutex& serverMutex() {
  static std::mutex m;
  return m;
}
// Read or write this only while holding serverMutex.
std::string& serverName() {
  static std::string s;
  return s;
}

std::atomic<int>& jobsInFlight() {
  static std::atomic<int> n{0};
  return n;
}

// The lock is held across the call because c_str() points into the shared string. A null server
// brings back the library's default.
void useChosenServer() {
  std::lock_guard<std::mutex> lock(serverMutex());
  cupsSetServer(serverName().empty() ? nullptr : serverName().c_str());
}

}  // namespace

void setPrintServer(const std::string& server) {
  {
    // The inner block releases the mutex before useChosenServer takes it again; it is not
    // recursive, so holding it would deadlock.
    std::lock_guard<std::mutex> lock(serverMutex());
    serverName() = server;
  }
  useChosenServer();
}

std::vector<uint8_t> pagesToPdf(const std::vector<BitmapDataPtr>& pages, double widthPt,
                                double heightPt) {
  std::vector<uint8_t> out;
  cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(appendBytes, &out, widthPt, heightPt);
  cairo_t* cr = cairo_create(pdf);
  for (const BitmapDataPtr& page : pages) {
    if (!page || page->width() <= 0 || page->height() <= 0) continue;
    double iw = page->width(), ih = page->height();
    // The paper turns to lie the same way as the picture.
    bool wide = iw > ih;
    double pw = wide ? std::max(widthPt, heightPt) : std::min(widthPt, heightPt);
    double ph = wide ? std::min(widthPt, heightPt) : std::max(widthPt, heightPt);
    // Cairo wants the page size set before anything is drawn on that page.
    cairo_pdf_surface_set_size(pdf, pw, ph);
    // The smaller ratio keeps the whole picture inside the margins. An 800 x 600 bitmap on A4
    // turns the paper to 841.89 x 595.28; the ratios are 1.007 and 0.932, so it is drawn about 746
    // x 559, starting 48 points from the left and 18 from the top.
    double s = std::min((pw - 2 * kMargin) / iw, (ph - 2 * kMargin) / ih);
    cairo_save(cr);
    cairo_translate(cr, (pw - iw * s) / 2, (ph - ih * s) / 2);
    cairo_scale(cr, s, s);
    cairo_surface_flush(page->surface());
    cairo_set_source_surface(cr, page->surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, iw, ih);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes the rest of the PDF into `out`, so the status is read only after it, and
  // before the surface is released.
  cairo_surface_finish(pdf);
  cairo_status_t st = cairo_surface_status(pdf);
  cairo_surface_destroy(pdf);
  if (st != CAIRO_STATUS_SUCCESS) {
    devLog(std::string("[Print] cannot make the PDF: ") + cairo_status_to_string(st));
    out.clear();
  }
  return out;
}

PrintJob::PrintJob() = default;
PrintJob::~PrintJob() = default;

bool PrintJob::start() {
  started_ = false;
  pages_.clear();
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!dest) {
    devLog(std::string("[Print] no default printer: ") + cupsLastErrorString());
    return false;
  }
  // The name is copied because the destination is freed on the next line; send looks it up again
  // by this name.
  destination_ = dest->name;
  cupsFreeDests(1, dest);
  started_ = true;
  return true;
}

BitmapDataPtr renderPrintPage(const DisplayObject& page, const Rect* area) {
  // The size test below is written as a negated "all hold", so a NaN width or height is rejected
  // too.
  Rect r = area ? *area : page.localBounds();
  // A page is at most a poster at print resolution; bounds beyond that are not a page.
  if (!(r.w > 0 && r.h > 0 && r.w <= 16384 && r.h <= 16384) || !std::isfinite(r.x) ||
      !std::isfinite(r.y)) {
    devLog("[Print] an empty page is left out");
    return nullptr;
  }
  // Rounding up keeps a partly covered last row or column: 100.2 x 50 becomes 101 x 50.
  int w = int(std::ceil(r.w)), h = int(std::ceil(r.h));
  auto bmp = std::make_shared<BitmapData>(w, h, false, 0xFFFFFFFF);
  Rect clip{0, 0, double(w), double(h)};
  // The shift brings the area's top left corner to the bitmap's origin, and the clip is given in
  // bitmap pixels.
  bmp->draw(page, Matrix::translate(-r.x, -r.y), nullptr, &clip, true);
  return bmp;
}

bool PrintJob::addPage(const DisplayObject& page, const Rect* area, bool printAsBitmap) {
  // Checked before rendering, so a job that has not started costs no drawing.
  if (!started_) return false;
  (void)printAsBitmap;  // every page goes as a bitmap
  return addPage(renderPrintPage(page, area));
}

bool PrintJob::addPage(BitmapDataPtr page) {
  if (!started_ || !page) return false;
  pages_.push_back(std::move(page));
  return true;
}

void printInBackground(PostToLoop post, std::vector<BitmapDataPtr> pages,
                       std::function<void(PrintOutcome)> done) {
  // Counted before the thread exists, so a job just requested already shows in printJobsInFlight.
  ++jobsInFlight();
  // One thread per job, detached: a print server that never answers holds only its own
  // thread, and the game may end while it waits.
  std::thread([post = std::move(post), pages = std::move(pages), done = std::move(done)]() mutable {
    std::vector<std::string> lines;
    // Stays NoPrinter unless start succeeds.
    PrintOutcome outcome = PrintOutcome::NoPrinter;
    {
      LogCapture capture;  // the log belongs to the loop: its lines go there with the outcome
      useChosenServer();
      PrintJob job;
      if (job.start()) {
        // A null page is refused and the others still go; if none remain, send fails and the
        // outcome is NotSent.
        for (auto& p : pages) job.addPage(p);
        outcome = job.send() ? PrintOutcome::Sent : PrintOutcome::NotSent;
      }
      lines = capture.take();
    }
    pages.clear();
    post([lines = std::move(lines), done = std::move(done), outcome] {
      for (const std::string& l : lines) devLog(l);
      if (done) done(outcome);
    });
    // Lowered only after the post, so a count of zero means each outcome has already been handed
    // to `post`.
    --jobsInFlight();
  }).detach();
}

int printJobsInFlight() { return jobsInFlight().load(); }

bool PrintJob::send() {
  if (!started_) return false;
  // Cleared first, so the job is over whichever way send returns and needs a new start.
  started_ = false;
  std::vector<BitmapDataPtr> pages = std::move(pages_);
  pages_.clear();
  if (pages.empty()) {
    devLog("[Print] a job without pages is not sent");
    return false;
  }
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, destination_.c_str(), nullptr);
  if (!dest) {
    devLog("[Print] the printer " + destination_ + " is gone");
    return false;
  }
  double pw, ph;
  paperOf(dest, pw, ph);
  cupsFreeDests(1, dest);
  std::vector<uint8_t> pdf = pagesToPdf(pages, pw, ph);
  if (pdf.empty()) return false;
  int job = cupsCreateJob(CUPS_HTTP_DEFAULT, destination_.c_str(), "Colouring page", 0, nullptr);
  if (job <= 0) {
    devLog(std::string("[Print] the job was not accepted: ") + cupsLastErrorString());
    return false;
  }
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, destination_.c_str(), job, "picture.pdf",
                        CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE ||
      cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(pdf.data()),
                           pdf.size()) != HTTP_STATUS_CONTINUE) {
    // The error text is read before the cleanup calls, which can replace it. The job already
    // exists on the server, so it is cancelled rather than left there incomplete.
    devLog(std::string("[Print] cannot send the page: ") + cupsLastErrorString());
    cupsFinishDocument(CUPS_HTTP_DEFAULT, destination_.c_str());
    cupsCancelJob2(CUPS_HTTP_DEFAULT, destination_.c_str(), job, 0);
    return false;
  }
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, destination_.c_str()) != IPP_STATUS_OK) {
    devLog(std::string("[Print] the printer refused the page: ") + cupsLastErrorString());
    return false;
  }
  devLog("[Print] job " + std::to_string(job) + " sent to " + destination_);
  return true;
}

}  // namespace pf
