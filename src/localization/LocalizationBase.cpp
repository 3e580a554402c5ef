#include "localization/LocalizationBase.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/device/language.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/storage/local_store.h"
#include "platform/text/text_case.h"
#include "platform/text/text_field.h"

namespace {

constexpr const char* kStoreName = "localization";
constexpr const char* kStoreKey = "loc";
// The exact choice, by icon label: two languages share a short code ("EN" for US and UK
// English, "AR" for Argentine Spanish and Arabic), so the code alone cannot bring a choice back.
// "loc" keeps the short code, which records written before this key was read by alone.
constexpr const char* kStoreExactKey = "locLabel";

// The first two letters of a language code, upper case ("fr_FR.UTF-8" gives "FR").
std::string shortCodeOf(std::string code) {
  if (code.size() > 2) code = code.substr(0, 2);
  for (char& c : code) c = char(std::toupper(static_cast<unsigned char>(c)));
  return code;
}

// UTF-8 helpers: the engine walks texts by characters (code points), never by bytes.
size_t nextChar(const std::string& s, size_t i) {
  // Bytes of the form 10xxxxxx continue a character: from the first byte of the two-byte "İ" this
  // moves on by 2.
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

bool turkishCasing(const std::string& language) {
  std::string p = language.substr(0, 2);
  for (char& c : p) c = char(std::tolower(static_cast<unsigned char>(c)));
  // "tr", "tr-TR" and "az_AZ" match; "tru" does not, because a letter follows the two.
  return (p == "tr" || p == "az") &&
         (language.size() == 2 || !std::isalpha(static_cast<unsigned char>(language[2])));
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// Unicode case mapping; in Turkish the dotted and dotless i keep their dots (i - İ, ı - I),
// which the general mapping (i - I) loses.
std::string unicodeCase(const std::string& in, bool up, bool turkish = false) {
  std::string s = in;
  if (turkish && up) replaceAll(s, "i", "\xC4\xB0");  // İ
  if (turkish && !up) {
    replaceAll(s, "I", "\xC4\xB1");  // ı
    replaceAll(s, "\xC4\xB0", "i");
  }
  return up ? pf::text::upperCase(s) : pf::text::lowerCase(s);
}

// The on-screen horizontal scale over the vertical one (1 when the field is squashed flat).
double scaleRatio(const pf::TextField& tf) {
  double sy = tf.screenScaleY();
  return sy != 0 ? tf.screenScaleX() / sy : 1;
}

// Devanagari letters hang from a headline with their vowel signs above it, up to the top of
// the line box: centred on the line box they crowd the top of a button.
bool centredOnInk(const pf::TextField& tf) {
  if (!tf.labelLineBoxApplies()) return false;
  std::string lang = tf.language();
  // A field without a language of its own is judged by the one set for the whole runtime.
  if (lang.empty() && pf::Runtime::exists()) lang = pf::Runtime::instance().language();
  return pf::fontForLanguage(lang, "").family == "Noto Sans Devanagari";
}

// Half the height the re-centring centres on: the line box, or the middle of the ink.
double centreOffset(const pf::TextField& tf) {
  if (!centredOnInk(tf)) return tf.textHeight() / 2;
  pf::Rect ink = tf.textInkBounds();
  return ink.y + ink.h / 2;
}

// With its line box trimmed or centred on its ink, a text must still end inside the box,
// which clips it.
bool inkBelowBox(const pf::TextField& tf, int boxHeight) {
  if (!tf.labelLineBoxApplies()) return false;
  pf::Rect ink = tf.textInkBounds();
  return ink.y + ink.h + pf::TextField::kGutter > boxHeight;
}

}  // namespace

template <class Rec>
bool LocalizationBase::Entry<Rec>::alive() const {
  // The address alone proves nothing, since a new field can be created where an old one was freed;
  // the weak reference must still lead to it.
  auto p = ref.lock();
  return p && p.get() == field;
}

template <class Rec>
LocalizationBase::Entry<Rec>* LocalizationBase::findEntry(std::vector<Entry<Rec>>& list,
                                                          pf::TextField* tf) {
  // The returned pointer points into the vector, so it holds only until the next insertion or
  // erase in that list. A null result tells the caller to register the field as new.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->field != tf) continue;
    if (it->alive()) return &*it;
    // A field that is gone, and a new one that got its address: forget the old one.
    list.erase(it);
    return nullptr;
  }
  return nullptr;
}

LocalizationBase::LocalizationBase(const char* debugLine) {
  pf::devLog(debugLine);
  createLangSizeDic();
}

LocalizationBase::~LocalizationBase() = default;

void LocalizationBase::createLangSizeDic() {
  _langSizeAdditive = {{"SV", -2}, {"FR", -1}, {"PL", -1}};
}

int LocalizationBase::langSizeAdditive(const std::string& shortCode) const {
  auto it = _langSizeAdditive.find(shortCode);
  return it != _langSizeAdditive.end() ? it->second : 0;
}

// ------------------------------------------------------------------ languages

void LocalizationBase::addLanguage(std::string_view embeddedFile, const std::string& iconLabel,
                                   const std::string& shortCode, const std::string& longName) {
  // The language is offered all the same; its dictionary is then empty, and its texts come from
  // the reserve dictionary or show as marked keys.
  if (embeddedFile.empty()) pf::devLog(std::string(errMsg) + "no language file for " + iconLabel);
  auto l = std::make_shared<LocLanguage>();
  l->strFile = decodeLanguageFile(embeddedFile);
  l->iconLabel = iconLabel;
  l->short_ = shortCode;
  l->long_ = longName;
  _arrLang.push_back(l);
  languageAdded(l);
}

std::optional<std::string> LocalizationBase::loadCookies() {
  auto rec = pf::LocalRecord::getLocal(kStoreName);
  auto code = rec->getString(kStoreKey);
  if (!code || code->empty()) return std::nullopt;
  return code;
}

std::optional<std::string> LocalizationBase::loadExactCookie() {
  auto rec = pf::LocalRecord::getLocal(kStoreName);
  auto label = rec->getString(kStoreExactKey);
  if (!label || label->empty()) return std::nullopt;
  return label;
}

void LocalizationBase::saveCookies(const LocLanguage& lang) {
  auto rec = pf::LocalRecord::getLocal(kStoreName);
  rec->setString(kStoreKey, lang.short_);
  rec->setString(kStoreExactKey, lang.iconLabel);
  rec->flush();
}

std::shared_ptr<LocLanguage> LocalizationBase::storedChoice() {
  auto stored = loadCookies();
  if (!stored) return nullptr;
  const std::string code = shortCodeOf(*stored);
  // The exact choice wins while it agrees with the short code beside it; a short code written
  // alone (by an older build, or over a newer record) is read as it always was.
  if (auto label = loadExactCookie())
    for (auto& l : _arrLang)
      if (l->iconLabel == *label && l->short_ == code) return l;
  for (auto it = _arrLang.rbegin(); it != _arrLang.rend(); ++it)
    if ((*it)->short_ == code) return *it;
  return _arrLang.front();
}

void LocalizationBase::loadCookiesOrUseOSlangOrSetDefault() {
  if (_arrLang.empty()) return;
  // The stored choice alone; else the device's languages in the order it prefers them, the
  // first one offered winning (the table searched from its end, so "EN" finds UK English).
  std::shared_ptr<LocLanguage> pick = storedChoice();
  if (!pick) {
    for (const std::string& device : pf::deviceLanguages()) {
      const std::string code = shortCodeOf(device);
      for (auto it = _arrLang.rbegin(); it != _arrLang.rend() && !pick; ++it)
        if ((*it)->short_ == code) pick = *it;
      if (pick) break;
    }
  }
  changeLang(pick ? pick : _arrLang.front());
}

void LocalizationBase::changeLang(const std::shared_ptr<LocLanguage>& lang) {
  if (!lang) return;
  _langNow = lang;
  saveCookies(*lang);
  parseAndFillDic(lang->strFile);
  // Fields the engine does not place (the wait message, numbers) follow the language too.
  if (pf::Runtime::exists()) pf::Runtime::instance().setLanguage(textLanguageOf(lang->iconLabel));
  redrawTextFieldsText();
  languageChanged(lang);
}

bool LocalizationBase::changeLangByIconLabel(const std::string& iconLabel) {
  for (auto& l : _arrLang) {
    if (l->iconLabel == iconLabel) {
      changeLang(l);
      return true;
    }
  }
  return false;
}

// ------------------------------------------------------------------ case modes

std::string LocalizationBase::applyCase(const std::string& text, const std::string& caseMode,
                                        const std::string& language) {
  bool turkish = turkishCasing(language);
  if (caseMode == CASE_UP) return unicodeCase(text, true, turkish);
  if (caseMode == CASE_LOW) return unicodeCase(text, false, turkish);
  if (caseMode == CASE_UP_FIRST) return upFirstCase(text, false, language);
  if (caseMode == CASE_UP_FIRST_ALL) return upFirstCase(text, true, language);
  return text;
}

std::string LocalizationBase::upFirstCase(const std::string& text, bool allWords,
                                          const std::string& language) {
  bool turkish = turkishCasing(language);
  std::string out;
  bool first = true;       // no word start seen yet
  bool afterSpace = true;  // the previous character was a space (or this is the start)
  for (size_t i = 0; i < text.size();) {
    size_t j = nextChar(text, i);
    std::string ch = text.substr(i, j - i);
    bool space = ch == " ";
    bool wordStart = !space && (allWords ? afterSpace : first);
    if (wordStart) {
      out += unicodeCase(ch, true, turkish);
      first = false;
    } else {
      out += ch;
    }
    afterSpace = space;
    i = j;
  }
  return out;
}

// ------------------------------------------------------------------ placing

void LocalizationBase::applyLanguageTo(pf::TextField* tf) {
  if (_langNow && !_ownLanguage.count(tf)) tf->setLanguage(textLanguageOf(_langNow->iconLabel));
}

void LocalizationBase::keepOwnLanguage(pf::TextField* tf) { _ownLanguage.insert(tf); }

void LocalizationBase::locText(pf::TextField* tf, const std::string& key, int maxLines, bool reg,
                               const std::string& caseMode, bool recenter) {
  if (!_langNow || !tf) return;
  // writeInArea adds one more and lowers the size before its first try, so a field of size 20 is
  // passed as 21 and first tried at 21.
  int startSize = int(tf->getTextFormat().size) + 1;
  Entry<PlaceRecord>* e = findEntry(_redrawList, tf);
  if (!e) {
    _redrawList.push_back({tf, tf->weak_from_this(), std::nullopt});
    e = &_redrawList.back();
  } else {
    // A known field keeps its first record: the key and options passed now give way to the stored
    // ones. redrawTextFieldsText relies on this.
    reg = false;
  }
  PlaceRecord r{key, 0, maxLines, caseMode, startSize, recenter};
  if (reg) {
    // Measured once, before the text moves the field. Measuring again at each change of language
    // would let the field drift.
    r.centerLine = int(tf->y() + tf->height() / 2);
    r.maxLines = std::clamp(maxLines, 1, 999);
    e->rec = r;
  } else if (e->rec) {
    r = *e->rec;
  }
  std::optional<std::string> found = getTxt(r.key);
  std::string text;
  if (found && !found->empty()) {
    text = *found;
  } else {
    // A missing or empty text shows as its key between exclamation marks, so that the gap is
    // visible on screen.
    text.append("!!!").append(r.key).append("!!!");
  }
  text = applyCase(text, r.caseMode, _langNow->iconLabel);
  // Transient and not re-centred: the field gets no new entry in the area list, and the centring
  // is done below from this record's own centre line.
  writeInArea(tf, text, r.maxLines, r.startSize, false, false, true);
  // With a centre line at 100, a text height of 40 and a ratio of 1, y becomes 100 - 2 - 20 = 78.
  if (r.recenter) tf->setY(r.centerLine - 2 - centreOffset(*tf) * scaleRatio(*tf));
}

void LocalizationBase::writeInArea(pf::TextField* tf, const std::string& textArg, int maxLines,
                                   int startSize, bool recenter, bool remember, bool transient,
                                   int minSize) {
  if (!tf) return;
  // A copy: re-fits pass the field's own text, which the loop below rewrites.
  const std::string text = textArg;
  applyLanguageTo(tf);
  tf->setLabelLineBox(true);
  pf::TextFormat fmt = tf->getTextFormat();
  fmt.bold = true;
  const int W = int(tf->width());
  const int H = int(tf->height());
  double centerLine = tf->y() + tf->height() / 2;

  Entry<AreaRecord>* e = findEntry(_redrawListAreas, tf);
  if (!e && !transient) {
    _redrawListAreas.push_back({tf, tf->weak_from_this(), std::nullopt});
    e = &_redrawListAreas.back();
  } else {
    remember = false;
  }
  int counter = startSize == -1 ? int(fmt.size) + 1 : startSize + 1;
  const int counterStart = counter;
  if (!remember && e && e->rec) {
    centerLine = e->rec->centerLine;
    maxLines = e->rec->maxLines;
    counter = e->rec->sizeCounterStart;
    recenter = e->rec->recenter;
  }
  if (counter < 0) counter = 30;

  const double r = scaleRatio(*tf);
  const long pct = long(std::floor(r * 100 + 0.5));
  _dSclX = (pct == 75 || pct == 80) ? 1.1 : 1;

  int lines = 10000;
  int tries = 0;
  auto tooBig = [&] {
    return lines > maxLines || tf->textHeight() + 5 > H || tf->textWidth() * _dSclX + 5 > W ||
           inkBelowBox(*tf, H);
  };
  while (tooBig()) {
    tf->setText(text);
    if (++tries > 100) break;
    if (minSize > 0 && counter <= minSize && tries > 1) break;
    --counter;
    fmt.size = counter;
    tf->setTextFormat(fmt);
    lines = claclLen(tf, fmt);
  }
  if (minSize > 0 && tooBig()) {
    // At the smallest size: the longest beginning that fits, then an ellipsis.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); i = nextChar(text, i)) starts.push_back(i);
    auto cut = [&](size_t chars) {
      std::string head = text.substr(0, chars < starts.size() ? starts[chars] : text.size());
      size_t space = head.rfind(' ');
      if (chars < starts.size() && text[starts[chars]] != ' ' && space != std::string::npos &&
          space > 0)
        head.resize(space);
      while (!head.empty() && head.back() == ' ') head.pop_back();
      return head + "\xE2\x80\xA6";
    };
    auto fitsCut = [&](size_t chars) {
      tf->setText(cut(chars));
      tf->setTextFormat(fmt);
      lines = claclLen(tf, fmt);
      return !tooBig();
    };
    size_t lo = 0, hi = starts.size();
    while (lo < hi) {
      size_t mid = (lo + hi + 1) / 2;
      if (fitsCut(mid))
        lo = mid;
      else
        hi = mid - 1;
    }
    fitsCut(lo);
  }

  fmt.size = counter + (_langNow ? langSizeAdditive(_langNow->short_) : 0);
  tf->setTextFormat(fmt);

  if (remember && e)
    e->rec =
        AreaRecord{tf->text(), centerLine, std::clamp(maxLines, 1, 999), counterStart, recenter};
  if (recenter) tf->setY(centerLine - 2 - centreOffset(*tf) * r);
}

int LocalizationBase::claclLen(pf::TextField* tf, const pf::TextFormat& fmt) {
  const std::string s = tf->text();
  // The width is taken with the field empty, so that the text has no part in the box it is
  // measured against.
  tf->setText("");
  const double wf = tf->width();
  tf->setText(s);
  tf->setTextFormat(fmt);
  return breakLines(tf, fmt, wf, _dSclX);
}

// Adds the text one character at a time and measures after each. When it grows too wide, the last
// space becomes a line break: if "play again" is the first piece past the box, it turns into
// "play" and "again" on two lines, and the walk goes on from there.
int LocalizationBase::breakLines(pf::TextField* tf, const pf::TextFormat& fmt, double boxWidth,
                                 double sclX, int maxLines) {
  const std::string s = tf->text();
  int lines = 1;
  auto tooWide = [&] { return std::trunc(tf->textWidth() * sclX) + WIDTH_MARGIN > boxWidth; };
  // Breaks the text already had are not counted here; the height test in writeInArea bounds those.
  if (!tooWide()) return 1;
  std::string acc;
  for (size_t i = 0; i < s.size();) {
    size_t j = nextChar(s, i);
    acc.append(s, i, j - i);
    i = j;
    tf->setText(acc);
    tf->setTextFormat(fmt);
    if (!tooWide()) continue;
    ++lines;
    size_t at = acc.rfind(' ');
    size_t len = 1;
    if (at == std::string::npos) {
      // No space to break at: the word does not fit a line by itself.
      at = acc.size() - 1;
      while (at > 0 && (static_cast<unsigned char>(acc[at]) & 0xC0) == 0x80) --at;
      len = acc.size() - at;
      // A first word too long gives 1 + 1 + 1000 = 1002 lines, past the 999 a record allows, so
      // the fitting loop goes on to a smaller size.
      lines += 1000;
    }
    acc.erase(at, len);
    acc.insert(acc.begin() + long(at), '\n');
    if (lines > maxLines) return lines;
  }
  // A break made at the last character is so far only in acc, not yet in the field.
  tf->setText(acc);
  tf->setTextFormat(fmt);
  return lines;
}

void LocalizationBase::redrawTextFieldsText() {
  // Walked backwards, so that an erase shifts only entries already visited.
  for (size_t i = _redrawList.size(); i-- > 0;) {
    if (!_redrawList[i].alive()) {
      _redrawList.erase(_redrawList.begin() + long(i));
      continue;
    }
    // The empty key and the 0 are placeholders, which the record of the field's first placing
    // replaces.
    locText(_redrawList[i].field, "", 0, false);
  }
  redrawAreas();
}

void LocalizationBase::redrawAreas() {
  for (size_t i = _redrawListAreas.size(); i-- > 0;) {
    if (!_redrawListAreas[i].alive()) {
      // The mark is kept by address, so it goes together with the field: a new field at that
      // address must not inherit it.
      _ownLanguage.erase(_redrawListAreas[i].field);
      _redrawListAreas.erase(_redrawListAreas.begin() + long(i));
      continue;
    }
    pf::TextField* tf = _redrawListAreas[i].field;
    writeInArea(tf, tf->text(), 0, -1);
  }
}

void LocalizationBase::removeArea(pf::TextField* tf) {
  std::erase_if(_redrawListAreas, [tf](const Entry<AreaRecord>& e) { return e.field == tf; });
}
