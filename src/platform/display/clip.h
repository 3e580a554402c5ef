// Clips: sprites with a timeline of numbered (and optionally labelled) frames.
//
// A timeline child lives on a span of frames: it is created when the play head enters its span
// from outside, kept while the play head stays inside, and removed when it leaves. Children that
// code adds with addChild are not the timeline's and stay until code removes them.
// Frame scripts run each time their frame is entered (by play or by goto).
// A clip starts stopped on its first frame: code calls play(), or the art marks the clip to
// play (see docs/art.md), so that state clips (button looks, holders of pictures) never run
// through their frames by accident.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/display/display_object.h"

namespace pf {

struct TimelineChild {
  std::string name;  // instance name given to each created object
  int firstFrame = 1;
  int lastFrame = 1;
  std::function<DisplayObjectPtr()> make;  // builds a fresh instance
};

class MovieClip : public Sprite {
 public:
  MovieClip();
  ~MovieClip() override;

  // --- timeline definition (the art loader or code fills it before the clip starts)
  void setTotalFrames(int n);
  void addTimelineChild(TimelineChild c);  // later entries stack above earlier ones
  void addFrameLabel(int frame, const std::string& label);
  // Runs `fn` each time `frame` is entered; replaces any earlier script of that frame.
  void addFrameScript(int frame, std::function<void()> fn);
  // Builds the children of the current frame (frame 1 at first) and runs its script. The art
  // loader calls it once the timeline is defined; it does nothing when called again.
  void startTimeline();

  int currentFrame() const { return currentFrame_; }
  int totalFrames() const { return totalFrames_; }
  std::string currentLabel() const;  // label of the current frame or of the nearest before it
  int frameOfLabel(const std::string& label) const;  // 0 when unknown
  const std::map<int, std::string>& labels() const { return labels_; }
  bool isPlaying() const { return playing_; }

  void play();
  void stop();
  void gotoAndStop(int frame);
  void gotoAndStop(const std::string& label);
  void gotoAndPlay(int frame);
  void gotoAndPlay(const std::string& label);
  void nextFrame();
  void prevFrame();

  void onFrame() override;

  // The clips that play, wherever they are (the frame tick visits these, not the whole tree).
  static const std::vector<MovieClip*>& playingClips();

 private:
  void setPlaying(bool p);
  void enterFrame(int frame);
  bool inSpan(const TimelineChild& c, int frame) const {
    return frame >= c.firstFrame && frame <= c.lastFrame;
  }

  int totalFrames_ = 1;
  int currentFrame_ = 1;
  bool started_ = false;
  bool playing_ = false;
  std::vector<TimelineChild> timeline_;
  std::vector<std::weak_ptr<DisplayObject>> live_;  // per timeline entry, the live instance
  std::map<int, std::string> labels_;
  std::map<int, std::function<void()>> scripts_;
};

}  // namespace pf
