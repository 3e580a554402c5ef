/*
 * Puts two overlays on the stage, each found again there by its name: a gate that asks a
 * multiplication before it runs a callback, and a panel of switches. Holding an armed button long
 * enough opens the gate, and a right answer closes it and runs the callback. One row table drives
 * the panel's wiring, labels and states; a change goes to GameSettings or to the hooks, then
 * refresh() reads everything back. The hooks are plain functions set from outside, and each is
 * tested before it is called.
 */
#include "settings/Corner.h"

#include <algorithm>

#include "localization/LocalizationGAMETITLE.h"
#include "platform/art/symbol_library.h"
#include "platform/log.h"
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"

namespace settings {

namespace {

constexpr double kHoldScale = 1.25;

void click() {
  if (cornerHooks().click) cornerHooks().click();
}

struct RowInfo {
  const char* row;
  const char* textKey;
  std::optional<Key> key;  // none for the sound switch, which is the shell's
};

// Each row name is also the name of a child in the art and the name toggle() looks for; rows the
// art lacks are passed over.
const std::vector<RowInfo>& rowTable() {
  using L = LocalizationGAMETITLE;
  static const std::vector<RowInfo> t = {
      {"sound", L::IDS_TR_SET_SOUND, std::nullopt},
      {"print", L::IDS_TR_SET_PRINT, Key::Print},
      {"camera", L::IDS_TR_SET_CAMERA, Key::Camera},
      {"links", L::IDS_TR_SET_LINKS, Key::Links},
      {"services", L::IDS_TR_SET_SERVICES, Key::Services},
      {"keepSlots", L::IDS_TR_SET_KEEP_SLOTS, Key::KeepSlots},
      {"fullscreen", L::IDS_TR_SET_FULLSCREEN, Key::Fullscreen},
      {"scan", L::IDS_TR_SET_SCAN, Key::Scan},
  };
  return t;
}

std::mt19937& random() {
  static std::mt19937 r{std::random_device{}()};
  return r;
}

// What a row's switch shows: the setting, or for scanning what runs now.
bool shownValue(Key key) {
  if (key == Key::Scan && cornerHooks().scanOn) return cornerHooks().scanOn();
  return GameSettings::instance().get(key);
}

// A missing button is passed over. With its children closed to the mouse, the whole button answers
// as one target.
void wire(pf::DisplayObject* b, const char* key, std::function<void()> fn) {
  if (!b) return;
  b->setButtonMode(true);
  if (auto* c = dynamic_cast<pf::DisplayObjectContainer*>(b)) c->setMouseChildren(false);
  b->on(pf::ev::CLICK, key, [fn = std::move(fn)](pf::Event&) { fn(); });
}

}  // namespace

CornerHooks& cornerHooks() {
  static CornerHooks h;
  return h;
}

// ---------------------------------------------------------------- the gate

void GrownUpsGate::armButton(pf::DisplayObject& button, std::function<void()> passed) {
  // The hold is timed on the game's clock; letting go or sliding off before it ends is no
  // press at all. While it is held the gear grows a little, so a grown-up sees it counts.
  auto pending = std::make_shared<pf::TimeoutId>(0);
  // The handlers live on the button itself, so they hold it weakly; a shared pointer in them would
  // keep it alive for good.
  std::weak_ptr<pf::DisplayObject> weak = button.weak_from_this();
  auto settle = [weak] {
    if (auto b = weak.lock()) {
      pf::Tween::killTweensOf(b.get());
      b->setScale(1);
    }
  };
  auto cancel = [pending, settle] {
    // 0 stands for no timer, so a cancel with nothing held only resets the scale.
    if (*pending) pf::clearTimeout(*pending);
    *pending = 0;
    settle();
  };
  button.setButtonMode(true);
  if (auto* c = dynamic_cast<pf::DisplayObjectContainer*>(&button)) c->setMouseChildren(false);
  button.on(pf::ev::MOUSE_DOWN, "grownUps", [pending, cancel, settle, weak, passed](pf::Event&) {
    // A second press starts the hold over, so the earlier timer cannot open the gate as well.
    cancel();
    if (auto b = weak.lock()) {
      pf::TweenVars grow;
      grow.scaleX = grow.scaleY = kHoldScale;
      // The tween counts in seconds and the timer in milliseconds, so the growth lasts as long as
      // the hold.
      pf::Tween::to(b.get(), HOLD_MS / 1000, grow);
    }
    *pending = pf::setTimeout(
        [pending, settle, weak, passed] {
          *pending = 0;
          settle();
          auto b = weak.lock();
          pf::Stage* st = b ? b->stage() : nullptr;
          // During the hold the button may have gone, left the stage or been hidden; the gate then
          // stays shut.
          if (!st || !b->visible()) return;
          open(*st, passed);
        },
        HOLD_MS);
  });
  button.on(pf::ev::MOUSE_UP, "grownUps", [cancel](pf::Event&) { cancel(); });
  button.on(pf::ev::ROLL_OUT, "grownUps", [cancel](pf::Event&) { cancel(); });
  button.on(pf::ev::REMOVED_FROM_STAGE, "grownUps", [cancel](pf::Event&) { cancel(); });
}

GrownUpsGate* GrownUpsGate::existing(pf::Stage& stage) {
  return dynamic_cast<GrownUpsGate*>(stage.getChildByName(NAME));
}

std::shared_ptr<GrownUpsGate> GrownUpsGate::open(pf::Stage& stage, std::function<void()> passed) {
  // One gate at a time: the earlier one goes without running its callback.
  if (auto* old = existing(stage)) old->close();
  auto gate = std::make_shared<GrownUpsGate>();
  gate->passed_ = std::move(passed);
  stage.addChild(gate);
  click();
  return gate;
}

GrownUpsGate::GrownUpsGate() {
  setName(NAME);
  pf::SymbolLibrary::instance().build("GrownUpsGate", *this);
  stop();
  LocalizationGAMETITLE::locTx(child<pf::TextField>("title"),
                               LocalizationGAMETITLE::IDS_TR_GROWN_UPS, 1, "caseNo");
  for (int i = 0; i < 3; ++i)
    wire(getChildByName("answer" + std::to_string(i)), "gate", [this, i] { answered(i); });
  wire(getChildByName("closeBtn"), "gate", [this] {
    click();
    close();
  });
  if (auto* veil = getChildByName("veil")) veil->setMouseEnabled(true);  // the screen below waits
  ask();
}

void GrownUpsGate::ask() {
  std::uniform_int_distribution<int> digit(2, 9);
  // Both factors run from 2 to 9. For 4 and 3 the product is 12 and the candidates below are 16,
  // 8, 15, 9, 22, 2 and 20.
  a_ = digit(random());
  b_ = digit(random());
  int right = a_ * b_;
  // Wrong answers a grown-up tells apart at once, a child not: near the product, all different.
  std::vector<int> near = {right + a_, right - a_, right + b_,         right - b_,
                           right + 10, right - 10, (a_ + 1) * (b_ + 1)};
  // Equal factors give repeats and a small product can lead below zero, hence the filter. Two
  // always remain: right + a_ and right + 10 are positive and differ, as a_ is at most 9.
  std::vector<int> wrong;
  std::shuffle(near.begin(), near.end(), random());
  for (int n : near)
    if (n > 0 && n != right && std::find(wrong.begin(), wrong.end(), n) == wrong.end() &&
        wrong.size() < 2)
      wrong.push_back(n);
  right_ = std::uniform_int_distribution<int>(0, 2)(random());
  // w moves on only at the wrong places: with right_ = 1 the answers read wrong[0], right,
  // wrong[1].
  for (int i = 0, w = 0; i < 3; ++i) choices_[size_t(i)] = i == right_ ? right : wrong[size_t(w++)];
  // A sum reads left to right in every language: the mark keeps a right-to-left screen from
  // turning it round ("? = 4 x 3").
  if (auto* q = child<pf::TextField>("question"))
    q->setText("\xE2\x80\x8E" + std::to_string(a_) + " \xC3\x97 " + std::to_string(b_) + " = ?");
  for (int i = 0; i < 3; ++i)
    if (auto* t = pf::findAs<pf::TextField>(this, "answer" + std::to_string(i) + ".txt"))
      t->setText(std::to_string(choices_[size_t(i)]));
}

void GrownUpsGate::answered(int i) {
  click();
  // The callback and the verdict are taken before close(), which may drop the last reference to
  // this gate; after it only these locals are used. A wrong answer just closes the gate.
  auto passed = passed_;
  bool right = i == right_;
  close();
  if (right && passed) passed();
}

void GrownUpsGate::close() {
  if (auto* p = parent()) p->removeChild(this);
}

// ---------------------------------------------------------------- the corner

const std::vector<std::string>& GrownUpsCorner::rows() {
  // Built once from the table, so the names come in its order.
  static const std::vector<std::string> r = [] {
    std::vector<std::string> v;
    for (const RowInfo& i : rowTable()) v.emplace_back(i.row);
    return v;
  }();
  return r;
}

GrownUpsCorner* GrownUpsCorner::existing(pf::Stage& stage) {
  return dynamic_cast<GrownUpsCorner*>(stage.getChildByName(NAME));
}

std::shared_ptr<GrownUpsCorner> GrownUpsCorner::open(pf::Stage& stage) {
  if (auto* old = existing(stage)) old->close();
  auto corner = std::make_shared<GrownUpsCorner>();
  stage.addChild(corner);
  // The constructor sets up wiring and texts but no switch states; this first refresh supplies
  // them.
  corner->refresh();
  return corner;
}

GrownUpsCorner::GrownUpsCorner() {
  setName(NAME);
  pf::SymbolLibrary::instance().build("GrownUpsCorner", *this);
  stop();
  if (auto* veil = getChildByName("veil")) veil->setMouseEnabled(true);
  for (const RowInfo& r : rowTable()) {
    auto* row = child<pf::MovieClip>(r.row);
    if (!row) continue;
    if (auto* sw = row->child<pf::MovieClip>("switch"))
      wire(sw, "corner", [this, name = std::string(r.row)] { toggle(name); });
  }
  wire(getChildByName("pages"), "corner", [this] {
    // Tested before the click, so a press with nothing to open makes no sound.
    if (!cornerHooks().openPages) return;
    click();
    cornerHooks().openPages(*this);
  });
  wire(getChildByName("okBtn"), "corner", [this] {
    click();
    close();
  });
  writeTexts();
}

void GrownUpsCorner::writeTexts() {
  using L = LocalizationGAMETITLE;
  L::locTx(child<pf::TextField>("title"), L::IDS_TR_GROWN_UPS, 1, "caseNo");
  L::locTx(child<pf::TextField>("lockNote"), L::IDS_TR_SET_LOCKED, 1, "caseNo");
  L::locTx(pf::findAs<pf::TextField>(this, "okBtn.txt"), L::IDS_TR_OK, 1, "caseUp");
  for (const RowInfo& r : rowTable())
    L::locTx(pf::findAs<pf::TextField>(this, std::string(r.row) + ".txt"), r.textKey, 1, "caseNo");
  L::locTx(pf::findAs<pf::TextField>(this, "pages.txt"), L::IDS_TR_SET_PAGES, 1, "caseNo");
}

void GrownUpsCorner::refresh() {
  GameSettings& s = GameSettings::instance();
  bool anyLocked = false;
  for (const RowInfo& r : rowTable()) {
    auto* row = child<pf::MovieClip>(r.row);
    if (!row) continue;
    // The sound row has no key: its state comes from the hook and it is never locked.
    bool on = r.key ? shownValue(*r.key) : (cornerHooks().soundOn && cornerHooks().soundOn());
    bool locked = r.key && s.locked(*r.key);
    // One locked row is enough to show the note below.
    anyLocked = anyLocked || locked;
    if (auto* sw = row->child<pf::MovieClip>("switch")) {
      // Frame 1 shows the switch on, frame 2 off.
      sw->gotoAndStop(on ? 1 : 2);
      sw->setAlpha(locked ? 0.45 : 1);
      sw->setButtonMode(!locked);
    }
    if (auto* lock = row->getChildByName("lock")) lock->setVisible(locked);
  }
  if (auto* note = getChildByName("lockNote")) note->setVisible(anyLocked);
  if (auto* pages = getChildByName("pages")) {
    pages->setVisible(bool(cornerHooks().openPages));
    if (auto* count = pf::findAs<pf::TextField>(pages, "pill.count")) {
      // A number sits in the pill as a label does, whatever the language's line box.
      count->setLabelLineBox(true);
      count->setText(std::to_string(cornerHooks().pageCount ? cornerHooks().pageCount() : 0));
    }
  }
}

void GrownUpsCorner::toggle(const std::string& name) {
  auto it = std::find_if(rowTable().begin(), rowTable().end(),
                         [&](const RowInfo& r) { return name == r.row; });
  if (it == rowTable().end()) return;
  if (!it->key) {
    // The sound switch clicks itself (when it switches sound off).
    if (cornerHooks().toggleSound) cornerHooks().toggleSound();
  } else {
    GameSettings& s = GameSettings::instance();
    if (s.locked(*it->key)) return;  // a locked switch does not move, and says nothing
    click();
    // Turned from what is shown, not from what is stored: with scanning on and its setting off,
    // next is false, the stored value stays false, and the hook below is what turns scanning off.
    bool next = !shownValue(*it->key);
    s.change(*it->key, next);
    // Scanning started by the command line is on while its setting may be off: the switch
    // moves what the player sees, whatever the stored value was.
    if (*it->key == Key::Scan && shownValue(Key::Scan) != next && cornerHooks().setScan)
      cornerHooks().setScan(next);
  }
  // The switches are moved only here, from the values as they now stand.
  refresh();
}

void GrownUpsCorner::close() {
  if (auto* p = parent()) p->removeChild(this);
}

}  // namespace settings
