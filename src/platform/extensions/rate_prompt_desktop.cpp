#include "platform/extensions/rate_prompt_desktop.h"

#include <algorithm>
#include <cmath>

#include "platform/art/symbol_library.h"
#include "platform/device/app_descriptor.h"
#include "platform/display/graphics.h"
#include "platform/log.h"
#include "platform/net/web.h"
#include "platform/stage/stage.h"
#include "platform/storage/local_store.h"
#include "platform/text/text_field.h"
#include "platform/time/calendar.h"

namespace pf {

namespace {
const DesktopPromptHost* promptHost = nullptr;
}

// The host is held as a bare pointer, so it must outlive its installation. Putting the returned
// one back lets installations nest.
const DesktopPromptHost* setDesktopPromptHost(const DesktopPromptHost* host) {
  const DesktopPromptHost* before = promptHost;
  promptHost = host;
  return before;
}

namespace {

constexpr const char* kRecord = "ratePrompt";
constexpr const char* kLog = "[RatePrompt] ";

// Devanagari hangs its letters from a headline with the vowel signs above it, high in the line
// box: centred on the line box such a label crowds the top of its box (and the title the
// panel's inner border), so it is centred on its ink instead.
bool centredOnInk(const TextField& tf) {
  return tf.labelLineBoxApplies() && tf.fontFamilyAt(0) == "Noto Sans Devanagari";
}

// Where the text's top lies in the field, centred on the box's middle line.
double centredTop(const TextField& tf) {
  if (centredOnInk(tf)) {
    Rect ink = tf.textInkBounds();
    return tf.boxHeight() / 2 - TextField::kGutter - (ink.y + ink.h / 2);
  }
  return (tf.boxHeight() - tf.textHeight()) / 2 - TextField::kGutter;
}

// Shrinks a label one size at a time until it fits its box in at most `maxLines` lines, its
// letters inside the box once centred. Arabic, Thai and Hindi are measured by the line box of
// the designed family, so a label that fits in English at a size fits in them too.
void fitLabel(TextField* tf, const std::string& text, int maxLines) {
  if (!tf) return;
  TextFormat f = tf->defaultTextFormat();
  tf->setWordWrap(maxLines > 1);
  tf->setLabelLineBox(true);
  tf->setText(text);
  auto inkInside = [tf] {
    Rect ink = tf->textInkBounds();
    double top = std::max(0.0, centredTop(*tf)) + TextField::kGutter + ink.y;
    return top >= 0 && top + ink.h <= tf->boxHeight();
  };
  for (int tries = 0; tries < 60 && f.size > 8; ++tries) {
    bool fits = tf->numLines() <= maxLines && tf->textHeight() + 4 <= tf->boxHeight() &&
                tf->textWidth() + 4 <= tf->boxWidth() && inkInside();
    if (fits) break;
    f.size -= 1;
    tf->setTextFormat(f);
  }
  // Centred on the box's middle line, whatever the number of lines.
  double top = centredTop(*tf);
  if (top > 0) {
    // The field keeps its box; its text moves down by shifting the field itself.
    tf->setY(tf->y() + top);
    tf->setHeight(tf->boxHeight() - top);
  }
}

// Counts and answers are not cached in members: each check reads the record, and each change to it
// is flushed at once instead of waiting for the game to end.
class DesktopRatePrompt : public RatePromptExtension {
 public:
  DesktopRatePrompt() { record_ = LocalRecord::getLocal(kRecord); }
  ~DesktopRatePrompt() override {
    *alive_ = false;
    // The buttons' handlers hold a bare pointer to this object, so the dialog must leave the stage
    // with it.
    closeDialog();
  }

  bool isSupported() override { return true; }

  void create(const RatePromptSetup& setup) override {
    setup_ = setup;
    created_ = true;
    nlohmann::json& d = record_->data();
    // A new version of the game asks again: its counts start from nothing.
    const std::string version = applicationVersion();
    // Another version drops the whole record, including the rated and never answers and anything
    // counted before this call.
    if (d.value("version", std::string()) != version) {
      d = nlohmann::json::object();
      d["version"] = version;
    }
    // Set only when absent, so later runs of the same version go on counting from the first day.
    if (!d.contains("firstDay")) d["firstDay"] = calendarDay();
    record_->flush();
  }

  void setAutoPrompt(bool on) override { autoPrompt_ = on; }

  void incrementLaunchCounter() override {
    bump("launches");
    autoShow();
  }
  void incrementEventCounter() override {
    bump("events");
    autoShow();
  }

  void useAmazonStore() override { amazon_ = true; }
  void setInlineStoreView(bool on) override { inlineStore_ = on; }

  // The thresholds pass on equality: with numberBeforeRating at 2, one launch refuses and the
  // second is enough. A rated or never answer refuses whatever the counts are.
  bool areRatingConditionsMet() override {
    const nlohmann::json& d = record_->data();
    if (d.value("never", false) || d.value("rated", false)) return false;
    if (d.value("launches", 0) < setup_.numberBeforeRating) return false;
    if (d.value("events", 0) < setup_.numberTimeAfterTriggerEvent) return false;
    if (daysPassed() < setup_.numberDayBeforeRating) return false;
    // After "later" on day 100 with a wait of 1, day 100 gives 0 < 1 and refuses, while day 101
    // gives 1 and passes.
    if (d.contains("laterDay") &&
        calendarDay() - d.value("laterDay", 0L) < setup_.numberDayBeforeRatingAskAgain)
      return false;
    return true;
  }

  // Does not look at the conditions: autoShow() checks them first, and a direct caller gets the
  // prompt regardless.
  void showRatingDialog(const RatePromptTexts& texts) override {
    if (dialog_) return;  // one prompt at a time
    if (!promptHost) {
      devLog(std::string(kLog) + "no screen to show the prompt on");
      dispatchEvent(Event(RATE_NOT_DISPLAYED));
      return;
    }
    openDialog(texts);
    dispatchEvent(Event(RATE_DISPLAYED));
  }

  bool didRateCurrentVersion() override { return record_->data().value("rated", false); }

  // Stores no answer, so a visit made this way does not count as rated.
  void goToRatingPage() override { openStore(); }

  void resetConditions() override {
    nlohmann::json& d = record_->data();
    for (const char* k : {"launches", "events", "laterDay", "rated", "never"}) d.erase(k);
    d["firstDay"] = calendarDay();
    record_->flush();
  }

  RatePromptState state() override {
    const nlohmann::json& d = record_->data();
    RatePromptState s;
    s.launches = d.value("launches", 0);
    s.events = d.value("events", 0);
    s.days = daysPassed();
    s.showing = dialog_ != nullptr;
    s.rated = d.value("rated", false);
    s.never = d.value("never", false);
    return s;
  }

 private:
  long daysPassed() const {
    const nlohmann::json& d = record_->data();
    return d.contains("firstDay") ? calendarDay() - d.value("firstDay", 0L) : 0;
  }

  void bump(const char* key) {
    nlohmann::json& d = record_->data();
    d[key] = d.value(key, 0) + 1;
    record_->flush();
  }

  void autoShow() {
    // Before create() the texts are still empty, so launches and events are counted but nothing is
    // shown.
    if (autoPrompt_ && created_ && areRatingConditionsMet()) showRatingDialog(setup_.texts);
  }

  std::string storeAddress() const {
    const std::string package = applicationId();
    // The Amazon choice wins over an appId, and an appId wins over the package's own page.
    if (amazon_) return "amzn://apps/android?p=" + package;
    if (!setup_.appId.empty())
      return "itms-apps://itunes.apple.com/app/id" + setup_.appId + "?action=write-review";
    return "market://details?id=" + package;
  }

  void openStore() {
    // A desktop has no store view inside the game: the page opens outside either way.
    if (inlineStore_) devLog(std::string(kLog) + "no store view inside the game here");
    net::openOutside(storeAddress());
  }

  void answer(const char* which) {
    nlohmann::json& d = record_->data();
    std::string event;
    if (std::string(which) == "rate") {
      d["rated"] = true;
      event = DID_RATE;
    } else if (std::string(which) == "later") {
      d["laterDay"] = calendarDay();
      event = DECLINED_TO_RATE;
    } else {
      d["never"] = true;
      event = WILL_NEVER_RATE;
    }
    // Stored before the event goes out, so a listener that asks for state() already sees the
    // answer and no open dialog.
    record_->flush();
    closeDialog();
    if (event == DID_RATE) openStore();
    dispatchEvent(Event(event));
  }

  void openDialog(const RatePromptTexts& texts) {
    Stage& stage = *promptHost->stage;
    auto layer = std::make_shared<Sprite>();
    layer->setName("ratePrompt");
    // A veil over the game: the prompt is the only thing to answer while it shows.
    auto veil = std::make_shared<Shape>();
    veil->graphics().beginFill(0x3b2a5a, 0.45);
    veil->graphics().drawRect(0, 0, stage.stageWidth(), stage.stageHeight());
    veil->graphics().endFill();
    layer->addChild(veil);

    auto& lib = SymbolLibrary::instance();
    std::shared_ptr<DisplayObject> panelObj =
        lib.has("RatePromptDialog") ? lib.create("RatePromptDialog") : nullptr;
    auto panel = std::dynamic_pointer_cast<DisplayObjectContainer>(panelObj);
    if (!panel) {
      devLog(std::string(kLog) + "the prompt's art (RatePromptDialog) is missing");
      panel = std::make_shared<Sprite>();
    }
    panel->setName("dialog");
    panel->setPosition(stage.stageWidth() / 2.0, stage.stageHeight() / 2.0);
    // The scale follows the height alone: a stage 1536 high shows the panel at twice its size.
    const double s = stage.stageHeight() / 768.0;
    panel->setScale(s);
    layer->addChild(panel);

    fitLabel(findAs<TextField>(panel.get(), "title"), texts.title, 1);
    fitLabel(findAs<TextField>(panel.get(), "message"), texts.message, 3);
    struct Button {
      const char* name;
      const std::string* label;
      const char* answer;
    };
    for (Button b :
         {Button{"rateBtn", &texts.rateNow, "rate"}, Button{"laterBtn", &texts.later, "later"},
          Button{"neverBtn", &texts.never, "never"}}) {
      DisplayObject* btn = panel->getChildByName(b.name);
      if (!btn) continue;
      auto* label = findAs<TextField>(btn, "txt");
      fitLabel(label, *b.label, 1);
      if (label) label->setMouseEnabled(false);
      btn->setButtonMode(true);
      std::string which = b.answer;
      // The posted work may run after this object is gone, so it checks the flag before it touches
      // `this`.
      std::weak_ptr<bool> alive = alive_;
      btn->on(ev::CLICK, "ratePrompt", [this, which, alive](Event&) {
        // Answered after the tap's dispatch: the tap must not end inside a removed button.
        promptHost->post([this, which, alive] {
          if (auto a = alive.lock(); a && *a) answer(which.c_str());
        });
      });
    }
    stage.addChild(layer);
    dialog_ = layer;
  }

  void closeDialog() {
    if (!dialog_) return;
    if (auto* p = dialog_->parent()) p->removeChild(dialog_.get());
    dialog_.reset();
  }

  std::shared_ptr<LocalRecord> record_;
  RatePromptSetup setup_;
  bool created_ = false;
  bool autoPrompt_ = false;
  bool amazon_ = false;
  bool inlineStore_ = false;
  std::shared_ptr<DisplayObjectContainer> dialog_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::shared_ptr<RatePromptExtension> makeDesktopRatePrompt() {
  return std::make_shared<DesktopRatePrompt>();
}

void registerDesktopRatePrompt() {
  registerExtension(RatePromptExtension::ID, [] { return makeDesktopRatePrompt(); });
}

}  // namespace pf
