// The game's string catalogue: its key constants, its 27 languages and their embedded files.
#pragma once

#include <string>
#include <vector>

#include "localization/Localization.h"

// Constructing one object makes the whole catalogue ready: languages added, current one chosen,
// static pointer set. After that, code anywhere can use the static helpers with the key constants
// below, without being handed the object. The pointer does not own the catalogue; whoever
// constructs it keeps it alive, and its destructor resets the pointer. Neither the pointer nor the
// helpers take a lock.
class LocalizationGAMETITLE : public Localization {
 public:
  // The first catalogue made (the shell keeps it as LOC); null when there is none.
  static LocalizationGAMETITLE* instance;

  // Adds every row of languageTable() and then switches to the stored, device or first language,
  // in that order of preference. Placing texts is possible as soon as it returns.
  LocalizationGAMETITLE();
  // Unregisters the object if it is the registered one; the static helpers may still be called
  // afterwards and then behave as if no catalogue had been made.
  ~LocalizationGAMETITLE() override;

  // Every key constant, in declaration order.
  static const std::vector<std::string>& keys();

  // Writes a text of the first catalogue into a field (its locText, register on); without a
  // catalogue the field keeps its designed (English) text.
  static void locTx(pf::TextField* field, const std::string& key, int maxLines,
                    const std::string& caseMode);
  // The text of a key in the current language, or `fallback` while there is no catalogue or
  // no text for it.
  static std::string txtOr(const std::string& key, const std::string& fallback);

  // Each constant's value is its own name, and that string is the key under which a text is looked
  // up in the dictionary. Using the constant instead of a literal turns a misspelt key into a
  // compile error, where a misspelt string would only show up at run time as a missing text. A new
  // key needs three things: a constant here, an entry at the same position in keys(), and a line
  // in the language files. Without the text, txtOr returns its fallback.
  static constexpr const char* IDS_TR_PLAY = "IDS_TR_PLAY";
  static constexpr const char* IDS_TR_MORE_GAMES = "IDS_TR_MORE_GAMES";
  static constexpr const char* IDS_TR_NEXT = "IDS_TR_NEXT";
  static constexpr const char* IDS_TR_SKIP = "IDS_TR_SKIP";
  static constexpr const char* IDS_TR_PLAY_MORE = "IDS_TR_PLAY_MORE";
  static constexpr const char* IDS_TR_SHOW = "IDS_TR_SHOW";
  static constexpr const char* IDS_TR_RESET = "IDS_TR_RESET";
  static constexpr const char* IDS_TR_REPLAY = "IDS_TR_REPLAY";
  static constexpr const char* IDS_TR_PRINT = "IDS_TR_PRINT";
  static constexpr const char* IDS_TR_SAVE = "IDS_TR_SAVE";
  static constexpr const char* IDS_TR_MORE_GIRL_GAMES = "IDS_TR_MORE_GIRL_GAMES";
  static constexpr const char* IDS_TR_HELP = "IDS_TR_HELP";
  static constexpr const char* IDS_TR_MENU = "IDS_TR_MENU";
  static constexpr const char* IDS_TR_START = "IDS_TR_START";
  static constexpr const char* IDS_TR_TIME = "IDS_TR_TIME";
  static constexpr const char* IDS_TR_SCORE = "IDS_TR_SCORE";
  // Singular and plural are separate keys with separate texts; nothing here derives one from the
  // other, so the caller picks the one it needs.
  static constexpr const char* IDS_TR_HINT = "IDS_TR_HINT";
  static constexpr const char* IDS_TR_HINTS = "IDS_TR_HINTS";
  static constexpr const char* IDS_TR_COOKING_GAMES = "IDS_TR_COOKING_GAMES";
  static constexpr const char* IDS_TR_DRESS_UP_GAMES = "IDS_TR_DRESS_UP_GAMES";
  static constexpr const char* IDS_TR_TIMES_UP = "IDS_TR_TIMES_UP";
  static constexpr const char* IDS_TR_WELL_DONE = "IDS_TR_WELL_DONE";
  static constexpr const char* IDS_TR_BACK = "IDS_TR_BACK";
  static constexpr const char* IDS_TR_TRY_AGAIN = "IDS_TR_TRY_AGAIN";
  static constexpr const char* IDS_TR_ON = "IDS_TR_ON";
  static constexpr const char* IDS_TR_OFF = "IDS_TR_OFF";
  static constexpr const char* IDS_TR_DONE = "IDS_TR_DONE";
  static constexpr const char* IDS_TR_PLAY_AGAIN = "IDS_TR_PLAY_AGAIN";
  static constexpr const char* IDS_TR_HAPPINESS_BAR = "IDS_TR_HAPPINESS_BAR";
  static constexpr const char* IDS_TR_RANDOM = "IDS_TR_RANDOM";
  static constexpr const char* IDS_TR_RATE_US = "IDS_TR_RATE_US";
  static constexpr const char* IDS_TR_RATE_AND_COMMENT = "IDS_TR_RATE_AND_COMMENT";
  static constexpr const char* IDS_TR_RATE_NOW = "IDS_TR_RATE_NOW";
  static constexpr const char* IDS_TR_NOT_NOW = "IDS_TR_NOT_NOW";
  static constexpr const char* IDS_TR_DO_NOT_ASK_AGAIN = "IDS_TR_DO_NOT_ASK_AGAIN";
  static constexpr const char* IDS_TR_WALLPAPER_SUCCESS = "IDS_TR_WALLPAPER_SUCCESS";
  static constexpr const char* IDS_TR_LOADING = "IDS_TR_LOADING";
  static constexpr const char* IDS_TR_PLEASE_WAIT = "IDS_TR_PLEASE_WAIT";
  static constexpr const char* IDS_TR_EXIT_THE_GAME = "IDS_TR_EXIT_THE_GAME";
  static constexpr const char* IDS_TR_YES = "IDS_TR_YES";
  static constexpr const char* IDS_TR_NO = "IDS_TR_NO";
  static constexpr const char* IDS_TR_RESUME_THE_GAME = "IDS_TR_RESUME_THE_GAME";
  static constexpr const char* IDS_TR_LEAVE_THE_GAME = "IDS_TR_LEAVE_THE_GAME";
  static constexpr const char* IDS_TR_TAP_HERE_TO_RESUME = "IDS_TR_TAP_HERE_TO_RESUME";
  static constexpr const char* IDS_TR_TAP = "IDS_TR_TAP";
  static constexpr const char* IDS_TR_LEVEL = "IDS_TR_LEVEL";
  static constexpr const char* IDS_TR_RATE_DO_YOU_LIKE_THIS_GAME =
      "IDS_TR_RATE_DO_YOU_LIKE_THIS_GAME";
  static constexpr const char* IDS_TR_RATE_SORRY_TEXT = "IDS_TR_RATE_SORRY_TEXT";
  static constexpr const char* IDS_TR_RATE_LEAVE_YOUR_MESSAGE = "IDS_TR_RATE_LEAVE_YOUR_MESSAGE";
  static constexpr const char* IDS_TR_CANCEL = "IDS_TR_CANCEL";
  static constexpr const char* IDS_TR_SEND = "IDS_TR_SEND";
  static constexpr const char* IDS_TR_THANK_YOU = "IDS_TR_THANK_YOU";
  // The dictionary is keyed by the whole string, so a shared beginning means nothing: this key and
  // IDS_TR_RATE_US are unrelated entries, and a missing text for one is not filled from the other.
  static constexpr const char* IDS_TR_RATE_US_IF_YOU_LIKE_THIS_GAME =
      "IDS_TR_RATE_US_IF_YOU_LIKE_THIS_GAME";
  static constexpr const char* IDS_TR_RATE_SEND_COMMENT = "IDS_TR_RATE_SEND_COMMENT";
  static constexpr const char* IDS_TR_RATE_TYPE_YOUR_MESSAGE = "IDS_TR_RATE_TYPE_YOUR_MESSAGE";
  static constexpr const char* IDS_TR_HISTORY = "IDS_TR_HISTORY";
  static constexpr const char* IDS_TR_LOAD = "IDS_TR_LOAD";
  static constexpr const char* IDS_TR_WALLPAPER = "IDS_TR_WALLPAPER";
  static constexpr const char* IDS_TR_PHOTO_ALBUM = "IDS_TR_PHOTO_ALBUM";
  // Not interchangeable with IDS_TR_OKAY further down: they are two keys, so a language file can
  // word them differently, and editing one text leaves the other as it was.
  static constexpr const char* IDS_TR_OK = "IDS_TR_OK";
  static constexpr const char* IDS_TR_CLOSE = "IDS_TR_CLOSE";
  static constexpr const char* IDS_TR_EASY = "IDS_TR_EASY";
  static constexpr const char* IDS_TR_HARD = "IDS_TR_HARD";
  static constexpr const char* IDS_TR_MEDIUM = "IDS_TR_MEDIUM";
  static constexpr const char* IDS_TR_CHOOSE_A_SLOT = "IDS_TR_CHOOSE_A_SLOT";
  static constexpr const char* IDS_TR_CONTINUE = "IDS_TR_CONTINUE";
  static constexpr const char* IDS_TR_STORE = "IDS_TR_STORE";
  static constexpr const char* IDS_TR_MARKET = "IDS_TR_MARKET";
  static constexpr const char* IDS_TR_CHOOSE_AN_IMAGE = "IDS_TR_CHOOSE_AN_IMAGE";
  static constexpr const char* IDS_TR_BACKGROUND = "IDS_TR_BACKGROUND";
  static constexpr const char* IDS_TR_FANTASTIC = "IDS_TR_FANTASTIC";
  static constexpr const char* IDS_TR_FABULOUS = "IDS_TR_FABULOUS";
  static constexpr const char* IDS_TR_GREAT_JOB = "IDS_TR_GREAT_JOB";
  static constexpr const char* IDS_TR_VERY_GOOD = "IDS_TR_VERY_GOOD";
  static constexpr const char* IDS_TR_NICE = "IDS_TR_NICE";
  static constexpr const char* IDS_TR_AMAZING = "IDS_TR_AMAZING";
  static constexpr const char* IDS_TR_AWESOME = "IDS_TR_AWESOME";
  static constexpr const char* IDS_TR_EXCELLENT = "IDS_TR_EXCELLENT";
  static constexpr const char* IDS_TR_GREAT_WORK = "IDS_TR_GREAT_WORK";
  static constexpr const char* IDS_TR_VERY_NICE = "IDS_TR_VERY_NICE";
  static constexpr const char* IDS_TR_OVERWRITE = "IDS_TR_OVERWRITE";
  static constexpr const char* IDS_TR_PRIVACY_POLICY = "IDS_TR_PRIVACY_POLICY";
  static constexpr const char* IDS_TR_PLEASE_CONNECT = "IDS_TR_PLEASE_CONNECT";
  static constexpr const char* IDS_TR_ADD_PAGE = "IDS_TR_ADD_PAGE";
  static constexpr const char* IDS_TR_PAGE_CANNOT = "IDS_TR_PAGE_CANNOT";
  // The grown-ups' corner and the notes of buttons it switched off.
  static constexpr const char* IDS_TR_GROWN_UPS = "IDS_TR_GROWN_UPS";
  static constexpr const char* IDS_TR_SET_SOUND = "IDS_TR_SET_SOUND";
  static constexpr const char* IDS_TR_SET_PRINT = "IDS_TR_SET_PRINT";
  static constexpr const char* IDS_TR_SET_CAMERA = "IDS_TR_SET_CAMERA";
  static constexpr const char* IDS_TR_SET_LINKS = "IDS_TR_SET_LINKS";
  static constexpr const char* IDS_TR_SET_SERVICES = "IDS_TR_SET_SERVICES";
  static constexpr const char* IDS_TR_SET_KEEP_SLOTS = "IDS_TR_SET_KEEP_SLOTS";
  static constexpr const char* IDS_TR_SET_FULLSCREEN = "IDS_TR_SET_FULLSCREEN";
  static constexpr const char* IDS_TR_SET_LOCKED = "IDS_TR_SET_LOCKED";
  static constexpr const char* IDS_TR_PRINT_OFF = "IDS_TR_PRINT_OFF";
  static constexpr const char* IDS_TR_CAMERA_OFF = "IDS_TR_CAMERA_OFF";
  // The title of the desktop's save dialog, and the notes of printing.
  static constexpr const char* IDS_TR_SAVE_THE_PICTURE = "IDS_TR_SAVE_THE_PICTURE";
  static constexpr const char* IDS_TR_PRINTING = "IDS_TR_PRINTING";
  static constexpr const char* IDS_TR_NO_PRINTER = "IDS_TR_NO_PRINTER";
  // The consent bar's own texts, for when the consent service gives none.
  static constexpr const char* IDS_TR_COOKIES = "IDS_TR_COOKIES";
  static constexpr const char* IDS_TR_LEARN_MORE = "IDS_TR_LEARN_MORE";
  static constexpr const char* IDS_TR_OKAY = "IDS_TR_OKAY";
  // The family's pages and one-switch scanning in the grown-ups' corner.
  static constexpr const char* IDS_TR_SET_PAGES = "IDS_TR_SET_PAGES";
  static constexpr const char* IDS_TR_PAGES_NONE = "IDS_TR_PAGES_NONE";
  static constexpr const char* IDS_TR_PAGES_SHARED = "IDS_TR_PAGES_SHARED";
  static constexpr const char* IDS_TR_PAGE_REMOVE = "IDS_TR_PAGE_REMOVE";
  // Also the last entry of keys(); a constant added after this one goes at the end of that list to
  // keep the two in the same order.
  static constexpr const char* IDS_TR_SET_SCAN = "IDS_TR_SET_SCAN";
};

// The language table both catalogues offer, in the order of the language box: file suffix,
// icon label, short code, own name.
struct LanguageRow {
  // Appended to LocalizationGAMETITLE_ to name the embedded file, so it has to match that file's
  // name. It is neither the icon label nor always the short code: Arabic has ARA here but ar and
  // AR in the next two fields.
  const char* suffix;
  // The one code that tells all languages apart by locale, such as en_us and en_uk.
  // changeLangByIconLabel takes it, and it is stored beside the short code so that the exact
  // choice can be restored in the next run.
  const char* iconLabel;
  // May repeat: two rows have EN and two have AR, so it cannot identify a row by itself. The size
  // change after fitting is looked up by this code, which means that languages sharing a code also
  // share that change; an adjustment for AR applies to es_ar and ar alike.
  const char* shortCode;
  // UTF-8 text in the language itself, meant for display and not for lookup: español stands in
  // three rows and english in two.
  const char* longName;
};
// Returns the same vector on every call. It is a free function and not a member, so it can be used
// without a catalogue object and before any has been constructed. The strings of a row are
// literals, so copying a row copies only pointers that stay valid for the whole run.
const std::vector<LanguageRow>& languageTable();
