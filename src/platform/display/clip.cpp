/*
 * Moves clips along their timelines and creates, keeps or removes the children that belong to each
 * frame. Ticks, gotos and the first start all lead to enterFrame, which updates the children,
 * starts new child clips and then runs the frame's script. Clips that play are also entered in one
 * shared list of plain pointers, and setPlaying keeps flag and list in step.
 */
#include "platform/display/clip.h"

#include <algorithm>

#include "platform/log.h"

namespace pf {

namespace {
// Never destroyed: clips held by class-wide state of the game (the promotion client's banner)
// end at exit, after any list of ours would have, and still take themselves off it.
std::vector<MovieClip*>& playingList() {
  static auto* list = new std::vector<MovieClip*>;
  return *list;
}
}  // namespace

MovieClip::MovieClip() = default;
// Takes the clip off the shared list, which would otherwise keep a pointer to a dead object.
MovieClip::~MovieClip() { setPlaying(false); }

// Scripts run from onFrame may call play or stop and so change this very vector; a loop that ticks
// the clips has to allow for that.
const std::vector<MovieClip*>& MovieClip::playingClips() { return playingList(); }

void MovieClip::setPlaying(bool p) {
  // Keeps each clip in the list at most once.
  if (playing_ == p) return;
  playing_ = p;
  auto& list = playingList();
  if (p)
    list.push_back(this);
  else
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void MovieClip::setTotalFrames(int n) { totalFrames_ = std::max(1, n); }

void MovieClip::addTimelineChild(TimelineChild c) {
  totalFrames_ = std::max(totalFrames_, c.lastFrame);
  timeline_.push_back(std::move(c));
  // live_ runs parallel to timeline_: entry i holds the instance made from child i, empty until
  // its span is entered.
  live_.resize(timeline_.size());
}

void MovieClip::addFrameLabel(int frame, const std::string& label) {
  labels_[frame] = label;
  totalFrames_ = std::max(totalFrames_, frame);
}

void MovieClip::addFrameScript(int frame, std::function<void()> fn) {
  if (fn)
    scripts_[frame] = std::move(fn);
  else
    scripts_.erase(frame);
}

void MovieClip::startTimeline() {
  if (started_) return;
  enterFrame(currentFrame_);
}

std::string MovieClip::currentLabel() const {
  std::string l;
  // The map is sorted by frame, so the last match is the nearest: with labels at 1 and 5, frame 4
  // gets the label of 1. Before the first label the result is empty.
  for (auto& [f, name] : labels_)
    if (f <= currentFrame_) l = name;
  return l;
}

int MovieClip::frameOfLabel(const std::string& label) const {
  for (auto& [f, name] : labels_)
    if (name == label) return f;
  return 0;
}

void MovieClip::play() { setPlaying(true); }
void MovieClip::stop() { setPlaying(false); }

void MovieClip::gotoAndStop(int frame) {
  setPlaying(false);
  enterFrame(frame);
}
void MovieClip::gotoAndPlay(int frame) {
  // Set before the frame is entered, so the frame's script has the last word: a stop() in it
  // holds.
  setPlaying(true);
  enterFrame(frame);
}
void MovieClip::gotoAndStop(const std::string& label) {
  int f = frameOfLabel(label);
  // An unknown label leaves both the frame and the playing state as they were.
  if (f == 0) {
    devLog("[Clip] " + name() + ": no frame labelled \"" + label + "\"");
    return;
  }
  gotoAndStop(f);
}
void MovieClip::gotoAndPlay(const std::string& label) {
  int f = frameOfLabel(label);
  if (f == 0) {
    devLog("[Clip] " + name() + ": no frame labelled \"" + label + "\"");
    return;
  }
  gotoAndPlay(f);
}
void MovieClip::nextFrame() { gotoAndStop(std::min(currentFrame_ + 1, totalFrames_)); }
void MovieClip::prevFrame() { gotoAndStop(std::max(currentFrame_ - 1, 1)); }

void MovieClip::onFrame() {
  if (!playing_ || totalFrames_ <= 1) return;
  enterFrame(currentFrame_ >= totalFrames_ ? 1 : currentFrame_ + 1);
}

void MovieClip::enterFrame(int frame) {
  frame = std::clamp(frame, 1, totalFrames_);
  // Frame 0 stands for not started, so that entering frame 1 for the first time counts as a change
  // and builds its children.
  int prev = started_ ? currentFrame_ : 0;
  started_ = true;
  bool frameChanged = prev != frame;
  currentFrame_ = frame;
  auto self = weak_from_this();
  // The check for destruction further down only means something if a shared pointer owned the clip
  // to begin with.
  bool owned = !self.expired();

  if (frameChanged) {
    std::vector<std::shared_ptr<MovieClip>> created;
    for (size_t i = 0; i < timeline_.size(); ++i) {
      const TimelineChild& c = timeline_[i];
      bool wasIn = prev > 0 && inSpan(c, prev);
      bool isIn = inSpan(c, frame);
      DisplayObjectPtr obj = live_[i].lock();
      bool alive = obj && obj->parent() == this;
      // This holds even if code has removed the child meanwhile: it is not made again until the
      // span is left and entered anew.
      if (isIn && wasIn) continue;  // kept while the play head stays in the span
      // A child that code has moved to another parent is left there; the timeline only forgets it.
      if (alive) removeChild(obj.get());
      live_[i].reset();
      if (!isIn || !c.make) continue;
      DisplayObjectPtr fresh = c.make();
      if (!fresh) continue;
      if (!c.name.empty()) fresh->setName(c.name);
      // Stack above the nearest earlier timeline child that is present.
      int index = 0;
      // If entry 1 is absent, entry 2 goes right above entry 0. With no earlier entry present the
      // child goes to the bottom, below children added by code.
      for (size_t j = i; j-- > 0;) {
        auto below = live_[j].lock();
        if (below && below->parent() == this) {
          index = getChildIndex(below.get()) + 1;
          break;
        }
      }
      addChildAt(fresh, index);
      live_[i] = fresh;
      if (auto clip = std::dynamic_pointer_cast<MovieClip>(fresh)) created.push_back(clip);
    }
    // New clips start once they are in place, so that their first frame sees the tree.
    for (auto& clip : created)
      if (clip->parent() == this) clip->startTimeline();
  }
  // Going to the frame already shown runs no script. Events and scripts of the new children may
  // also have released this clip, and then no member may be touched.
  if (!frameChanged || (owned && self.expired())) return;

  auto it = scripts_.find(frame);
  if (it != scripts_.end()) {
    auto fn = it->second;  // the script may replace itself
    fn();
  }
}

}  // namespace pf
