/*
 * Keeps one shared object that reports a game start to the gameplay service over HTTP and holds
 * the links and switches the answer may change. The constructor fills the links from build
 * settings, init adds tracking to the button link and sends the request, and onComplete passes the
 * answer to applyAnswer and announces the outcome as an event. The link openers and getBtnLink
 * read whatever values are current, so they work before an answer arrives or after a failed one. A
 * separate routine covers a container with a network warning.
 */
#include "ads/Service.h"

#include <cmath>
#include <random>

#include "config/BuildSettings.h"
#include "platform/data/xml.h"
#include "platform/device/app_descriptor.h"
#include "platform/display/clip.h"
#include "platform/display/graphics.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/text/text_field.h"

std::unique_ptr<Service> Service::instance;

namespace {

void log(const std::string& line) { pf::devLog("[Service] " + line); }

// The function-local static is built on first use, so the source can be set or read at any point
// of start-up.
std::function<double()>& uniformSource() {
  static std::function<double()> source;
  return source;
}

double uniform() {
  if (uniformSource()) return uniformSource()();
  static std::mt19937_64 gen{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(gen);
}

// A setting of the build, or a page of the local publisher services when the build has none.
std::string linkSetting(const char* name, const std::string& localPath) {
  const std::string& v = config::setting(name);
  if (!v.empty()) return v;
  // Trailing slashes go because localPath brings its own: "host//" with "/portal/" gives
  // "host/portal/". An empty base leaves the bare path.
  std::string base = config::setting("servicesBase");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + localPath;
}

}  // namespace

Service& Service::getInstance() {
  if (!instance) instance.reset(new Service());
  return *instance;
}

void Service::release() {
  // The pending request's callback holds a bare pointer to this object, so it is cancelled before
  // the object is destroyed.
  if (instance && instance->loader) pf::net::cancel(instance->loader);
  instance.reset();
}

Service::Service()
    : btn_uri(linkSetting("portalUrl", "/portal/")),
      facebook_uri(linkSetting("portalSocialUrl", "/portal/social/")),
      text_uri(linkSetting("portalTextUrl", "/portal/")) {}

std::string Service::SERVER() {
  std::string base = config::gameplayServiceUrl();
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/api/gameplay.php?";
}

// Maps 0..1 onto the whole numbers 1 to 9999999: 0 gives 1, 0.5 gives 5000000 and 1 gives 9999999.
long Service::randomFor(double r) { return std::lround(r * (9999999 - 1)) + 1; }

// An empty function brings back the built-in random generator.
void Service::setUniformSource(std::function<double()> source) {
  uniformSource() = std::move(source);
}

void Service::init(pf::DisplayObject*, const std::string& key, const std::string& id,
                   const std::string& gameTitle, const std::string& test) {
  // A desktop has no context menu to replace and no local sandbox: those steps fall away.
  trackURL_ = "?utm_source=" + pf::net::encodeValue(pf::applicationId()) +
              "&utm_medium=game&utm_campaign=" + pf::net::encodeValue(gameTitle);
  btn_uri += trackURL_;
  if (!config::servicesOn()) {
    log("no publisher services in this run: nothing is reported");
    // This event goes out before init returns, so listeners must be added before the call.
    dispatchEvent(pf::Event(SERVICE_ERROR));
    return;
  }
  try {
    std::string url = SERVER() + "key=" + pf::net::encodeValue(key) +
                      "&id=" + pf::net::encodeValue(id) +
                      "&rand=" + std::to_string(randomFor(uniform()));
    if (!test.empty()) url += "&test=" + pf::net::encodeValue(test);
    lastRequest_ = url;
    if (loader) pf::net::cancel(loader);
    loader = pf::net::get(url, [this](const pf::net::Response& r) { onComplete(r); });
  } catch (const std::exception& e) {
    log(std::string("the report could not be sent: ") + e.what());
    dispatchEvent(pf::Event(SERVICE_READY));
  }
}

// Text that does not parse returns false and leaves all values as they were. Otherwise a link
// changes only if its element is present, while hide_more falls back to 0 when it is missing, not
// a number or too large for an int.
bool Service::applyAnswer(const std::string& text) {
  std::string why;
  auto doc = pf::xml::Document::parse(text, &why);
  if (!doc) {
    log("the answer is not XML: " + why);
    return false;
  }
  pf::xml::Node root = doc->root();
  if (auto n = root.child("btn_url")) btn_uri = n.text();
  if (auto n = root.child("facebook_url")) facebook_uri = n.text();
  if (auto n = root.child("text_url")) text_uri = n.text();
  _hide_more = 0;
  if (auto n = root.child("hide_more")) {
    try {
      _hide_more = std::stoi(n.text());
    } catch (const std::exception&) {
      _hide_more = 0;
    }
  }
  avaiable = root.child("response").text() == "success";
  return true;
}

void Service::onComplete(const pf::net::Response& r) {
  // The handle is cleared before any event, so a listener that calls release or init does not
  // cancel a finished request.
  loader = 0;
  // An error page or an answer that is not a document is a failure, never a success.
  if (!r.ok()) {
    log("the report failed: " + (r.transportOk ? "HTTP " + std::to_string(r.status) : r.error));
    dispatchEvent(pf::Event(SERVICE_ERROR));
    return;
  }
  if (!applyAnswer(r.body)) {
    dispatchEvent(pf::Event(SERVICE_ERROR));
    return;
  }
  dispatchEvent(pf::Event(SERVICE_READY));
}

// The tracking text starts with "?", so baseURL is expected to carry no query of its own.
std::string Service::getBtnLink(const std::string& baseURL) const {
  return baseURL.empty() ? btn_uri : baseURL + trackURL_;
}

void Service::openLinkText(pf::Event*) { pf::net::openOutside(text_uri); }
void Service::openLinkFacebook(pf::Event*) { pf::net::openOutside(facebook_uri); }
void Service::openLinkMore(pf::Event*) { pf::net::openOutside(btn_uri); }

void Service::show_allowNetWorkingError(pf::DisplayObject* sp) {
  auto* container = dynamic_cast<pf::DisplayObjectContainer*>(sp);
  if (!container || !pf::Runtime::exists()) return;
  if (auto* clip = dynamic_cast<pf::MovieClip*>(sp)) clip->stop();
  pf::Stage& st = pf::Runtime::instance().stage();
  auto layer = std::make_shared<pf::Sprite>();
  layer->setName("networkWarning");
  auto cover = std::make_shared<pf::Shape>();
  cover->graphics().beginFill(0x000000, 0.8);
  cover->graphics().drawRect(0, 0, st.stageWidth(), st.stageHeight());
  cover->graphics().endFill();
  layer->addChild(cover);
  auto tf = std::make_shared<pf::TextField>();
  tf->setWordWrap(true);
  pf::TextFormat f;
  f.font = "Arial";
  f.size = 20;
  f.bold = true;
  f.color = 0xFF0000;
  tf->setDefaultTextFormat(f);
  // The generous height is only for measuring; the box then shrinks to the wrapped text plus 4,
  // and the text is centred on the stage.
  tf->setBoxSize(300, 1000);
  tf->setText(WARNING_TEXT);
  tf->setBoxSize(300, tf->textHeight() + 4);
  tf->setPosition((st.stageWidth() - 300) / 2.0, (st.stageHeight() - tf->textHeight()) / 2.0);
  layer->addChild(tf);
  container->addChild(layer);
}
