// The slowest frame of a colouring session as the player meets it: the game in a real SDL
// window (the dummy or offscreen video driver will do), through the window loop, so that the
// upload of the changed pixels and the present are in every frame's time. Each session is a
// program of its own (this one, started again), from its start to its end, at a 1024 x 768 and
// a 2560 x 1600 window: the loading bar, the start screen, a picture opened, fills, a
// 600-segment pencil stroke, undo and redo of both, zoom steps in by the buttons, a pan, zoom
// steps out, a pinch out and in, back to the pictures and another opened. The frames from the
// first fill on are timed, pass by pass of the loop (not the sleep between passes). The peer is
// librsvg drawing the same picture over the same pixels of a window of the same size. The same
// sessions give the peak resident memory of the program (`rss_session_mb`, at 1024 x 768).
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_entry.h"
#include "bench_game.h"
#include "bench_report.h"
#include "canvas/DrawUI.h"
#include "canvas/PublicData.h"
#include "librsvg_peer.h"
#include "platform/backend/sdl_window.h"

extern char** environ;

namespace {

const std::string kFile = std::string(COLOURING_SOURCE_ASSETS) + "/pictures/pic02.svg";
const char* kThumb = "selectUI.selectMC.baseMC.btn1";  // pic02, 54 regions
const char* kChild = "--window-session";

struct Size {
  int w, h;
};
const Size kSizes[] = {{1024, 768}, {2560, 1600}};

// The session's script: stage units, real time.
std::string sessionScript(const std::vector<pf::Point>& regions) {
  std::ostringstream s;
  auto at = [&](pf::Point p) { s << p.x << " " << p.y; };
  // No request leaves the machine; the start screen takes taps once its opening is over.
  s << "network off\nbench-until startUI.playBtn\nwait 2000\ntap startUI.playBtn\n";
  // The player looks at the pictures a moment before choosing one.
  s << "bench-until " << kThumb << "\nwait 1500\n";
  s << "tap " << kThumb << "\nwait 800\n";
  s << "bench-step fill\n";
  for (pf::Point p : regions) {
    s << "tap ";
    at(p);
    s << "\nwait 250\n";
  }
  s << "bench-step pencil\ntap controlBar.cBar.penBtn\nwait 150\n"
       "tap controlBar.cBar.writtenMC.btn1\nwait 150\ndrag 120 150 570 630 600\nwait 250\n";
  s << "bench-step undo-redo\n";
  for (const char* b : {"controlBar.penBar.leftBtn", "controlBar.penBar.rightBtn",
                        "controlBar.penBar.penLeftBtn", "controlBar.penBar.penRightBtn"})
    s << "tap " << b << "\nwait 250\n";
  s << "bench-step zoom-buttons\ntap controlBar.cBar.tongBtn\nwait 150\n";
  for (int i = 0; i < 5; ++i) s << "tap largeBtn\nwait 100\n";
  s << "bench-step pan\ndrag 350 400 750 560 20\nwait 150\n";
  s << "bench-step zoom-buttons\n";
  for (int i = 0; i < 5; ++i) s << "tap smallBtn\nwait 100\n";
  s << "bench-step pinch\npinch 512 400 2.5 12\nwait 300\npinch 512 400 0.4 12\nwait 300\n";
  s << "bench-step screen-change\ntap menuBtn\nbench-until " << kThumb << "\nwait 1500\ntap "
    << kThumb << "\nwait 800\n";
  s << "bench-step -\nquit\n";
  return s.str();
}

// ---------------------------------------------------------------- the session's own program

std::string g_step = "-";
FILE* g_passes = nullptr;

int runSessionChild(int argc, char** argv) {
  // --window-session W H SCRIPT PASSES DATA
  if (argc < 7) return 2;
  alarm(1200);  // a session that cannot go on ends instead of waiting for ever
  g_passes = std::fopen(argv[5], "w");
  if (!g_passes) return 2;
  pf::setLogEcho(std::getenv("COLOURING_BENCH_ECHO") != nullptr);
  pf::setDeviceLanguageOverride("en_US");
  pf::setWindowPassObserver(
      [](double ms) { std::fprintf(g_passes, "%s %.4f\n", g_step.c_str(), ms); });
  pf::GameHooks hooks;
  hooks.createRoot = app::createRoot;
  hooks.addDumpState = app::addDumpState;
  hooks.addScriptCommands = [](pf::ScriptLanguage& language) {
    app::addScriptCommands(language);
    // The frames from here on count towards this step ("-": towards none).
    language.add({"bench-step",
                  {{{pf::ArgKind::Name, "STEP", {}}}},
                  [](pf::ScriptDriver&, const pf::ScriptCommand& c) { g_step = c.text(0); }});
    // Frames until the object at PATH can be tapped.
    language.add({"bench-until",
                  {{{pf::ArgKind::Path, "PATH", {}}}},
                  [](pf::ScriptDriver& d, const pf::ScriptCommand& c) {
                    for (int i = 0; i < 3000; ++i) {
                      if (auto* o = d.resolve(c.text(0)))
                        if (d.findTapPoint(*o)) return;
                      d.host().frames(1);
                    }
                    throw pf::ScriptFailure("bench-until: " + c.text(0) + " never came");
                  }});
  };
  hooks.loadArt = app::loadArt;
  std::string size = std::string(argv[2]) + "x" + argv[3];
  std::vector<std::string> args = {"colouring", "--demo", argv[4], "--size",
                                   size,        "--data", argv[6]};
  std::vector<char*> cargs;
  for (auto& a : args) cargs.push_back(a.data());
  int rc = pf::launch(int(cargs.size()), cargs.data(), hooks, pf::runWindow);
  std::fclose(g_passes);
  return rc;
}

// ---------------------------------------------------------------- the benchmark

struct Result {
  bool ok = false;
  double worst = 0;
  std::string worstStep;
  std::map<std::string, double> byStep;
  double peakRssMb = 0;
};

Result runSession(Size s, const std::string& script) {
  Result r;
  auto dir = std::filesystem::temp_directory_path() /
             ("colouring-session-" + std::to_string(::getpid()) + "-" + std::to_string(s.w));
  std::filesystem::create_directories(dir);
  std::string scriptPath = (dir / "session.txt").string(), passes = (dir / "passes.txt").string();
  std::ofstream(scriptPath) << script;
  std::vector<std::string> args = {"/proc/self/exe",       kChild,     std::to_string(s.w),
                                   std::to_string(s.h),    scriptPath, passes,
                                   (dir / "data").string()};
  std::vector<char*> cargs;
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, cargs.data(), environ) != 0) return r;
  int status = 0;
  struct rusage use {};
  if (wait4(pid, &status, 0, &use) != pid) return r;
  r.peakRssMb = double(use.ru_maxrss) / 1024.0;
  std::ifstream in(passes);
  std::string step;
  double ms = 0;
  bool any = false;
  while (in >> step >> ms) {
    if (step == "-") continue;
    any = true;
    r.byStep[step] = std::max(r.byStep[step], ms);
    if (ms > r.worst) r.worst = ms, r.worstStep = step;
  }
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && any && r.byStep.count("screen-change");
  std::filesystem::remove_all(dir);
  return r;
}

// The script of the session at a window size, and the picture's box on that window: from the
// same game, headless.
struct Setup {
  std::string script;
  pf::Rect box;
};
Setup setup(Size s) {
  bench::BenchGame g(s.w, s.h);
  g.run(std::string("wait 7000\ntap startUI.playBtn\ntick 1\ntap ") + kThumb + "\nwait 400\n");
  g.framesFor(300);
  std::vector<pf::Point> regions;
  for (int i = 0; i < 6; ++i) regions.push_back(g.regionPoint(3 + i * 7));
  Setup out;
  out.script = sessionScript(regions);
  out.box = g.stage().windowMatrix().mapRect(PublicData::drawUI.get()->mc()->getBounds(nullptr));
  return out;
}

double g_worst[2] = {-1, -1};
double g_rss[2] = {-1, -1};
Result g_last[2];

void BM_SessionWorstFrame(benchmark::State& state) {
  int k = int(state.range(0));
  Setup su = setup(kSizes[k]);
  std::vector<double> worst, rss;
  for (auto _ : state) {
    Result r = runSession(kSizes[k], su.script);
    if (!r.ok) {
      state.SkipWithError("the session in the window did not run to its end");
      return;
    }
    worst.push_back(r.worst);
    rss.push_back(r.peakRssMb);
    g_last[k] = r;
  }
  g_worst[k] = bench::median(worst);
  g_rss[k] = bench::median(rss);
  state.counters["worstFrameMs"] = g_worst[k];
  state.counters["peakRssMb"] = g_rss[k];
}
BENCHMARK(BM_SessionWorstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: librsvg's full render of the picture over its pixels on the window.
void BM_LibrsvgFullRender(benchmark::State& state) {
  Size s = kSizes[state.range(0)];
  pf::Rect box = setup(s).box;
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_file(kFile.c_str(), &err);
  if (!h) {
    state.SkipWithError("librsvg could not read the picture");
    return;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.w, s.h);
  for (auto _ : state) {
    bench::librsvgDraw(h, surface, box);
  }
  cairo_surface_destroy(surface);
  g_object_unref(h);
}
BENCHMARK(BM_LibrsvgFullRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == kChild) return runSessionChild(argc, argv);
  return bench::runAndReport(argc, argv, [](const bench::RecordingReporter& rep) {
    const char* keys[] = {"worst_frame_1024", "worst_frame_2560"};
    for (int k = 0; k < 2; ++k) {
      double peer = rep.time("BM_LibrsvgFullRender/" + std::to_string(k));
      if (g_worst[k] < 0 || peer <= 0) continue;
      bench::figure(keys[k], g_worst[k] / peer, "<= 0.5");
      std::printf(
          "  worst frame %.2f ms (last session: %s), librsvg full render %.2f ms; "
          "by step (last session):",
          g_worst[k], g_last[k].worstStep.c_str(), peer);
      for (auto& [step, ms] : g_last[k].byStep) std::printf(" %s %.1f,", step.c_str(), ms);
      std::printf("\n  peak resident memory of the session: %.0f MB\n", g_rss[k]);
    }
    if (g_rss[0] > 0) bench::figure("rss_session_mb", g_rss[0], "<= 150");
  });
}
