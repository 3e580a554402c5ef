#include "privacy/PrivacyBottomBar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "config/BuildSettings.h"
#include "localization/LocalizationBase.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/art/symbol_library.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/stage/stage.h"
#include "platform/text/rich_text.h"
#include "platform/text/text_field.h"
#include "privacy/PrivacyPolicy.h"

namespace {

size_t nextChar(const std::string& s, size_t i) {
  size_t j = i + 1;
  while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
  return j;
}

// A text from the server cut to `maxChars` characters (on a character boundary): fitting a
// text into the bar lays it out again for every character, so its length is bounded.
std::string clipped(const std::string& text, size_t maxChars, const char* what) {
  size_t chars = 0;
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
  _stageHeight = st->stageHeight();
  st->addChild(shared_from_this());
  setX(st->stageWidth() / 2.0);
  const double s = st->stageHeight() / 768.0;
  setScaleX(s);
  setScaleY(s);
  setY(st->stageHeight() - _height * s);
  // The service's texts win; where it gives none, the bar's own in the player's language.
  if (!message.empty()) {
    _message = clipped(message, MAX_MESSAGE_CHARS, "message");
    _messageGiven = true;
  } else if (!_messageGiven) {
    _message = LocalizationGAMETITLE::txtOr(LocalizationGAMETITLE::IDS_TR_COOKIES, DEFAULT_MESSAGE);
  }
  if (!learnMore.empty()) {
    _learnMore = clipped(learnMore, MAX_LABEL_CHARS, "learn-more label");
    _learnMoreGiven = true;
  } else if (!_learnMoreGiven) {
    _learnMore =
        LocalizationGAMETITLE::txtOr(LocalizationGAMETITLE::IDS_TR_LEARN_MORE, "Learn More");
  }
  setHeight(h);
  const std::string okay =
      okayButton ? *okayButton
                 : LocalizationGAMETITLE::txtOr(LocalizationGAMETITLE::IDS_TR_OKAY, "Okay");
  writeInArea(pf::findAs<pf::TextField>(this, "btnOk.txt.txt"),
              clipped(okay, MAX_LABEL_CHARS, "button label"), 1, 28);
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
    fitText(tf, _message, " " + _learnMore, 3, 48, true);
    const pf::TextFormat fitted = tf->getTextFormat();
    // The fitted text holds the line breaks of the fitting; the label becomes a link in it.
    const std::string text = tf->text();
    long cut = long(text.size()) - long(_learnMore.size()) - 1;
    if (cut < 0) cut = 0;
    const std::string head = text.substr(0, size_t(cut));
    // Where the fitting broke the line before the label, the label keeps its own line.
    const char* sep = size_t(cut) < text.size() && text[size_t(cut)] == '\n' ? "\n" : " ";
    // The server's texts are text, never markup: escaped before they become HTML.
    tf->setHtmlText(pf::text::escapeHtml(head + sep) + "<a href=\"" + LINK_EVENT + "\">" +
                    pf::text::escapeHtml(_learnMore) + "</a>");
    tf->setTextFormat(fitted);
    pf::TextFormat label = fitted;
    label.color = LINK_COLOR;
    label.bold = true;
    const int labelStart = int(cut) + 1;
    tf->setTextFormat(label, labelStart, labelStart + int(_learnMore.size()));
    if (auto* link = getChildByName("link")) placeLink(*link, *tf, labelStart);
  }
  if (_stageHeight == 0) return;
  const double s = scaleY();
  setY(_stageHeight - h * s);
  if (btn) {
    double overflow = _stageHeight - (y() + s * (btn->y() + btn->height() / 2));
    if (overflow < 0) btn->setY(btn->y() + overflow);
  }
}

// The invisible touch area covers the label where the wrapping put it (its first line, when
// the label itself wraps), in the bar's coordinates: the field's place plus the characters'.
void PrivacyBottomBar::placeLink(pf::DisplayObject& link, const pf::TextField& tf, int labelStart) {
  auto first = tf.getCharBoundaries(labelStart);
  if (!first) return;
  const std::string& text = tf.text();
  double right = first->x + first->w;
  for (size_t i = size_t(labelStart); i < text.size(); i = nextChar(text, i)) {
    auto b = tf.getCharBoundaries(int(i));
    if (!b || std::fabs(b->y - first->y) > first->h / 2) break;
    right = std::max(right, b->x + b->w);
  }
  link.setWidth(std::max(1.0, right - first->x));
  link.setHeight(std::max(1.0, first->h));
  pf::Rect now = link.getBounds(this);
  link.setX(link.x() + tf.x() + first->x - now.x);
  link.setY(link.y() + tf.y() + first->y - now.y);
}

int PrivacyBottomBar::claclLen(pf::TextField* tf, int maxLines) {
  // Lines are broken to the width the fitting accepts (5 to spare): broken to the whole box,
  // a long text's lines all end within 5 of its edge, and the fitting shrank it size after
  // size until they happened not to (a Russian message ended at 8 where 11 fits).
  return LocalizationBase::breakLines(tf, tf->getTextFormat(), tf->boxWidth() - 5, _dSclX,
                                      maxLines);
}

void PrivacyBottomBar::writeInArea(pf::TextField* tf, const std::string& textArg, int maxLines,
                                   int startSize, bool recenter) {
  fitText(tf, textArg, "", maxLines, startSize, recenter);
}

void PrivacyBottomBar::fitText(pf::TextField* tf, const std::string& textArg,
                               const std::string& tail, int maxLines, int startSize,
                               bool recenter) {
  if (!tf) return;
  // Copies: the tries below rewrite the field's text.
  const std::string text = textArg;
  const std::string end = tail;
  pf::TextFormat fmt = tf->getTextFormat();
  fmt.bold = true;
  const double W = tf->boxWidth();
  const double H = tf->boxHeight();
  const double r = scaleRatio(*tf);
  const long pct = long(std::floor(r * 100 + 0.5));
  _dSclX = (pct == 75 || pct == 80) ? 1.1 : 1;
  auto fitsAt = [&](int size, const std::string& t) {
    fmt.size = size;
    tf->setText(t);
    tf->setTextFormat(fmt);
    int lines = claclLen(tf, maxLines);
    return lines <= maxLines && tf->textHeight() + 5 <= H && tf->textWidth() * _dSclX + 5 <= W;
  };
  const int first = startSize == -1 ? int(fmt.size) : startSize;
  const int smallest = std::min(first, MIN_TEXT_SIZE);
  int size = first;
  int tries = 1;
  bool fits = fitsAt(size, text + end);
  while (!fits && size > smallest && tries++ < 100) fits = fitsAt(--size, text + end);
  if (!fits) {
    // At the smallest readable size: the longest beginning that fits, then an ellipsis.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); i = nextChar(text, i)) starts.push_back(i);
    auto shortened = [&](size_t chars) {
      std::string head = text.substr(0, chars < starts.size() ? starts[chars] : text.size());
      while (!head.empty() && (head.back() == ' ' || head.back() == '\n')) head.pop_back();
      return head + "\xE2\x80\xA6" + end;
    };
    size_t lo = 0, hi = starts.size();
    while (lo < hi) {
      size_t mid = (lo + hi + 1) / 2;
      if (fitsAt(size, shortened(mid)))
        lo = mid;
      else
        hi = mid - 1;
    }
    // Cut between words where the beginning has a word break.
    if (lo > 0 && lo < starts.size() && text[starts[lo]] != ' ') {
      size_t k = lo;
      while (k > 0 && text[starts[k - 1]] != ' ') --k;
      if (k > 0) lo = k - 1;
    }
    fitsAt(size, shortened(lo));
  }
  fmt.size = size;
  tf->setTextFormat(fmt);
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
  pf::net::get(url, [url](const pf::net::Response& r) {
    if (!r.ok())
      pf::devLog("[errorLEAR_MORE_CLICK]:GET " + url + " (" +
                 (r.transportOk ? "HTTP " + std::to_string(r.status) : r.error) + ")");
  });
}

void PrivacyBottomBar::hndOk() {
  PrivacyPolicy::click();
  PrivacyPolicy* policy = PrivacyPolicy::INS();
  policy->saveAgree();
  policy->hideBar();
}
