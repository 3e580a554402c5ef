// The text placement engine shared by the game's and the promotion client's catalogues: the
// languages on offer, the choice of the current one (stored across runs), and the placing of
// localised texts into text fields so that they fit their boxes and follow every change of
// language.
#pragma once

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "localization/LocLanguage.h"
#include "localization/LocalizationDictionary.h"

namespace pf {
class DisplayObject;
class TextField;
struct TextFormat;
}  // namespace pf

class LocalizationBase : public LocalizationDictionary {
 public:
  static constexpr const char* MENU_ALIGNMENT_LEFT = "menuAlignmentLeft";
  static constexpr const char* MENU_ALIGNMENT_CENTER = "menuAlignmentCenter";
  static constexpr const char* CASE_NO = "caseNo";
  static constexpr const char* CASE_UP = "caseUp";
  static constexpr const char* CASE_LOW = "caseLow";
  static constexpr const char* CASE_UP_FIRST = "caseUpFirst";
  static constexpr const char* CASE_UP_FIRST_ALL = "caseUpFirstAll";

  ~LocalizationBase() override;

  // Places the key's text (case-changed, fitted, re-centred) in the field and remembers the
  // field, so that every change of language places it again with the options of its first
  // call.
  void locText(pf::TextField* tf, const std::string& key, int maxLines = 3, bool reg = true,
               const std::string& caseMode = CASE_NO, bool recenter = true);
  // Fits a given text into the field: bold, shrunk from `startSize` (-1: the field's size)
  // and broken at spaces until it fits the box in at most `maxLines` lines. With `minSize`
  // (above 0) the size stops there, and a text that still does not fit is cut (between words
  // where it can) and ends with an ellipsis.
  void writeInArea(pf::TextField* tf, const std::string& text, int maxLines = 1, int startSize = -1,
                   bool recenter = true, bool remember = true, bool transient = false,
                   int minSize = 0);
  void redrawTextFieldsText();
  void redrawAreas();

  // Chooses the language from the stored choice (exactly the one picked, also where two
  // languages share a short code), else the device language, else the first of the table,
  // and switches to it.
  void loadCookiesOrUseOSlangOrSetDefault();

  const LocLanguage* langNow() const { return _langNow.get(); }
  const std::vector<std::shared_ptr<LocLanguage>>& languages() const { return _arrLang; }
  // Switches to the language of this icon label; false when the table has none.
  bool changeLangByIconLabel(const std::string& iconLabel);
  // The size change applied after fitting in the language of this short code.
  int langSizeAdditive(const std::string& shortCode) const;

  // Case modes (any other mode leaves the text unchanged). `language` (a tag or icon label,
  // "tr") chooses the casing rules: Turkish and Azerbaijani pair i with İ and ı with I.
  static std::string applyCase(const std::string& text, const std::string& caseMode,
                               const std::string& language = "");
  static std::string upFirstCase(const std::string& text, bool allWords,
                                 const std::string& language = "");

  // Lines the field's text needs at the format in use, breaking at spaces where the box is
  // too narrow; above 1000 when a word does not fit a line by itself.
  int claclLen(pf::TextField* tf, const pf::TextFormat& fmt);
  // The breaking itself, for any field that fits its text the same way: lines that fit
  // `boxWidth` at the horizontal scale `sclX`, the breaks written into the field. Stops at the
  // first line past `maxLines`, leaving the field half broken: that size fails whatever the rest
  // of the text does, and the caller starts again from the whole text at another size.
  static int breakLines(pf::TextField* tf, const pf::TextFormat& fmt, double boxWidth, double sclX,
                        int maxLines = std::numeric_limits<int>::max());

  // Fields the engine places but whose language it must not change (labels that show a text
  // in a language of their own, such as the language names of the language box).
  void keepOwnLanguage(pf::TextField* tf);

  // Number of fields in the text list and in the area list (dropped fields included until the
  // next re-placement).
  size_t placedFieldCount() const { return _redrawList.size(); }
  size_t areaFieldCount() const { return _redrawListAreas.size(); }

 protected:
  explicit LocalizationBase(const char* debugLine);

  void addLanguage(std::string_view embeddedFile, const std::string& iconLabel,
                   const std::string& shortCode, const std::string& longName);
  void changeLang(const std::shared_ptr<LocLanguage>& lang);
  void createLangSizeDic();

  // What the game engine adds (its language box).
  virtual void languageAdded(const std::shared_ptr<LocLanguage>&) {}
  virtual void languageChanged(const std::shared_ptr<LocLanguage>&) {}

  struct PlaceRecord {
    std::string key;
    int centerLine = 0;
    int maxLines = 1;
    std::string caseMode;
    int startSize = 0;
    bool recenter = true;
  };
  struct AreaRecord {
    std::string text;
    double centerLine = 0;
    int maxLines = 1;
    int sizeCounterStart = 0;
    bool recenter = true;
  };
  template <class Rec>
  struct Entry {
    pf::TextField* field = nullptr;
    std::weak_ptr<pf::DisplayObject> ref;
    bool alive() const;
    std::optional<Rec> rec;
  };

  std::shared_ptr<LocLanguage> _langNow;
  std::map<std::string, int> _langSizeAdditive;
  double _dSclX = 1;
  std::vector<std::shared_ptr<LocLanguage>> _arrLang;
  std::vector<Entry<PlaceRecord>> _redrawList;
  std::vector<Entry<AreaRecord>> _redrawListAreas;
  std::set<pf::TextField*> _ownLanguage;

  void removeArea(pf::TextField* tf);

 private:
  static constexpr int WIDTH_MARGIN = 0;
  // The stored short code / the stored exact choice (an icon label); none when missing or
  // empty.
  std::optional<std::string> loadCookies();
  std::optional<std::string> loadExactCookie();
  // Stores the language's short code and its icon label, and flushes at once.
  void saveCookies(const LocLanguage& lang);
  // The language the stored choice names; none when nothing is stored.
  std::shared_ptr<LocLanguage> storedChoice();
  template <class Rec>
  static Entry<Rec>* findEntry(std::vector<Entry<Rec>>& list, pf::TextField* tf);
  void applyLanguageTo(pf::TextField* tf);
};
