/*
 * Puts a line of text at the foot of the stage and takes it away again. The stage holds the state:
 * the note is its child, found by name, so no pointer is kept here. Showing removes the previous
 * note first, and a timer later starts the fade whose end removes the new one.
 */
#include "app/ScreenNote.h"

#include "platform/art/symbol_library.h"
#include "platform/text/text_field.h"
#include "platform/time/time.h"

ScreenNote* ScreenNote::on(pf::Stage& stage) {
  return dynamic_cast<ScreenNote*>(stage.getChildByName(NAME));
}

void ScreenNote::hide(pf::Stage& stage) {
  if (ScreenNote* n = on(stage)) {
    // The fade's end handler holds the note by plain pointer, and removal may destroy the note, so
    // the tweens end first.
    pf::Tween::killTweensOf(n);
    stage.removeChild(n);
  }
}

void ScreenNote::show(pf::Stage& stage, const std::string& text, double seconds) {
  hide(stage);
  auto note = std::make_shared<ScreenNote>();
  note->setName(NAME);
  pf::SymbolLibrary::instance().build("ScreenNote", *note);
  note->stop();
  note->setMouseEnabled(false);
  note->setMouseChildren(false);
  note->text_ = text;
  if (auto* t = note->child<pf::TextField>("txt")) {
    t->setText(text);
    // A long translation shrinks to the pill rather than spill out of it.
    pf::TextFormat f = t->getTextFormat();
    while (f.size > 14 && t->textWidth() > t->boxWidth() - 8) {
      f.size -= 1;
      t->setTextFormat(f);
    }
  }
  // At the foot of the stage, in the middle, whatever its size.
  note->setScale(stage.stageHeight() / 768.0);
  note->setPosition(stage.stageWidth() / 2.0, stage.stageHeight() - 78 * note->scaleY());
  note->setAlpha(0);
  stage.addChild(note);
  pf::TweenVars in;
  in.alpha = 1;
  pf::Tween::to(note.get(), 0.15, in);
  std::weak_ptr<pf::DisplayObject> weak = note;
  pf::setTimeout(
      [weak] {
        auto n = weak.lock();
        // A note replaced before its time is gone or has no parent; its timer then leaves the
        // newer note alone.
        if (!n || !n->parent()) return;
        pf::TweenVars out;
        out.alpha = 0;
        pf::DisplayObject* d = n.get();
        out.onComplete = [d] {
          if (auto* p = d->parent()) p->removeChild(d);
        };
        pf::Tween::to(d, FADE_SECONDS, out);
      },
      seconds * 1000);
}
