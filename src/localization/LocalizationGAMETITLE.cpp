/*
 * Supplies the game's texts in 27 languages on top of the shared placement engine. One static
 * table describes the languages; the constructor walks it, adds each language from its embedded
 * file and then lets the engine pick the current one. The first catalogue constructed registers
 * itself in a static pointer, and the static helpers for placing and fetching texts work through
 * that pointer, so callers need no catalogue object of their own and still get a defined result
 * before one exists or after it is gone. A separate list repeats the key constants so that they
 * can be walked at run time.
 */
#include "localization/LocalizationGAMETITLE.h"

#include "localization/embedded_files.h"

// Constant-initialised, so it is already null before any dynamic initialiser runs; locTx and txtOr
// rely on that null to tell that no catalogue exists yet.
LocalizationGAMETITLE* LocalizationGAMETITLE::instance = nullptr;

// Built once on the first call and kept until program exit, so the returned reference and the rows
// in it may be held. Row order has meaning: the first row, en_us, is the last resort when neither
// a stored choice nor the device language decides. Suffixes and icon labels are unique, but short
// codes are not: EN stands for en_us and en_uk, and AR for both es_ar (Spanish) and ar (Arabic).
// That is why the Arabic row has the file suffix ARA, as AR is taken by es_ar.
const std::vector<LanguageRow>& languageTable() {
  static const std::vector<LanguageRow> rows = {
      {"EN", "en_us", "EN", "english"},   {"UK", "en_uk", "EN", "english"},
      {"RU", "ru", "RU", "русский"},      {"FR", "fr", "FR", "français"},
      {"AR", "es_ar", "AR", "español"},   {"MX", "es_mx", "MX", "español"},
      {"BR", "br", "BR", "português"},    {"PT", "pt", "PT", "português"},
      {"NL", "nl", "NL", "nederlands"},   {"ZH", "zh", "ZH", "中文"},
      {"DE", "de", "DE", "deutsch"},      {"ES", "es", "ES", "español"},
      {"IT", "it", "IT", "italiano"},     {"JA", "ja", "JA", "日本語"},
      {"PL", "pl", "PL", "język polsk"},  {"SV", "sv", "SV", "svenska"},
      {"TR", "tr", "TR", "türkçe"},       {"KO", "ko", "KO", "한국어"},
      {"ARA", "ar", "AR", "العربية"},     {"MS", "ms", "MS", "bahasa Melayu"},
      {"TH", "th", "TH", "ไทย"},          {"DA", "da", "DA", "dansk"},
      {"FI", "fi", "FI", "suomi"},        {"HU", "hu", "HU", "magyar"},
      {"NB", "nb", "NB", "norsk bokmål"}, {"HI", "hi", "HI", "हिन्दी, हिंदी"},
      {"CS", "cs", "CS", "čeština"},
  };
  return rows;
}

// A hand-kept copy of the header's constants, because C++ cannot enumerate the members of a class.
// A constant added to the header has to be entered here too, or code that walks this list will not
// see it. This is the kind of list checkForError takes: there, a key left out would have its text
// reported as one that no constant names, and a key entered twice as a repeated constant.
const std::vector<std::string>& LocalizationGAMETITLE::keys() {
  static const std::vector<std::string> all = {IDS_TR_PLAY,
                                               IDS_TR_MORE_GAMES,
                                               IDS_TR_NEXT,
                                               IDS_TR_SKIP,
                                               IDS_TR_PLAY_MORE,
                                               IDS_TR_SHOW,
                                               IDS_TR_RESET,
                                               IDS_TR_REPLAY,
                                               IDS_TR_PRINT,
                                               IDS_TR_SAVE,
                                               IDS_TR_MORE_GIRL_GAMES,
                                               IDS_TR_HELP,
                                               IDS_TR_MENU,
                                               IDS_TR_START,
                                               IDS_TR_TIME,
                                               IDS_TR_SCORE,
                                               IDS_TR_HINT,
                                               IDS_TR_HINTS,
                                               IDS_TR_COOKING_GAMES,
                                               IDS_TR_DRESS_UP_GAMES,
                                               IDS_TR_TIMES_UP,
                                               IDS_TR_WELL_DONE,
                                               IDS_TR_BACK,
                                               IDS_TR_TRY_AGAIN,
                                               IDS_TR_ON,
                                               IDS_TR_OFF,
                                               IDS_TR_DONE,
                                               IDS_TR_PLAY_AGAIN,
                                               IDS_TR_HAPPINESS_BAR,
                                               IDS_TR_RANDOM,
                                               IDS_TR_RATE_US,
                                               IDS_TR_RATE_AND_COMMENT,
                                               IDS_TR_RATE_NOW,
                                               IDS_TR_NOT_NOW,
                                               IDS_TR_DO_NOT_ASK_AGAIN,
                                               IDS_TR_WALLPAPER_SUCCESS,
                                               IDS_TR_LOADING,
                                               IDS_TR_PLEASE_WAIT,
                                               IDS_TR_EXIT_THE_GAME,
                                               IDS_TR_YES,
                                               IDS_TR_NO,
                                               IDS_TR_RESUME_THE_GAME,
                                               IDS_TR_LEAVE_THE_GAME,
                                               IDS_TR_TAP_HERE_TO_RESUME,
                                               IDS_TR_TAP,
                                               IDS_TR_LEVEL,
                                               IDS_TR_RATE_DO_YOU_LIKE_THIS_GAME,
                                               IDS_TR_RATE_SORRY_TEXT,
                                               IDS_TR_RATE_LEAVE_YOUR_MESSAGE,
                                               IDS_TR_CANCEL,
                                               IDS_TR_SEND,
                                               IDS_TR_THANK_YOU,
                                               IDS_TR_RATE_US_IF_YOU_LIKE_THIS_GAME,
                                               IDS_TR_RATE_SEND_COMMENT,
                                               IDS_TR_RATE_TYPE_YOUR_MESSAGE,
                                               IDS_TR_HISTORY,
                                               IDS_TR_LOAD,
                                               IDS_TR_WALLPAPER,
                                               IDS_TR_PHOTO_ALBUM,
                                               IDS_TR_OK,
                                               IDS_TR_CLOSE,
                                               IDS_TR_EASY,
                                               IDS_TR_HARD,
                                               IDS_TR_MEDIUM,
                                               IDS_TR_CHOOSE_A_SLOT,
                                               IDS_TR_CONTINUE,
                                               IDS_TR_STORE,
                                               IDS_TR_MARKET,
                                               IDS_TR_CHOOSE_AN_IMAGE,
                                               IDS_TR_BACKGROUND,
                                               IDS_TR_FANTASTIC,
                                               IDS_TR_FABULOUS,
                                               IDS_TR_GREAT_JOB,
                                               IDS_TR_VERY_GOOD,
                                               IDS_TR_NICE,
                                               IDS_TR_AMAZING,
                                               IDS_TR_AWESOME,
                                               IDS_TR_EXCELLENT,
                                               IDS_TR_GREAT_WORK,
                                               IDS_TR_VERY_NICE,
                                               IDS_TR_OVERWRITE,
                                               IDS_TR_PRIVACY_POLICY,
                                               IDS_TR_PLEASE_CONNECT,
                                               IDS_TR_ADD_PAGE,
                                               IDS_TR_PAGE_CANNOT,
                                               IDS_TR_GROWN_UPS,
                                               IDS_TR_SET_SOUND,
                                               IDS_TR_SET_PRINT,
                                               IDS_TR_SET_CAMERA,
                                               IDS_TR_SET_LINKS,
                                               IDS_TR_SET_SERVICES,
                                               IDS_TR_SET_KEEP_SLOTS,
                                               IDS_TR_SET_FULLSCREEN,
                                               IDS_TR_SET_LOCKED,
                                               IDS_TR_PRINT_OFF,
                                               IDS_TR_CAMERA_OFF,
                                               IDS_TR_SAVE_THE_PICTURE,
                                               IDS_TR_PRINTING,
                                               IDS_TR_NO_PRINTER,
                                               IDS_TR_COOKIES,
                                               IDS_TR_LEARN_MORE,
                                               IDS_TR_OKAY,
                                               IDS_TR_SET_PAGES,
                                               IDS_TR_PAGES_NONE,
                                               IDS_TR_PAGES_SHARED,
                                               IDS_TR_PAGE_REMOVE,
                                               IDS_TR_SET_SCAN};
  return all;
}

// The languages are added in this body and not in a base constructor, so virtual hooks such as
// languageAdded and languageChanged already resolve to any override in Localization; called from
// the constructor of LocalizationBase they would reach its own empty versions.
LocalizationGAMETITLE::LocalizationGAMETITLE() : Localization(2, MENU_ALIGNMENT_LEFT) {
  // Set before any language is loaded, so code that runs during the first language switch can
  // already reach this catalogue through the static helpers. A second catalogue leaves the pointer
  // alone and is usable only through its own object.
  if (!instance) instance = this;
  // The suffix completes the name of the embedded file: the row with UK reads
  // LocalizationGAMETITLE_UK. Table order is kept, which is what makes en_us the first language on
  // offer.
  for (const LanguageRow& row : languageTable())
    addLanguage(loc::embeddedFile(std::string("LocalizationGAMETITLE_") + row.suffix),
                row.iconLabel, row.shortCode, row.longName);
  // Has to come after the loop, since it chooses among the languages added so far. With nothing
  // stored and a device language that is not in the table, it switches to the first row, en_us.
  loadCookiesOrUseOSlangOrSetDefault();
}

// Clears the pointer only when it refers to this object, so destroying a second catalogue leaves
// the first one registered. When the first one goes, no other catalogue takes its place: the
// pointer stays null until another is constructed, and meanwhile locTx does nothing and txtOr
// returns its fallback.
LocalizationGAMETITLE::~LocalizationGAMETITLE() {
  if (instance == this) instance = nullptr;
}

// Passes true for registering, so the engine remembers the field and places the key again on every
// change of language, with the options of the first call. Re-centring keeps its default, which is
// on.
void LocalizationGAMETITLE::locTx(pf::TextField* field, const std::string& key, int maxLines,
                                  const std::string& caseMode) {
  if (instance) instance->locText(field, key, maxLines, true, caseMode);
}

// Returns a copy that does not follow later changes of language, so a caller that shows it has to
// ask again after a switch; fields that should follow by themselves go through locTx.
std::string LocalizationGAMETITLE::txtOr(const std::string& key, const std::string& fallback) {
  if (!instance) return fallback;
  // A missing or empty text is logged in here and first looked up in the reserve dictionary if
  // there is one, so the caller's fallback is used only after that has failed as well.
  auto t = instance->getTxt(key);
  // Both failures end in the fallback: none (key absent) and an empty string (key present without
  // text). The optional is tested first because reading the text of an empty one is undefined.
  return t && !t->empty() ? *t : fallback;
}
