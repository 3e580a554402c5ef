/*
 * Runs the promotion client: it registers the device with the server, holds the more-games list
 * and the banner campaigns, builds the banner and reports impressions and clicks. init sends the
 * registration, whose answer brings the first campaign set and games list. show waits a moment,
 * puts the pending set on screen and asks for the next one, so a set is always fetched ahead of
 * the banner that uses it. The static fields hold identity and request guards, S() holds the rest,
 * and a generation number makes timers and answers from before a reset do nothing.
 */
#include "com/lumiroute/LumiRoute.h"

#include <algorithm>
#include <cmath>

#include "com/lumiroute/GameInfo.h"
#include "com/lumiroute/MoreGamesApp.h"
#include "com/lumiroute/StorageInstalledGames.h"
#include "com/lumiroute/View.h"
#include "com/lumiroute/construct/Background.h"
#include "com/lumiroute/construct/Frame1.h"
#include "com/lumiroute/extension/Lumiroute.h"
#include "com/lumiroute/localization/LocLUMIROUTE.h"
#include "com/lumiroute/utils/Data.h"
#include "com/lumiroute/utils/Path.h"
#include "platform/art/symbol_library.h"
#include "platform/display/clip.h"
#include "platform/display/graphics.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "platform/text/text_field.h"
#include "platform/time/time.h"

using nlohmann::json;
using ExtLumiroute = com::lumiroute::extension::Lumiroute;

pf::EventDispatcher LumiRoute::DISPACHER;
bool LumiRoute::moreGamesEnable = false;
std::string LumiRoute::testEventText;
bool LumiRoute::inited = false;
// 0 lets a registration start, -1 marks one under way, 1 an answer taken. The timer brings it back
// to 0 even after a 1, so a later network change can register again.
int LumiRoute::getAuthLoaded = 0;
// A list request goes out only at 0. It starts at -1, which holds requests back until the list
// timer has run, and once a list has arrived it stays 1 until reset.
int LumiRoute::moreGameListloaded = -1;
std::string LumiRoute::udid;
int32_t LumiRoute::master_id = 0;
bool LumiRoute::start = false;
int LumiRoute::bannerVersion = 2;
int LumiRoute::bannerAlign = 0;
bool LumiRoute::appDeactivatedNow = false;
std::string LumiRoute::moreGamesAppList;
json LumiRoute::banner_id;
// The game key plus the geometry given to show. init and show each replace the whole object, so
// show has to carry the key over.
json LumiRoute::params = json::object();

namespace {

constexpr const char* kLog = "[LumiRoute] ";
constexpr const char* kKey = "lumiroute";
constexpr double kAuthTimerMs = 6000;
constexpr double kListTimerMs = 1500;
constexpr double kCarouselStepSec = 5;
constexpr double kCarouselThumb = 140;
constexpr double kCarouselW = 290, kCarouselH = 240;

// A one-shot guard timer on the runtime's clock. It is never cancelled through the scheduler:
// a stopped or restarted timer just ignores its old call, so a client reset after its runtime
// has gone cannot touch another runtime's tasks.
struct GuardTimer {
  // Rises on each start and stop. A scheduled call remembers the value it was made with and does
  // nothing when the two differ.
  uint64_t token = 0;
  bool running = false;
  void start(double ms, void (*fired)());
  void stop() {
    running = false;
    ++token;
  }
};

// Everything the client holds besides the class's static fields. reset replaces it in one
// assignment and carries only the generation on.
struct State {
  // Goes up by one with each reset. Callbacks that may run late copy it when they are made and
  // compare it before they touch anything.
  uint64_t generation = 1;
  std::unique_ptr<StorageInstalledGames> store;
  std::unique_ptr<MoreGamesApp> moreGames;
  GuardTimer authTimer, listTimer;
  pf::Runtime* runtime = nullptr;  // where the subscriptions were made
  std::vector<pf::ListenerId> appListeners, stageListeners;
  std::vector<pf::net::RequestId> requests;
  // banner
  std::weak_ptr<pf::DisplayObjectContainer> root;
  // `back` is non-null exactly while a built banner stands, and the code tests it for that;
  // thumbsContainer is set and dropped together with it.
  std::shared_ptr<pf::Sprite> back, thumbsContainer;
  double thumbSeparation = 0;
  std::shared_ptr<Background> bgH, bgV;
  std::shared_ptr<pf::MovieClip> bannerMc;
  // The set on screen and the one waiting for the next show. `icons` and `iconsNext` are the
  // thumbnails made from them, so each pair has to be moved or replaced together.
  json dataLoaded, dataNextLoaded;
  std::vector<std::shared_ptr<Frame1>> icons, iconsNext;
  int iconInxNow = 0;
  // Both in seconds: what is left of the hold after an arrow press, and the time the current entry
  // has been up.
  double carouselPause = 0, carouselTime = 0;
  // "campaign_game" ids already reported since the carousel was last built.
  std::vector<std::string> bannerAlreadySendedImpressions;
};

// Built on the first call, so it does not depend on the order in which other static objects are
// set up.
State& S() {
  static State s;
  return s;
}

// Does nothing while the timer runs, so a caller that wants a fresh period calls stop first. The
// captured `this` stays valid because the timers live inside the static State.
void GuardTimer::start(double ms, void (*fired)()) {
  if (running) return;
  running = true;
  uint64_t t = ++token, gen = S().generation;
  pf::setTimeout(
      [this, t, gen, fired] {
        // Both checks are needed. A reset puts the token back to 0, so a timer started afterwards
        // can reach the same token as an old call; the generation still tells them apart.
        if (gen != S().generation || t != token) return;
        // Cleared before the call, so `fired` may start the timer again.
        running = false;
        fired();
      },
      ms);
}

// The registration timer: 6 s after the request the guard opens again, whatever came back.
void authTimerFired() { LumiRoute::getAuthLoaded = 0; }
// The list timer: the guard opens unless a list has arrived.
void listTimerFired() {
  if (LumiRoute::moreGameListloaded != 1) LumiRoute::moreGameListloaded = 0;
}

void reportError(const std::string& text) { pf::devLog(kLog + text); }

std::string enc(const std::string& v) { return pf::net::encodeValue(v); }
std::string boolText(bool b) { return b ? "true" : "false"; }
std::string paramKey() {
  auto it = LumiRoute::params.find("key");
  return it != LumiRoute::params.end() && it->is_string() ? it->get<std::string>() : "";
}
// A missing or non-numeric parameter reads as 0, which the layout code takes as "no size" or "no
// offset".
double param(const char* name) {
  auto it = LumiRoute::params.find(name);
  return it != LumiRoute::params.end() && it->is_number() ? it->get<double>() : 0;
}
std::string paramText(const char* name) {
  auto it = LumiRoute::params.find(name);
  return it != LumiRoute::params.end() && it->is_string() ? it->get<std::string>() : "";
}

// The route's name for log lines: what comes before the first parameter.
std::string routeOf(const std::string& url) {
  std::string base = Path::url();
  // For base + "campaign/view&key=..." this gives "campaign/view", so the key and the device id in
  // the parameters stay out of the log.
  std::string rest = url.compare(0, base.size(), base) == 0 ? url.substr(base.size()) : url;
  return rest.substr(0, rest.find('&'));
}

// Requests that a reset cancels: the latest ones (older ones have long been answered).
void noteRequest(pf::net::RequestId id) {
  auto& r = S().requests;
  r.push_back(id);
  // Dropping an id here does not cancel its request; a reset just no longer reaches it.
  if (r.size() > 64) r.erase(r.begin());
}

// Sends a GET whose answer, when usable (transport fine, status 2xx), goes to `done`; a failed
// request goes to the log and is dropped.
void send(const std::string& url, std::function<void(const std::string&)> done) {
  uint64_t gen = S().generation;
  std::string route = routeOf(url);
  auto id = pf::net::get(url, [gen, route, done = std::move(done)](const pf::net::Response& r) {
    // An answer that arrives after a reset belongs to the old state and is ignored without a log
    // line.
    if (gen != S().generation) return;
    if (!r.ok()) {
      LumiRoute::log("request " + route +
                     " failed: " + (r.transportOk ? "HTTP " + std::to_string(r.status) : r.error));
      return;
    }
    if (done) done(r.body);
  });
  noteRequest(id);
}

// A campaign set or a more-games list of the right shape: `games` a list, `total` an integer.
bool wellFormedList(const json& v, std::string* why) {
  // The comma expression stores the reason and returns false in one statement. The entries inside
  // `games` are not checked here, which is why `field` and `intField` test each one for being an
  // object.
  if (!v.is_object()) return *why = "not an object", false;
  auto g = v.find("games");
  if (g == v.end() || !g->is_array()) return *why = "'games' is not a list", false;
  auto t = v.find("total");
  if (t == v.end() || !lumi::isInteger(*t)) return *why = "'total' is not an integer", false;
  return true;
}

// The entries that `total` asks for and `games` holds.
size_t entryCount(const json& set, const char* what) {
  // Takes only sets that wellFormedList has accepted: reading a missing key from a const json is
  // not allowed.
  const auto& games = set["games"];
  double total = set["total"].get<double>();
  if (total > double(games.size()))
    LumiRoute::log(std::string(what) + ": total " + set["total"].dump() + " but " +
                   std::to_string(games.size()) + " entries; reading those");
  // A total of 5 with 3 entries gives 3, a total of 2 with 3 entries gives 2, and zero or a
  // negative total gives 0. Comparing as double keeps a huge total from wrapping before it is
  // limited.
  return total <= 0 ? 0 : size_t(std::min(total, double(games.size())));
}

// The answer as an object; null (with the reason in `why`) for anything else. Nothing is
// copied before the depth check has passed.
json parseObject(const std::string& text, std::string* why) {
  *why = "not a JSON object";
  json v = pf::json::parse(text, why);
  return v.is_object() ? v : json();
}

// Gives empty text for an entry that is not an object or lacks the field, so one bad entry does
// not stop the whole set.
std::string field(const json& entry, const char* name) {
  if (!entry.is_object()) return {};
  auto it = entry.find(name);
  return it != entry.end() ? lumi::toText(*it) : std::string();
}
int32_t intField(const json& entry, const char* name) {
  if (!entry.is_object()) return 0;
  auto it = entry.find(name);
  return it != entry.end() ? lumi::toInt32(*it) : 0;
}

// Joins the entries into the form the impression report sends, such as "12_345,12_346".
std::string buildMoreGamesAppList(const json& list) {
  std::string out;
  for (const auto& e : list["games"]) {
    if (!out.empty()) out += ',';
    out +=
        std::to_string(intField(e, "campaign_id")) + "_" + std::to_string(intField(e, "id_game"));
  }
  return out;
}

// The thumbnails of a campaign set: one per entry of its first `total`.
std::vector<std::shared_ptr<Frame1>> makeThumbs(const json& set) {
  std::vector<std::shared_ptr<Frame1>> out;
  size_t n = entryCount(set, "campaign set");
  // Version 1 takes the size from the last show. Before the first show that is 0, and fitThumbs
  // works out a real size when the banner is built.
  double size = LumiRoute::bannerVersion != 1 ? kCarouselThumb : param("thumb_size");
  for (size_t i = 0; i < n; ++i) {
    const json& e = set["games"][i];
    out.push_back(Frame1::create(field(e, "game_id"), field(e, "icon"), LumiRoute::udid,
                                 field(e, "campaign_id"), field(e, "market_url"),
                                 LumiRoute::master_id, size));
  }
  return out;
}

// Touches only the pending pair. A banner on screen keeps its own set and thumbnails until the
// next show.
void setPending(const json& set) {
  S().dataNextLoaded = set;
  // A new pending set replaces the thumbnails of an older one.
  S().iconsNext = makeThumbs(set);
}

// A game's name as the carousel shows it: the server's text, cut (on a character) where no
// banner could show more.
std::string shortName(const std::string& name) {
  constexpr size_t kMaxChars = 60;
  size_t chars = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so only first bytes are counted.
    if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
    // The 61st character triggers the cut at its first byte, so no character is split; a name of
    // exactly 60 comes back whole. The three bytes added are an ellipsis.
    if (chars++ == kMaxChars) return name.substr(0, i) + "\xE2\x80\xA6";
  }
  return name;
}

void removeFromParent(pf::DisplayObject* o) {
  if (o && o->parent()) o->parent()->removeChild(o);
}

// ------------------------------------------------------------------ guards and requests

void registrationRequest();

// Called at init and on network changes. The guard lets one registration through at a time, and
// the timer opens it again even if no answer comes.
void registrationStep() {
  if (LumiRoute::getAuthLoaded != 0) return;
  LumiRoute::getAuthLoaded = -1;
  // Stopped first because start ignores a timer that is still running.
  S().authTimer.stop();
  S().authTimer.start(kAuthTimerMs, authTimerFired);
  registrationRequest();
}

void registrationRequest() {
  json stored = Data::load("UDID");
  bool install = false;
  // The identifier is asked for just once per installation: a stored one is used again, and only
  // the run that creates it reports install=true.
  if (!stored.is_string() || stored.get<std::string>().empty()) {
    std::string id;
    try {
      id = ExtLumiroute::service().uniqueId(ExtLumiroute::VENDOR);
      if (id.empty()) throw std::runtime_error("the extension gave an empty identifier");
    } catch (const std::exception& e) {
      LumiRoute::log(std::string("ERROR::") + e.what());
      // Leaves the guard at -1. The timer opens it after 6 s, and the next network change then
      // tries again.
      return;
    }
    LumiRoute::log("Lumiroute DEVICE ID: " + id);
    // Saved before the request goes out, so a failed request does not lead to another identifier
    // at the next launch.
    Data::save("UDID", id);
    LumiRoute::log("Registered Device");
    install = true;
    LumiRoute::udid = id;
  } else {
    LumiRoute::udid = stored.get<std::string>();
  }
  // Set before the address is built, so `instantiate` is sent as true.
  LumiRoute::start = true;
  send(Path::url() + "getAuth" + "/index&key=" + enc(paramKey()) + "&install=" + boolText(install) +
           "&udid=" + enc(LumiRoute::udid) + "&instantiate=" + boolText(LumiRoute::start) +
           "&installed_games=" + enc(LumiRoute::istalledGames()),
       LumiRoute::registrationAnswer);
}

// Works like registrationStep but on the list guard, with 1.5 s before another request may go out.
// Once a list has arrived, the guard is 1 and nothing more is sent.
void listRequestStep() {
  if (LumiRoute::moreGameListloaded != 0) return;
  LumiRoute::moreGameListloaded = -1;
  S().listTimer.stop();
  S().listTimer.start(kListTimerMs, listTimerFired);
  send(Path::url() + "campaign/viewMoreapps&key=" + enc(paramKey()) +
           "&installed_games=" + enc(LumiRoute::istalledGames()),
       LumiRoute::moreGamesAnswer);
}

// Has no guard of its own: one request goes out per show, and the answer becomes the pending set.
void campaignRequest() {
  send(Path::url() + "campaign/view&key=" + enc(paramKey()) +
           "&installed_games=" + enc(LumiRoute::istalledGames()),
       LumiRoute::campaignAnswer);
}

// The master id comes from the registration answer, so a report sent before that answer carries 0.
std::string reportTail() {
  return "&master_id=" + std::to_string(LumiRoute::master_id) +
         "&device_id=" + enc(LumiRoute::udid);
}

void sendMoreGamesImpression() {
  send(Path::url() + "sendData/moreappsImpression&id_campaigns=" +
           enc(LumiRoute::moreGamesAppList) + reportTail(),
       nullptr);
}

void sendBannerImpression(const json& entry) {
  send(Path::url() +
           "sendData/impression&id_campaign=" + std::to_string(intField(entry, "campaign_id")) +
           reportTail() + "&game_id=" + std::to_string(intField(entry, "game_id")),
       nullptr);
}

// Reports the whole set in one request, where the carousel reports each entry as it first appears.
// It reads dataLoaded, so the pending set must have been moved there already.
void sendBatchImpression() {
  const json& set = S().dataLoaded;
  std::string ids;
  size_t n = entryCount(set, "campaign set");
  for (size_t i = 0; i < n; ++i) {
    const json& e = set["games"][i];
    if (!ids.empty()) ids += ',';
    ids +=
        std::to_string(intField(e, "campaign_id")) + "_" + std::to_string(intField(e, "game_id"));
  }
  send(Path::url() + "sendData/impression" + "/" + "&id_campaigns=" + enc(ids) + reportTail(),
       [](const std::string& text) { LumiRoute::log("Impression: " + lumi::clipForLog(text)); });
}

// ------------------------------------------------------------------ banner

void takeDownBuilt() {
  // Safe to call twice, since a null `back` means nothing is built. bannerMc stays in the state,
  // so the next carousel can use the same clip and its listeners again.
  if (!S().back) return;
  if (S().thumbsContainer) removeFromParent(S().thumbsContainer.get());
  removeFromParent(S().back.get());
  S().back.reset();
  S().thumbsContainer.reset();
}

std::shared_ptr<pf::Sprite> makeContainer() {
  auto c = std::make_shared<pf::Sprite>();
  c->setName("thumbsContainer");
  c->setPosition(param("cont_x"), param("cont_y"));
  auto& g = c->graphics();
  // The fill is fully transparent: it draws nothing but gives the container its full size, however
  // little the thumbnails cover. Negative sizes are raised to 0.
  g.beginFill(0xFFFFFF, 0);
  g.drawRect(0, 0, std::max(0.0, param("cont_width")), std::max(0.0, param("cont_height")));
  g.endFill();
  return c;
}

void sizeThumb(Frame1& f, double size) {
  // A thumbnail whose own size is 70 gets scale 2 to be shown at 140. A size of 0 is skipped, as
  // it would divide by zero.
  if (f.size() > 0) f.setScale(size / f.size());
}

// Finds the largest allowed side for three thumbnails in a row or column and the gap around them.
// With a 742 x 264 container and a side of 242, three take 726, which fits, and the 16 left over
// make four gaps of 4. A side of 0 becomes (742 - 5) / 3, about 245.7, with gaps of 1.25.
void fitThumbs(const std::string& type) {
  double ts = param("thumb_size"), cw = param("cont_width"), ch = param("cont_height");
  if (type == "horizontal") {
    if (ts == 0 || 3 * ts > cw) ts = (cw - 5) / 3;
    if (ts > ch) ts = ch;
    S().thumbSeparation = (cw - 3 * ts) / 4;
  } else if (type == "vertical") {
    if (ts == 0 || 3 * ts > ch) ts = (ch - 5) / 3;
    if (ts > cw) ts = cw;
    S().thumbSeparation = (ch - 3 * ts) / 4;
  }
  for (auto& f : S().icons)
    if (f->loaded()) sizeThumb(*f, ts);
  // Written back because buildThreeThumbs and later thumbnails read the fitted size from here.
  LumiRoute::params["thumb_size"] = ts;
}

void buildThreeThumbs() {
  takeDownBuilt();
  auto root = S().root.lock();
  if (!root) return;
  sendBatchImpression();
  std::string type = paramText("type");
  // Must come before the reads below, which need the side and gap it works out.
  fitThumbs(type);
  double ts = param("thumb_size"), sep = S().thumbSeparation;
  double cw = param("cont_width"), ch = param("cont_height");
  if (type != "horizontal" && type != "vertical") {
    reportError(
        "LumiRoute.construct: You need enter a valid type, it can be 'horizontal' or "
        "'vertical'.");
    return;
  }
  auto back = std::make_shared<pf::Sprite>();
  back->setName("lumirouteBanner");
  back->setPosition(param("x"), param("y"));
  if (auto bg = type == "horizontal" ? S().bgH : S().bgV) back->addChild(bg);
  auto cont = makeContainer();
  back->addChild(cont);
  double step = ts + sep;
  size_t count = std::min<size_t>(3, S().icons.size());
  // Centred however many there are (three fill the container with equal gaps).
  double offset = ((type == "horizontal" ? cw : ch) - double(count) * step + sep) / 2;
  // Counts down to 0 without the unsigned index wrapping below it. Adding in reverse puts the
  // first thumbnail on top.
  for (size_t k = count; k-- > 0;) {
    auto& f = S().icons[k];
    removeFromParent(f.get());
    sizeThumb(*f, ts);
    if (type == "horizontal")
      f->setPosition(step * double(k) + offset, (ch - ts) / 2);
    else
      f->setPosition((cw - ts) / 2, step * double(k) + offset);
    cont->addChild(f);
  }
  S().back = back;
  S().thumbsContainer = cont;
  root->addChild(back);
  // Either background may be null, since they are made only from a successful registration answer.
  for (auto& bg : {S().bgH, S().bgV})
    if (bg) {
      bg->setWidth(param("width"));
      bg->setHeight(param("height"));
    }
}

void showCarouselEntry(int step, bool effect = true);

// Runs on each frame and moves on after 5 s. Time stands still while the app is in the background
// or the clip is hidden or off the stage.
void carouselTick() {
  auto& mc = S().bannerMc;
  if (LumiRoute::appDeactivatedNow || !mc || !mc->visible() || !S().back || !mc->parent() ||
      !mc->stage())
    return;
  // Seconds per frame from the stage's set rate, about 0.033 at 30; the small addend avoids
  // dividing by zero.
  double dt = 1 / (mc->stage()->frameRate() + 0.001);
  // The pause runs out first and carouselTime keeps its value. An arrow pressed 2 s into an entry
  // therefore leaves 5 s of pause and then the remaining 3 s.
  if (S().carouselPause > 0) {
    S().carouselPause -= dt;
    return;
  }
  S().carouselTime += dt;
  if (S().carouselTime < kCarouselStepSec) return;
  S().carouselTime = 0;
  showCarouselEntry(1);
}

// Done once per client life: the clip is kept in the state, so the listeners below are attached a
// single time. They hold no pointer to the banner but look everything up through S().
void makeCarousel() {
  auto mc = pf::SymbolLibrary::instance().createClip("McLumirouteBanner");
  mc->setName("bannerMc");
  auto arrow = [&](const char* name, int step) {
    auto* b = mc->getChildByName(name);
    if (!b) return;
    b->setButtonMode(true);
    b->on(pf::ev::MOUSE_DOWN, kKey, [step](pf::Event& e) {
      // Keeps the press from travelling on to the clips around the arrow.
      e.stopPropagation();
      showCarouselEntry(step);
      S().carouselPause = kCarouselStepSec;
    });
  };
  arrow("btnRight", 1);
  arrow("btnLeft", -1);
  mc->addEventListener(pf::ev::ENTER_FRAME, [](pf::Event&) { carouselTick(); });
  if (auto* mg = mc->child<pf::TextField>("txtMG"))
    LocLUMIROUTE::INS().locText(mg, LocLUMIROUTE::IDS_TR_MORE_GAMES, 1, true,
                                LocalizationBase::CASE_UP);
  if (auto* t = mc->child<pf::TextField>("txt")) t->setMouseEnabled(false);
  // The shine plays once per entry and rests on its last frame.
  if (auto* osv = pf::findAs<pf::MovieClip>(mc.get(), "icoCont.osv")) {
    osv->addFrameScript(osv->totalFrames(), [osv] { osv->stop(); });
    osv->setMouseEnabled(false);
  }
  S().bannerMc = mc;
}

void buildCarousel() {
  takeDownBuilt();
  auto root = S().root.lock();
  if (!root) return;
  auto back = std::make_shared<pf::Sprite>();
  back->setName("lumirouteBanner");
  back->setPosition(param("x"), param("y"));
  auto cont = makeContainer();
  back->addChild(cont);
  root->addChild(back);
  S().back = back;
  S().thumbsContainer = cont;
  if (!S().bannerMc) makeCarousel();
  auto& mc = S().bannerMc;
  double w = param("width"), h = param("height");
  if (paramText("type") == "vertical") {
    // The clip hangs from the middle of its top edge, hence 0.5 * w here. A container 264 wide
    // gives scale 0.91 and a height of about 218, so alignment 0 in a 780 high banner puts the top
    // near 281.
    double scale = param("cont_width") / kCarouselW;
    mc->setScale(scale);
    mc->setX(0.5 * w);
    if (LumiRoute::bannerAlign == -1) mc->setY(0);
    if (LumiRoute::bannerAlign == 0) mc->setY(0.5 * h - 0.5 * kCarouselH * scale);
    if (LumiRoute::bannerAlign == 1) mc->setY(h - kCarouselH * scale);
  } else {
    // Here the height sets the scale: 264 gives 1.265 and a width of about 367. In a 780 wide
    // banner alignment -1 puts the centre near 183, 0 at 390 and 1 near 597.
    double scale = 1.15 * param("cont_height") / kCarouselH;
    mc->setScale(scale);
    mc->setY(0);
    if (LumiRoute::bannerAlign == -1) mc->setX(0.5 * kCarouselW * scale);
    if (LumiRoute::bannerAlign == 0) mc->setX(0.5 * w);
    if (LumiRoute::bannerAlign == 1) mc->setX(w - 0.5 * kCarouselW * scale);
  }
  back->addChild(mc);
  // A newly built banner counts as newly seen, so its entries are reported again.
  S().bannerAlreadySendedImpressions.clear();
  S().carouselPause = S().carouselTime = 0;
  S().iconInxNow = 0;
  showCarouselEntry(0);
}

// Moves by `step` and shows that entry; step 0 shows the current one again and restarts the bee
// and fx animations. `effect` decides whether the shine plays.
void showCarouselEntry(int step, bool effect) {
  const json& set = S().dataLoaded;
  auto& mc = S().bannerMc;
  // After hide the loaded set is null, so a late call ends here.
  if (!mc || !set.is_object() || !set["games"].is_array() || set["games"].empty()) return;
  const json& games = set["games"];
  auto* bee = mc->child<pf::MovieClip>("bee");
  if (step == 0 && bee) {
    bee->gotoAndPlay(1);
    if (auto* fx = mc->child<pf::MovieClip>("fx")) fx->gotoAndPlay(1);
  }
  S().iconInxNow += step;
  // Wraps at both ends: with 4 games, 3 + 1 goes to 0 and 0 - 1 goes to 3.
  if (S().iconInxNow >= int(games.size())) S().iconInxNow = 0;
  if (S().iconInxNow < 0) S().iconInxNow = int(games.size()) - 1;
  const json& entry = games[size_t(S().iconInxNow)];
  std::shared_ptr<Frame1> noted;
  // Takes out whichever thumbnail was showing and finds the new one by its campaign and game ids,
  // not by its place in the list. Without a match the entry appears with no icon.
  for (auto& f : S().icons) {
    removeFromParent(f.get());
    if (f->campaign_id() == field(entry, "campaign_id") && f->game_id() == field(entry, "game_id"))
      noted = f;
  }
  if (auto* t = mc->child<pf::TextField>("txt"))
    LocLUMIROUTE::INS().writeInArea(
        t, LocalizationBase::applyCase(shortName(field(entry, "name")), LocalizationBase::CASE_UP),
        1, 15);
  std::string id = std::to_string(intField(entry, "campaign_id")) + "_" +
                   std::to_string(intField(entry, "game_id"));
  // Each entry is reported the first time it appears; later rounds of the carousel and redraws
  // send nothing.
  auto& sent = S().bannerAlreadySendedImpressions;
  if (std::find(sent.begin(), sent.end(), id) == sent.end()) {
    sent.push_back(id);
    sendBannerImpression(entry);
  }
  auto* ico = mc->child<pf::MovieClip>("icoCont");
  if (noted && ico) {
    ico->addChild(noted);
    sizeThumb(*noted, kCarouselThumb);
  }
  if (ico && effect)
    if (auto* osv = ico->child<pf::MovieClip>("osv")) {
      // The icon was just added on top, so the shine has to be raised above it again to be seen.
      ico->setChildIndex(osv, ico->numChildren() - 1);
      osv->gotoAndPlay(1);
    }
}

}  // namespace

// ------------------------------------------------------------------ class operations

void LumiRoute::log(const std::string& text) { pf::devLog(kLog + text); }

void LumiRoute::debugLog(const std::string& text) {
  pf::devLog(kLog + text);
  // The event carries no text, so the text must be in place before listeners are called.
  testEventText = text;
  DISPACHER.dispatchEvent(pf::Event(EXTERNAL_LOG));
}

// Prepares the client once. A further call changes only the key, the version and the alignment,
// and drops the geometry of the last show.
void LumiRoute::init(const std::string& key, int bannerVersionA, int bannerAlignA) {
  bannerVersion = bannerVersionA;
  bannerAlign = bannerAlignA;
  params = json::object({{"key", key}});
  if (inited) {
    log("already initiated");
    return;
  }
  log(std::string("init [") + VERSION + "]");
  inited = true;
  State& s = S();
  // Created before the registration is sent, because the request lists the installed games and
  // would otherwise send an empty list.
  s.store = std::make_unique<StorageInstalledGames>(key);
  s.moreGames =
      std::make_unique<MoreGamesApp>(key, [](const GameInfo& gi) { moreAppSendClick(gi); });
  registrationStep();
  if (pf::Runtime::exists()) {
    pf::Runtime& rt = pf::Runtime::instance();
    s.runtime = &rt;
    pf::Application& app = rt.application();
    s.appListeners.push_back(app.addEventListener(pf::Application::NETWORK_CHANGE, [](pf::Event&) {
      // Goes through the guard, so a burst of network changes sends at most one registration at a
      // time.
      if (!paramKey().empty()) registrationStep();
      debugLog("[NTWORK EVENT]:");
    }));
  } else {
    log("ERROR:: could not instantiate hndNewWork");
  }
  // A failing extension is logged and the rest of the setup goes on.
  try {
    ExtLumiroute::init(key);
  } catch (const std::exception& e) {
    log(std::string("ERROR::") + e.what());
  }
  // Holds list requests back for 1.5 s, since the registration answer brings a list of its own. If
  // none has come by then, showMoreGamesApp may ask.
  moreGameListloaded = -1;
  s.listTimer.stop();
  s.listTimer.start(kListTimerMs, listTimerFired);
  // The listeners below need a running runtime; without one the client works without key and
  // activity events.
  if (!s.runtime) return;
  pf::Application& app = s.runtime->application();
  s.appListeners.push_back(app.addEventListener(
      pf::ev::DEACTIVATE, [](pf::Event&) { appDeactivatedNow = true; }, false, 100));
  s.appListeners.push_back(app.addEventListener(
      pf::ev::ACTIVATE, [](pf::Event&) { appDeactivatedNow = false; }, false, 100));
  s.stageListeners.push_back(s.runtime->stage().addEventListener(
      pf::ev::KEY_DOWN,
      [](pf::Event& e) {
        auto& k = static_cast<pf::KeyboardEvent&>(e);
        if (k.key == pf::AppKey::Back) {
          // Back never takes its default action here, even when nothing was open. Other listeners
          // are cut off only when the more-games view's hide returns true.
          e.preventDefault();
          if (S().moreGames && S().moreGames->hide()) e.stopImmediatePropagation();
        } else if (k.key == pf::AppKey::Menu) {
          if (S().moreGames && S().moreGames->hide()) e.stopImmediatePropagation();
        }
      },
      false, 100));
}

void LumiRoute::registrationAnswer(const std::string& text) {
  // An answer already taken wins; another one is dropped until the timer has opened the guard.
  if (getAuthLoaded == 1) return;
  std::string why;
  json rec = parseObject(text, &why);
  if (rec.is_null()) {
    reportError("LumiRoute.getAuth: the answer is " + why + ": " + lumi::clipForLog(text));
    // The guard stays at -1 after an unreadable answer, so the next try waits for the timer.
    return;
  }
  auto s = rec.find("success");
  bool success = s != rec.end() && s->is_boolean() && s->get<bool>();
  if (success) {
    // Checked before anything moves: a broken answer leaves the guard and the cache alone.
    for (const char* part : {"banners", "moreapps"}) {
      auto it = rec.find(part);
      if (it == rec.end() || !wellFormedList(*it, &why)) {
        reportError(std::string("LumiRoute.getAuth: '") + part + "' is rejected (" +
                    (it == rec.end() ? std::string("missing") : why) + ")");
        return;
      }
    }
  }
  // Set for a refused key as well: that is an answer too, and it ends the wait.
  getAuthLoaded = 1;
  debugLog(" [++++++++ANSWER  FROM  SERVER]:getAuth: ");
  banner_id = rec;
  master_id = rec.contains("master_id") ? lumi::toInt32(rec["master_id"]) : 0;
  if (!success) {
    reportError("Cant't load the LumiRoute API. Put a correct game key.");
    return;
  }
  S().bgH = Background::create("horizontal", rec);
  S().bgV = Background::create("vertical", rec);
  // master_id has to be set before this, because each thumbnail is given it when it is made.
  setPending(rec["banners"]);
  // The list came with the registration, so no separate list request is needed.
  moreGameListloaded = 1;
  const json& more = rec["moreapps"];
  if (S().moreGames) S().moreGames->newGamesListFromServer(more);
  if (more["total"].get<double>() <= 0) {
    moreGamesEnable = false;
    if (S().moreGames) S().moreGames->hide();
  } else {
    moreGamesEnable = true;
    moreGamesAppList = buildMoreGamesAppList(more);
  }
  // The server's values override those given to init; a 0 leaves init's value in place. This
  // applies to the alignment below as well.
  if (auto v = lumi::toInt32(rec.value("banner_version", json())); v != 0) bannerVersion = v;
  if (auto a = lumi::toInt32(rec.value("banner_align", json())); a != 0) bannerAlign = a;
}

// Replaces the list but not moreGamesEnable, which follows the registration answer alone. A
// rejected list changes nothing, and the list timer opens the guard for another try.
void LumiRoute::moreGamesAnswer(const std::string& text) {
  std::string why;
  json rec = parseObject(text, &why);
  if (rec.is_null() || !wellFormedList(rec, &why)) {
    reportError("LumiRoute.getMoreApps: " + why + ": " + lumi::clipForLog(text));
    return;
  }
  moreGameListloaded = 1;
  moreGamesAppList = buildMoreGamesAppList(rec);
  if (S().moreGames) S().moreGames->newGamesListFromServer(rec);
}

// Stores the set for the next show; what is on screen does not change.
void LumiRoute::campaignAnswer(const std::string& text) {
  std::string why;
  json rec = parseObject(text, &why);
  if (rec.is_null() || !wellFormedList(rec, &why)) {
    reportError("LumiRoute.getCampaign: " + why + ": " + lumi::clipForLog(text));
    return;
  }
  setPending(rec);
}

void LumiRoute::showMoreGamesApp(pf::DisplayObject* clip) {
  if (!inited) return;
  // Asked for even while more games are disabled. The view opens at once with the list it has, and
  // the answer updates it later.
  listRequestStep();
  if (!moreGamesEnable) return;
  S().moreGames->show(clip);
  sendMoreGamesImpression();
}

void LumiRoute::moreAppSendClick(const GameInfo& gi) {
  DISPACHER.dispatchEvent(pf::Event(MOREAPPS_CLICKED));
  pf::net::openOutside(gi.market_url);
  send(Path::url() + "sendData/moreappsClick&id_campaign=" + std::to_string(gi.campaign_id) +
           "&game_id=" + std::to_string(gi.id_game) + reportTail(),
       nullptr);
}

// Clears the old banner, notes the new geometry and builds 100 ms later. The parent is held
// weakly, so if it is gone by then nothing is built.
void LumiRoute::show(const std::string& type, double x, double y, double width, double height,
                     pf::DisplayObjectContainer* _this, double container_x, double container_y,
                     double container_width, double container_height, double thumb_size) {
  if (S().back) hide();
  S().root.reset();
  if (_this)
    S().root = std::static_pointer_cast<pf::DisplayObjectContainer>(_this->shared_from_this());
  // The key is read from the old object before the assignment replaces it.
  params = json::object({{"key", paramKey()},
                         {"type", type},
                         {"x", x},
                         {"y", y},
                         {"width", width},
                         {"height", height},
                         {"cont_x", container_x},
                         {"cont_y", container_y},
                         {"cont_width", container_width},
                         {"cont_height", container_height},
                         {"thumb_size", thumb_size}});
  uint64_t gen = S().generation;
  pf::setTimeout(
      [gen] {
        if (gen != S().generation) return;
        State& s = S();
        // With no pending set, or an empty one, no banner appears this time, but the request below
        // still fetches one for the next show.
        if (s.dataNextLoaded.is_object() && !s.dataNextLoaded["games"].empty()) {
          s.dataLoaded = s.dataNextLoaded;
          for (auto& f : s.icons) removeFromParent(f.get());
          // Moved together with the data it was made from. A moved-from vector has no promised
          // contents, hence the clear that follows.
          s.icons = std::move(s.iconsNext);
          s.iconsNext.clear();
          s.dataNextLoaded = json();
          if (bannerVersion == 1)
            buildThreeThumbs();
          else
            buildCarousel();
        }
        campaignRequest();
      },
      100);
}

// Also closes the more-games view. The loaded set and its thumbnails are dropped while the pending
// pair stays for the next show. The result is always false.
bool LumiRoute::hide() {
  State& s = S();
  if (s.moreGames) s.moreGames->hide();
  s.dataLoaded = json();
  for (auto& f : s.icons) removeFromParent(f.get());
  s.icons.clear();
  if (s.bannerMc)
    if (auto* bee = s.bannerMc->child<pf::MovieClip>("bee")) {
      bee->stop();
      if (auto* fx = s.bannerMc->child<pf::MovieClip>("fx")) fx->stop();
    }
  takeDownBuilt();
  return false;
}

// Shows the current carousel entry again so that an icon that has just loaded gets its size; the
// shine is left out because the entry itself has not changed.
void LumiRoute::iconLoadedUpdBanner(Frame1*) {
  auto& mc = S().bannerMc;
  if (mc && mc->visible() && mc->parent() && S().back) showCarouselEntry(0, false);
}

void LumiRoute::bannerThumbClicked(Frame1& thumb) {
  DISPACHER.dispatchEvent(pf::Event(BANNER_CLICKED));
  uint64_t gen = S().generation;
  std::string route = "sendData/click";
  // Unlike the other reports this one is a form POST, so it does not go through `send` and has to
  // note its request for reset itself.
  noteRequest(pf::net::postForm(
      Path::url() + route,
      {{"id_game", thumb.game_id()},
       {"device_id", thumb.udid()},
       {"creative_id", std::to_string(lumi::toInt32(json(thumb.campaign_id())))},
       {"master_id", std::to_string(thumb.master_id())}},
      [gen, route](const pf::net::Response& r) {
        if (gen == S().generation && !r.ok())
          log("request " + route +
              " failed: " + (r.transportOk ? "HTTP " + std::to_string(r.status) : r.error));
      }));
  pf::net::openOutside(thumb.market());
}

MoreGamesApp* LumiRoute::moreGamesApp() { return S().moreGames.get(); }
// The null test comes first because the view exists only between init and reset.
bool LumiRoute::moreGamesVisible() { return S().moreGames && S().moreGames->view().visible(); }
const json& LumiRoute::dataLoaded() { return S().dataLoaded; }
const json& LumiRoute::dataNextLoaded() { return S().dataNextLoaded; }
const std::vector<std::shared_ptr<Frame1>>& LumiRoute::icons() { return S().icons; }
const std::vector<std::shared_ptr<Frame1>>& LumiRoute::iconsNext() { return S().iconsNext; }
pf::MovieClip* LumiRoute::bannerMc() { return S().bannerMc.get(); }
pf::Sprite* LumiRoute::back() { return S().back.get(); }
int LumiRoute::iconInxNow() { return S().iconInxNow; }
const std::vector<std::string>& LumiRoute::bannerAlreadySendedImpressions() {
  return S().bannerAlreadySendedImpressions;
}
StorageInstalledGames* LumiRoute::installedGames() { return S().store.get(); }
// Empty before init and after reset, when there is no store.
std::string LumiRoute::istalledGames() { return S().store ? S().store->istalledGames() : ""; }

// Returns the client to its state before init. Requests, listeners and the banner are released
// first, while the state still holds their ids and pointers.
void LumiRoute::reset() {
  State& s = S();
  for (auto id : s.requests) pf::net::cancel(id);
  // The ids mean something only to the runtime that issued them, so they are left alone if it is
  // gone or another has taken its place.
  if (s.runtime && pf::Runtime::exists() && &pf::Runtime::instance() == s.runtime) {
    for (auto id : s.appListeners) s.runtime->application().removeEventListener(id);
    for (auto id : s.stageListeners) s.runtime->stage().removeEventListener(id);
  }
  takeDownBuilt();
  // Read before the assignment, which would put the generation back to 1 and let old callbacks
  // pass their check.
  uint64_t gen = s.generation + 1;
  s = State();
  s.generation = gen;
  inited = false;
  getAuthLoaded = 0;
  moreGameListloaded = -1;
  udid.clear();
  master_id = 0;
  start = false;
  bannerVersion = 2;
  bannerAlign = 0;
  appDeactivatedNow = false;
  moreGamesEnable = false;
  moreGamesAppList.clear();
  testEventText.clear();
  banner_id = json();
  params = json::object();
  if (ExtLumiroute::exists()) ExtLumiroute::service().dispose();
}
