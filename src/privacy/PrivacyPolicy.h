// The privacy policy screen and the keeper of the consent state. It shows the cached policy,
// else the one the game ships, as scrollable rich text with bold orange links; with publisher
// services it fetches the policy page, cuts it down to its body and caches it for offline
// reading, and while neither gives a policy it shows an offline message and retries a few
// times. It also owns the consent bar:
// the consent-zone check shows it when the publisher's service asks for it, and the bar's
// button records the agreement.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/clip.h"
#include "platform/text/text_field.h"

class PrivacyBottomBar;

class PrivacyPolicy : public pf::MovieClip {
 public:
  static constexpr int CALL_TRY_EVERY_SEC = 240;  // frame ticks between retries
  static constexpr int CALL_TRY_MAX = 5;
  static constexpr const char* TXT_PLEASE_CONNECT =
      "Please connect to Internet to read our Privacy Rules";
  static constexpr const char* TXT_PRIVACY_POLICY = "Privacy Policy";
  static constexpr const char* DIRECTORY = "privacyPolicyHarbelune";
  static constexpr const char* LINK_COLOR = "#FF9715";
  static constexpr int MIN_TEXT_LEN = 3000;
  static constexpr const char* POLICY_FILE = "privacypolicy.ptx";
  static constexpr const char* AGREE_FILE = "agree.ptx";
  // The policy that ships with the game, under the assets folder (the same page the local
  // publisher services serve).
  static constexpr const char* SHIPPED_POLICY = "privacy/policy.html";

  // The one screen, made on first access (which starts the fetch).
  static PrivacyPolicy* INS();
  // The screen if it was made, else null (it is never made by asking this).
  static PrivacyPolicy* existing();
  // Forgets the screen (a new run of the game in the same process).
  static void release();
  // The click sound of the screen's and the consent bar's buttons, installed by the shell
  // (none while empty); it outlives the screen.
  static std::function<void()> clickSound;
  static void click() {
    if (clickSound) clickSound();
  }

  PrivacyPolicy();
  ~PrivacyPolicy() override;

  void show(pf::DisplayObject* parent);
  void hide();
  // Asks the consent-zone service and shows the consent bar on `root` when it says so.
  void EUzone(pf::DisplayObject* root, int barHeight = 0);
  // The consent-zone answer as its bytes arrive: the bar is shown when the answer asks for it
  // ({"ans": true, ...}), the player has not agreed yet and EUzone's bar is still wanted.
  void consentAnswer(const std::string& body);
  void hideBar();
  void saveAgree();

  // The text step: shows a policy (cleaned to its body when `clean`, cached for offline
  // reading when `keep`), or the offline message when there is none or it is too short to be
  // one.
  void updText(const std::optional<std::string>& text, bool clean, bool keep = true);
  // The shipped policy's bytes; none (logged) when the file cannot be read.
  static std::optional<std::string> shippedPolicy();
  // The page's body as the screen keeps it: spaces, tabs and line breaks thinned out (500
  // passes, each on the first occurrence), then from "<body>" to "</body>" inclusive.
  static std::string cleanHtml(std::string text);

  // Where a cache file lives (the app's private storage, folder DIRECTORY).
  static std::string getStoragePlace(const std::string& file);
  static std::optional<std::string> loadString(const std::string& file);
  static bool saveString(const std::string& file, const std::string& text);

  // --- state for the driver and tests
  bool shown() const { return parent() != nullptr; }
  // Where the text on screen came from: "network", "cache", "shipped" or "offline".
  const std::string& source() const { return source_; }
  int retries() const { return _callCount; }
  int callDelay() const { return _callDelay; }
  double scrollFraction() const;
  int txtYs() const { return _txtYs; }
  int txtYm() const { return _txtYm; }
  bool dragging() const { return _press; }
  // Whether "agree.ptx" holds a number other than 0.
  static bool agreed();
  PrivacyBottomBar* bottomBar() const { return _bottomBar.get(); }
  bool showEUbar() const { return show_EUbar; }
  pf::TextField* field() const;
  // The message of the offline state in the player's language.
  static std::string offlineMessage();

  void getTextFromHtml();
  void hndClose() { hide(); }

 private:
  void init();
  void placeKnob();
  void ef();
  void hndDown(pf::Event& e);
  void hndUp();
  void showOffline(bool on);

  static std::shared_ptr<PrivacyPolicy> _INS;
  bool show_EUbar = true;
  std::shared_ptr<PrivacyBottomBar> _bottomBar;
  bool _inited = false;
  bool _press = false;
  double _lastMouseY = 0;
  int _txtYs = 0;
  int _txtYm = 0;
  std::weak_ptr<pf::DisplayObject> _root;
  int _barHeight = 150;
  int _callDelay = CALL_TRY_EVERY_SEC;
  int _callCount = 0;
  std::string source_ = "offline";
  std::string shownOffline_;  // the offline message as shown, to tell it from a policy
  pf::TextFormat artFormat_;  // the policy's format as the art has it
  pf::ListenerId stageUpId_ = 0;
  std::weak_ptr<pf::DisplayObject> upStage_;
};
