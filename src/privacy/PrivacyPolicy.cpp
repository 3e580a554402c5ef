/*
 * Holds one screen with two jobs: showing the policy text and deciding whether the consent bar
 * appears. Texts from the cache and from the network both go through updText(), which shows and
 * stores a long enough one and otherwise puts up the offline message. The frame tick looks for
 * that message to time its retries, and it also moves the text during a drag. On the consent side
 * EUzone() notes the root and the height, and consentAnswer() uses them when the reply comes.
 * Replies hold the screen weakly, so one that arrives once the screen is gone does nothing.
 */
#include "privacy/PrivacyPolicy.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "config/BuildSettings.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/art/symbol_library.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "platform/storage/files.h"
#include "privacy/PrivacyBottomBar.h"

std::shared_ptr<PrivacyPolicy> PrivacyPolicy::_INS;
std::function<void()> PrivacyPolicy::clickSound;

namespace {

size_t countChars(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool replaceFirst(std::string& s, const std::string& what, const std::string& with) {
  size_t at = s.find(what);
  if (at == std::string::npos) return false;
  s.replace(at, what.size(), with);
  return true;
}

std::string describe(const std::string& url, const pf::net::Response& r) {
  std::string why = r.transportOk ? "HTTP " + std::to_string(r.status) : r.error;
  return "GET " + url + " (" + why + ")";
}

}  // namespace

// ---------------------------------------------------------------- the one screen

PrivacyPolicy* PrivacyPolicy::INS() {
  if (!_INS) {
    _INS = std::make_shared<PrivacyPolicy>();
    // Not done in the constructor: the fetch started by init() needs weak_from_this(), which is
    // empty until a shared_ptr owns the object.
    _INS->init();
  }
  return _INS.get();
}

PrivacyPolicy* PrivacyPolicy::existing() { return _INS.get(); }

void PrivacyPolicy::release() {
  if (!_INS) return;
  _INS->hideBar();
  _INS->hide();
  _INS.reset();
}

PrivacyPolicy::PrivacyPolicy() { setName("privacy"); }

PrivacyPolicy::~PrivacyPolicy() {
  // This listener sits on the stage, not on the screen; left there it would call into a destroyed
  // object.
  if (auto st = upStage_.lock()) st->removeEventListener(stageUpId_);
}

pf::TextField* PrivacyPolicy::field() const { return child<pf::TextField>("txt"); }

std::string PrivacyPolicy::offlineMessage() {
  return LocalizationGAMETITLE::txtOr(LocalizationGAMETITLE::IDS_TR_PLEASE_CONNECT,
                                      TXT_PLEASE_CONNECT);
}

void PrivacyPolicy::init() {
  pf::SymbolLibrary::instance().build("McPolicy", *this);
  stop();
  _bottomBar = PrivacyBottomBar::create();
  // Frame ticks reach the screen whether or not it is on the stage: the retries go on closed.
  addEventListener(pf::ev::ENTER_FRAME, [this](pf::Event&) { ef(); });
  pf::TextField* tf = field();
  if (tf) {
    _txtYs = int(tf->y());
    tf->setWordWrap(true);
    artFormat_ = tf->defaultTextFormat();
    // The policy shows only inside its page.
    if (auto* m = getChildByName("txtMask")) tf->setMask(m->shared_from_this());
  }
  if (auto* title = child<pf::TextField>("title"))
    LocalizationGAMETITLE::locTx(title, LocalizationGAMETITLE::IDS_TR_PRIVACY_POLICY, 1, "caseNo");
  if (auto* close = getChildByName("btnClose")) close->setButtonMode(true);
  // The cached policy at once, then the fresh one when it comes.
  std::optional<std::string> cached = loadString(POLICY_FILE);
  // The cached text was cleaned before it was saved. A missing file comes as an empty string, too
  // short for a policy, and leads to the offline message.
  updText(cached, false);
  if (source_ != "offline") source_ = "cache";
  getTextFromHtml();
}

// ---------------------------------------------------------------- files

std::string PrivacyPolicy::getStoragePlace(const std::string& file) {
  return pf::placePath(pf::Place::App, std::filesystem::path(DIRECTORY) / file).string();
}

std::optional<std::string> PrivacyPolicy::loadString(const std::string& file) {
  pf::ReadResult r = pf::readStringFile(getStoragePlace(file));
  // A missing file gives an empty text without a log line, an unreadable one gives none. Callers
  // treat both as nothing stored.
  if (r.status == pf::ReadStatus::Missing) return std::string();
  if (r.status != pf::ReadStatus::Ok) {
    pf::devLog("[PrivacyPolicy] " + file + " cannot be read as a text; taken as none");
    return std::nullopt;
  }
  return r.bytes;
}

bool PrivacyPolicy::saveString(const std::string& file, const std::string& text) {
  return pf::writeStringFile(getStoragePlace(file), text, "[PrivacyPolicy] ");
}

bool PrivacyPolicy::agreed() {
  std::optional<std::string> s = loadString(AGREE_FILE);
  if (!s || s->empty()) return false;
  // A text that is no number, or one too large for a long, throws and counts as not agreed; "0"
  // counts the same without throwing.
  try {
    size_t used = 0;
    long v = std::stol(*s, &used);
    return v != 0;
  } catch (const std::exception&) {
    return false;
  }
}

// ---------------------------------------------------------------- the policy text

void PrivacyPolicy::getTextFromHtml() {
  const std::string url = config::privacyPolicyUrl();
  std::weak_ptr<pf::DisplayObject> self = weak_from_this();
  pf::net::get(url, [self, url](const pf::net::Response& r) {
    auto me = std::static_pointer_cast<PrivacyPolicy>(self.lock());
    if (!me) return;
    // Only a real page reaches the text step; an error page is a failure like no answer.
    if (!r.ok()) {
      // The text on screen stays as it is, and ef() goes on with its retries if that is the
      // offline message.
      pf::devLog("[errorPrivacyLoad]:" + describe(url, r));
      return;
    }
    me->updText(r.body, true);
    if (me->source_ != "offline") me->source_ = "network";
  });
}

std::string PrivacyPolicy::cleanHtml(std::string text) {
  // Each pass takes out at most one of each, so a run of five spaces goes to three and then to
  // one, and a lone pair of line breaks is gone within a single pass.
  for (int i = 0; i < 500; ++i) {
    replaceFirst(text, "  ", "");
    replaceFirst(text, "\t", "");
    replaceFirst(text, "<br /><br />", "<br />");
    replaceFirst(text, "<br />", "");
  }
  size_t from = text.find("<body>");
  if (from == std::string::npos) from = 0;
  size_t end = text.find("</body>", from);
  end = end == std::string::npos ? text.size() : end + std::string("</body>").size();
  return text.substr(from, end - from);
}

void PrivacyPolicy::showOffline(bool on) {
  if (auto* o = getChildByName("offlineMC")) o->setVisible(on);
  if (auto* knob = getChildByName("btnScroll")) knob->setVisible(!on);
}

void PrivacyPolicy::updText(const std::optional<std::string>& text, bool clean) {
  pf::TextField* tf = field();
  if (!tf) return;
  if (!text || countChars(*text) < size_t(MIN_TEXT_LEN)) {
    tf->setHeight(800);
    pf::TextFormat f = artFormat_;
    f.size = 35;
    f.align = pf::TextAlign::Center;
    tf->setDefaultTextFormat(f);
    // Kept exactly as shown, because ef() compares the field with it to know that a policy is
    // still wanted.
    shownOffline_ = offlineMessage();
    tf->setText(shownOffline_);
    tf->setY(_txtYm);
    placeKnob();
    showOffline(true);
    source_ = "offline";
    return;
  }
  tf->setY(-340);
  placeKnob();
  tf->setHeight(15000);
  std::string html = clean ? cleanHtml(*text) : *text;
  // The offline message's size was its own: the policy is read at the page's size.
  tf->setDefaultTextFormat(artFormat_);
  auto sheet = std::make_shared<pf::StyleSheet>();
  sheet->setStyle("a", std::string("font-weight: bold; color: ") + LINK_COLOR);
  tf->setStyleSheet(sheet);
  tf->setHtmlText(html);
  shownOffline_.clear();
  showOffline(false);
  // Only texts past the length check get here, so a short reply leaves the stored policy alone.
  // The field's own HTML is stored, which init() later loads without cleaning.
  saveString(POLICY_FILE, tf->htmlText());
  tf->setHeight(tf->textHeight() + 100);
  // The y at which the field's lower edge lies at 400, the end of the scroll: a field 5100 high
  // gives -4700.
  _txtYm = int(400 - tf->height());
  source_ = "text";
}

double PrivacyPolicy::scrollFraction() const {
  pf::TextField* tf = field();
  if (!tf || _txtYm == _txtYs) return 0;  // nothing to scroll
  // 0 at the top and 1 at the end: with limits -340 and -4700, y = -2520 gives -2180 / -4360 =
  // 0.5. Adding 0.0 turns the negative zero of the top position into a plain 0.
  return (tf->y() - _txtYs) / double(_txtYm - _txtYs) + 0.0;
}

// The knob travels 555 units, from -260 to 295; half-way is 17.5.
void PrivacyPolicy::placeKnob() {
  if (auto* knob = getChildByName("btnScroll")) knob->setY(-260 + (260 + 295) * scrollFraction());
}

// ---------------------------------------------------------------- ticks and the drag

void PrivacyPolicy::ef() {
  pf::TextField* tf = field();
  if (!tf) return;
  if (!shownOffline_.empty() && tf->text() == shownOffline_ && _callCount < CALL_TRY_MAX) {
    // Starts at 240, so the first retry comes on the 240th tick with the message showing, and five
    // retries are the most for the life of the screen.
    if (--_callDelay <= 0) {
      _callDelay = CALL_TRY_EVERY_SEC;
      ++_callCount;
      getTextFromHtml();
    }
  }
  if (_press && pf::Runtime::exists()) {
    double my = pf::Runtime::instance().stage().mousePosition().y;
    double d = my - _lastMouseY;
    _lastMouseY = my;
    double y = tf->y() + d;
    if (y > _txtYs) y = _txtYs;
    if (y < _txtYm) y = _txtYm;
    tf->setY(y);
    placeKnob();
  }
}

void PrivacyPolicy::hndDown(pf::Event& e) {
  e.stopPropagation();
  if (pf::Runtime::exists()) _lastMouseY = pf::Runtime::instance().stage().mousePosition().y;
  auto* close = getChildByName("btnClose");
  auto* target = dynamic_cast<pf::DisplayObject*>(e.target());
  bool onClose = false;
  // The press may land on a part inside the button, so the parents are searched too.
  for (auto* o = target; o && close; o = o->parent())
    if (o == close) onClose = true;
  if (onClose) {
    click();
    hndClose();
    return;
  }
  _press = true;
}

void PrivacyPolicy::hndUp() { _press = false; }

// ---------------------------------------------------------------- opening and closing

void PrivacyPolicy::show(pf::DisplayObject* parent) {
  pf::Stage* st = parent ? parent->stage() : nullptr;
  if (!st) return;
  if (!_inited) {
    // Done once, at the first show, because the stage is not known earlier. The release is heard
    // on the stage, so letting go outside the screen also ends the drag.
    _inited = true;
    addEventListener(pf::ev::MOUSE_DOWN, [this](pf::Event& e) { hndDown(e); });
    upStage_ = st->weak_from_this();
    stageUpId_ = st->addEventListener(pf::ev::MOUSE_UP, [this](pf::Event&) { hndUp(); });
  }
  st->addChild(shared_from_this());
  setPosition(st->stageWidth() / 2.0, st->stageHeight() / 2.0);
  setScale(st->stageHeight() / 768.0);
}

void PrivacyPolicy::hide() {
  _press = false;
  if (auto* p = parent()) p->removeChild(this);
}

// ---------------------------------------------------------------- consent

void PrivacyPolicy::EUzone(pf::DisplayObject* root, int barHeight) {
  _root = root ? root->weak_from_this() : std::weak_ptr<pf::DisplayObject>();
  // The bar is wanted again even after an earlier hideBar(); a height of 0 keeps the last one, 150
  // at first.
  show_EUbar = true;
  if (barHeight != 0) _barHeight = barHeight;
  const std::string url = config::consentZoneUrl();
  std::weak_ptr<pf::DisplayObject> self = weak_from_this();
  pf::net::get(url, [self, url](const pf::net::Response& r) {
    auto me = std::static_pointer_cast<PrivacyPolicy>(self.lock());
    if (!me) return;
    if (!r.ok()) {
      pf::devLog("[errorPrivacyEUzone]:" + describe(url, r));
      return;
    }
    me->consentAnswer(r.body);
  });
}

void PrivacyPolicy::consentAnswer(const std::string& body) {
  if (agreed()) return;
  std::string why = "not a JSON object";
  nlohmann::json ans = pf::json::parse(body, &why);
  if (ans.is_discarded() || !ans.is_object()) {
    pf::devLog("[PrivacyPolicy] the consent-zone answer is " + why);
    return;
  }
  auto ask = ans.find("ans");
  // Only a JSON true counts: a missing key, a 1 or the string "true" leaves the bar away.
  if (ask == ans.end() || !ask->is_boolean() || !ask->get<bool>()) return;
  if (!show_EUbar) return;
  auto barRoot = _root.lock();
  if (!barRoot || !_bottomBar) return;
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = ans.find(key);
    if (it == ans.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  // An absent message reaches the bar as an empty text, which keeps what it has; the button label
  // stays optional, since its absence stands for "Okay".
  _bottomBar->show(barRoot.get(), _barHeight, text("text_msg").value_or(""),
                   text("learn_more_msg").value_or(""), text("learn_more_link").value_or(""),
                   text("okay_button_msg"));
}

void PrivacyPolicy::hideBar() {
  // Also stops a reply that is still to come; the bar itself is kept for a later EUzone().
  show_EUbar = false;
  if (_bottomBar)
    if (auto* p = _bottomBar->parent()) p->removeChild(_bottomBar.get());
}

void PrivacyPolicy::saveAgree() { saveString(AGREE_FILE, "1"); }
