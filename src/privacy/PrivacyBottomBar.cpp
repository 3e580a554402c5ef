/*
 * Builds a bar from its art, keeps it at the foot of the stage and sizes its texts to fit. show()
 * stores the texts and the stage height and ends in setHeight(), which does the layout and can run
 * again on the same stored values. writeInArea() shrinks the type of a field until its text fits.
 * Presses go on to the one PrivacyPolicy screen, which owns the bar and takes it off the stage.
 */
#include "privacy/PrivacyBottomBar.h"

#include <cmath>

#include "config/BuildSettings.h"
#include "localization/LocalizationBase.h"
#include "platform/art/symbol_library.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/stage/stage.h"
#include "platform/text/rich_text.h"
#include "platform/text/text_field.h"
#include "privacy/PrivacyPolicy.h"

namespace {

// The index where the next UTF-8 character starts: bytes of the form 10xxxxxx continue a character
// and are stepped over.
size_t nextChar(const std::string& s, size_t i) {
  size_t j = i + 1;
  while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
  return j;
}

// A text from the server cut to `maxChars` characters (on a character boundary): fitting a
// text into the bar lays it out again for every character, so its length is bounded.
std::string clipped(const std::string& text, size_t maxChars, const char* what) {
  size_t chars = 0;
  // The test compares before it counts, so a limit of 60 fires at the start of the 61st character
  // and exactly 60 are kept.
  for (size_t i = 0; i < text.size(); i = nextChar(text, i))
    if (chars++ == maxChars) {
      pf::devLog(std::string("[PrivacyPolicy] the consent bar's ") + what + " is longer than " +
                 std::to_string(maxChars) + " characters; the rest is left out");
      return text.substr(0, i);
    }
  return text;
}

double scaleRatio(const pf::TextField& tf) {
  double sy = tf.screenScaleY();
  return sy != 0 ? tf.screenScaleX() / sy : 1;
}

}  // namespace

std::shared_ptr<PrivacyBottomBar> PrivacyBottomBar::create() {
  auto bar = std::make_shared<PrivacyBottomBar>();
  pf::SymbolLibrary::instance().build("McPrivacyBottomBar", *bar);
  bar->stop();
  bar->wire();
  return bar;
}

PrivacyBottomBar::PrivacyBottomBar() { setName("consentBar"); }

void PrivacyBottomBar::wire() {
  if (auto* tf = child<pf::TextField>("txt")) {
    tf->setWordWrap(false);
    tf->addEventListener(pf::ev::LINK, [this](pf::Event& e) {
      auto& le = static_cast<pf::TextEvent&>(e);
      // The event's text lacks the "event:" prefix of the link, so it is put back before
      // comparing.
      if ("event:" + le.text == LINK_EVENT) hndShowPrivacy();
    });
  }
  if (auto* ok = getChildByName("btnOk")) {
    ok->setButtonMode(true);
    if (auto* label = pf::findAs<pf::TextField>(ok, "txt.txt")) label->setMouseEnabled(false);
    ok->addEventListener(pf::ev::MOUSE_DOWN, [this](pf::Event&) { hndOk(); });
  }
  if (auto* link = getChildByName("link")) {
    link->setAlpha(0);
    link->setButtonMode(true);
    link->addEventListener(pf::ev::MOUSE_DOWN, [this](pf::Event&) { hndShowPrivacy(); });
  }
}

void PrivacyBottomBar::show(pf::DisplayObject* parent, int h, const std::string& message,
                            const std::string& learnMore, const std::string& learnMoreLink,
                            std::optional<std::string> okayButton) {
  pf::Stage* st = parent ? parent->stage() : nullptr;
  if (!st) return;
  _learnMoreLink = learnMoreLink;
  // setHeight() places the bar only once this is known, and it reads the scale set below, so both
  // come before that call.
  _stageHeight = st->stageHeight();
  st->addChild(shared_from_this());
  setX(st->stageWidth() / 2.0);
  const double s = st->stageHeight() / 768.0;
  setScaleX(s);
  setScaleY(s);
  setY(st->stageHeight() - _height * s);
  if (!message.empty()) _message = clipped(message, MAX_MESSAGE_CHARS, "message");
  if (!learnMore.empty()) _learnMore = clipped(learnMore, MAX_LABEL_CHARS, "learn-more label");
  setHeight(h);
  writeInArea(pf::findAs<pf::TextField>(this, "btnOk.txt.txt"),
              clipped(okayButton.value_or("Okay"), MAX_LABEL_CHARS, "button label"), 1, 28);
}

void PrivacyBottomBar::setHeight(int h) {
  _height = h;
  auto* bg = getChildByName("bg");
  auto* btn = getChildByName("btnOk");
  auto* tf = child<pf::TextField>("txt");
  if (bg) bg->setHeight(h);
  if (btn) {
    btn->setY(h / 2.0);
    btn->setScaleX(1.5);
    btn->setScaleY(1.5);
    if (btn->height() > h) {
      btn->setHeight(h + 10);
      btn->setScaleX(btn->scaleY());
    }
  }
  if (tf) {
    tf->setHeight(h);
    writeInArea(tf, _message + " " + _learnMore, 3, 48);
    const pf::TextFormat fitted = tf->getTextFormat();
    // The fitted text holds the line breaks of the fitting; the label becomes a link in it.
    const std::string text = tf->text();
    // The index of the separator before the label. For message "Hi" and label "Go" the text "Hi
    // Go" has 5 bytes: 5 - 2 - 1 = 2, so the label starts at 3.
    long cut = long(text.size()) - long(_learnMore.size()) - 1;
    if (cut < 0) cut = 0;
    const std::string head = text.substr(0, size_t(cut));
    // Where the fitting broke the line before the label, the label keeps its own line.
    const char* sep = size_t(cut) < text.size() && text[size_t(cut)] == '\n' ? "\n" : " ";
    // The server's texts are text, never markup: escaped before they become HTML.
    tf->setHtmlText(pf::text::escapeHtml(head + sep) + "<a href=\"" + LINK_EVENT + "\">" +
                    pf::text::escapeHtml(_learnMore) + "</a>");
    // The whole field gets the fitted format first and the label its own after; the other way
    // round the label's colour would be lost.
    tf->setTextFormat(fitted);
    pf::TextFormat label = fitted;
    label.color = LINK_COLOR;
    label.bold = true;
    const int labelStart = int(cut) + 1;
    tf->setTextFormat(label, labelStart, labelStart + int(_learnMore.size()));
    if (auto* link = getChildByName("link")) {
      if (auto box = tf->getCharBoundaries(labelStart)) {
        link->setX(tf->x() + box->x);
        link->setY(box->y + 5);
      }
    }
  }
  // Before the first show() there is no stage to align to.
  if (_stageHeight == 0) return;
  const double s = scaleY();
  setY(_stageHeight - h * s);
  if (btn) {
    // Negative when the button's lower edge falls below the stage: at scale 1 a 110-high button
    // centred in a 100-high bar ends 5 too low, so it moves up by 5.
    double overflow = _stageHeight - (y() + s * (btn->y() + btn->height() / 2));
    if (overflow < 0) btn->setY(btn->y() + overflow);
  }
}

int PrivacyBottomBar::claclLen(pf::TextField* tf, int maxLines) {
  return LocalizationBase::breakLines(tf, tf->getTextFormat(), tf->boxWidth(), _dSclX, maxLines);
}

void PrivacyBottomBar::writeInArea(pf::TextField* tf, const std::string& textArg, int maxLines,
                                   int startSize, bool recenter) {
  if (!tf) return;
  // A copy: the loop below rewrites the field's text.
  const std::string text = textArg;
  pf::TextFormat fmt = tf->getTextFormat();
  fmt.bold = true;
  const double W = tf->boxWidth();
  const double H = tf->boxHeight();
  // One more than the first size to try, because the loop lowers it before use.
  int counter = startSize == -1 ? int(fmt.size) + 1 : startSize + 1;
  const double r = scaleRatio(*tf);
  const long pct = long(std::floor(r * 100 + 0.5));
  _dSclX = (pct == 75 || pct == 80) ? 1.1 : 1;
  int lines = 10000;
  int tries = 0;
  tf->setText(text);
  while (lines > maxLines || tf->textHeight() + 5 > H || tf->textWidth() * _dSclX + 5 > W) {
    // Each try starts from the unbroken text, since claclLen() leaves its line breaks in the
    // field.
    tf->setText(text);
    if (++tries > 100) break;
    --counter;
    fmt.size = counter;
    tf->setTextFormat(fmt);
    lines = claclLen(tf, maxLines);
  }
  fmt.size = counter;
  tf->setTextFormat(fmt);
  // Centres the text by its height times the scale ratio, then lifts it by 2: for H = 100, a text
  // 40 high and a ratio of 1 the y is 28.
  if (recenter) tf->setY(-2 + H / 2 - tf->textHeight() * r / 2);
}

void PrivacyBottomBar::hndShowPrivacy() {
  PrivacyPolicy::click();
  if (pf::DisplayObject* p = parent()) PrivacyPolicy::INS()->show(p);
  if (!_learnMoreLink || _learnMoreLink->empty() || !config::servicesOn()) return;
  const std::string url = *_learnMoreLink;
  // The address comes from a server: it is only ever fetched over a secure connection.
  if (url.rfind("https://", 0) != 0 && !pf::net::secureAddress(url)) {
    pf::devLog("[errorLEAR_MORE_CLICK]:GET " + url + " (refused: not https)");
    return;
  }
  // The callback has its own copy of the address and does not touch the bar, so the answer may
  // arrive after the bar is gone.
  pf::net::get(url, [url](const pf::net::Response& r) {
    if (!r.ok())
      pf::devLog("[errorLEAR_MORE_CLICK]:GET " + url + " (" +
                 (r.transportOk ? "HTTP " + std::to_string(r.status) : r.error) + ")");
  });
}

void PrivacyBottomBar::hndOk() {
  PrivacyPolicy::click();
  PrivacyPolicy* policy = PrivacyPolicy::INS();
  // The saved file makes consentAnswer() stop early from now on. The policy screen still holds the
  // bar after hideBar(), so the bar outlives its own handler here.
  policy->saveAgree();
  policy->hideBar();
}
