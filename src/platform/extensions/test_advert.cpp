// The test advert of the desktop stand-ins: the art "TestAdvert" (assets/screens/ads.svg),
// stretched over the whole stage, with `closeBtn`, the advert's tappable `adBody` and the
// `service` text field that names who showed it.
#include <memory>

#include "platform/art/symbol_library.h"
#include "platform/display/clip.h"
#include "platform/display/graphics.h"
#include "platform/extensions/ads_desktop.h"
#include "platform/log.h"
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"

namespace pf {

namespace {
const TestAdvertHost* advertHost = nullptr;
}

// Returns the host it replaces so that the caller can put it back. Only the pointer is kept, so
// the host must live as long as it is installed.
const TestAdvertHost* setTestAdvertHost(const TestAdvertHost* host) {
  const TestAdvertHost* before = advertHost;
  advertHost = host;
  return before;
}

namespace {

// The size the art is laid out for; show() stretches it from here to the real stage.
constexpr double kDesignWidth = 1024, kDesignHeight = 768;
constexpr int kKeyPriority = 1000;  // before the game's own key listeners
constexpr const char* kKey = "testAdvert";

// All that belongs to the advert on screen. The stage is held weakly, so an advert left open does
// not keep it alive.
struct Showing {
  std::shared_ptr<MovieClip> clip;
  std::function<void()> onClose, onClick;
  std::weak_ptr<Stage> stage;
};
// At most one advert exists at a time, and an empty optional means none is showing.
std::optional<Showing>& current() {
  static std::optional<Showing> s;
  return s;
}

// Without the art (a broken install), a plain labelled card still says what it is.
void drawFallback(MovieClip& clip) {
  auto bg = std::make_shared<Sprite>();
  bg->setName("adBody");
  bg->graphics().beginFill(0x2d2150);
  bg->graphics().drawRect(0, 0, kDesignWidth, kDesignHeight);
  bg->graphics().endFill();
  clip.addChild(bg);
  auto label = std::make_shared<TextField>();
  label->setName("label");
  TextFormat f = label->defaultTextFormat();
  f.size = 48;
  f.bold = true;
  f.color = 0xFFFFFF;
  label->setDefaultTextFormat(f);
  label->setBoxSize(600, 80);
  label->setPosition(40, 40);
  label->setText("TEST ADVERT");
  label->setMouseEnabled(false);
  clip.addChild(label);
  auto close = std::make_shared<Sprite>();
  close->setName("closeBtn");
  close->graphics().beginFill(0xFFFFFF);
  close->graphics().drawCircle(0, 0, 34);
  close->graphics().endFill();
  close->setPosition(kDesignWidth - 60, 60);
  clip.addChild(close);
}

// Does nothing unless the advert is a direct child of this stage, and moves it only when something
// else is on top.
void keepOnTop(Stage& stage) {
  auto& s = current();
  if (!s || !s->clip || s->clip->parent() != &stage) return;
  int top = stage.numChildren() - 1;
  if (stage.getChildIndex(s->clip.get()) != top) stage.setChildIndex(s->clip.get(), top);
}

// Undoes what show() did to the stage, finding the listeners by kKey. It leaves current() filled,
// so callers reset it themselves afterwards.
void detach() {
  auto& s = current();
  if (!s) return;
  if (auto st = s->stage.lock()) {
    st->removeEventListener(ev::ADDED, kKey);
    st->removeEventListener(ev::KEY_DOWN, kKey);
    if (s->clip && s->clip->parent() == st.get()) st->removeChild(s->clip.get());
  }
}

}  // namespace

void TestAdvert::show(const std::string& service, std::function<void()> onClose,
                      std::function<void()> onClick) {
  if (!advertHost) return;
  remove();
  Stage& stage = *advertHost->stage;
  auto clip = std::make_shared<MovieClip>();
  clip->setName("testAdvert");
  auto& lib = SymbolLibrary::instance();
  if (lib.has("TestAdvert"))
    lib.build("TestAdvert", *clip);
  else
    drawFallback(*clip);
  clip->setScaleX(stage.stageWidth() / kDesignWidth);
  clip->setScaleY(stage.stageHeight() / kDesignHeight);
  // The art keeps the field inside the tappable body; the fallback card has none.
  auto* t = findAs<TextField>(clip.get(), "adBody.service");
  if (!t) t = findAs<TextField>(clip.get(), "service");
  if (t) {
    t->setText(service);
    t->setMouseEnabled(false);
  }
  if (auto* b = findByPath(clip.get(), "closeBtn")) {
    b->setButtonMode(true);
    b->on(ev::CLICK, kKey, [](Event& e) {
      e.stopPropagation();
      close();
    });
  }
  if (auto* body = findByPath(clip.get(), "adBody")) {
    body->setButtonMode(true);
    body->on(ev::CLICK, kKey, [](Event&) { click(); });
  }
  current() = Showing{clip, std::move(onClose), std::move(onClick),
                      std::static_pointer_cast<Stage>(stage.shared_from_this())};
  stage.addChild(clip);
  // Whatever the game puts on the stage meanwhile goes under the advert, as under a phone's
  // advert screen.
  stage.on(ev::ADDED, kKey, [st = &stage](Event& e) {
    auto* o = dynamic_cast<DisplayObject*>(e.target());
    if (o && o->parent() == st) keepOnTop(*st);
  });
  stage.on(
      ev::KEY_DOWN, kKey,
      [](Event& e) {
        auto& k = static_cast<KeyboardEvent&>(e);
        e.stopImmediatePropagation();
        e.preventDefault();
        if (k.key == AppKey::Back) close();
      },
      kKeyPriority);
}

bool TestAdvert::showing() { return current().has_value(); }

bool TestAdvert::close() {
  auto& s = current();
  if (!s) return false;
  // The callback is taken out and the advert fully cleared before it runs. It may therefore show
  // the next advert, which a later reset would otherwise wipe out.
  auto onClose = std::move(s->onClose);
  detach();
  s.reset();
  if (onClose) onClose();
  return true;
}

bool TestAdvert::click() {
  auto& s = current();
  if (!s) return false;
  // A copy is called because the callback may close the advert, which would destroy the stored
  // function while it runs.
  auto onClick = s->onClick;  // the service decides whether the advert stays
  if (onClick) onClick();
  return true;
}

// Takes the advert away without calling either callback, unlike close().
void TestAdvert::remove() {
  detach();
  current().reset();
}

void visitAdvertiserAndReturn() {
  if (!advertHost) return;
  devLog("[Ads] the test advert was followed: a real advert would open its page now");
  advertHost->leaveAndReturn();
}

}  // namespace pf
