// The desktop's file dialogs: what the dialog programs are asked (title, folder, filter, the
// game's window), what their answers mean, that the game's loop goes on while one is open and
// hears the answer as soon as it closes, and the portal's open mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/device/fake_portal.h"
#include "platform/device/file_dialog.h"
#include "platform/device/save_file.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/storage/paths.h"

namespace {

namespace fs = std::filesystem;

// Reads the file's raw bytes. A file that cannot be opened gives an empty string, so a missing
// file shows up as a failed comparison and not as an exception.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Environment variables of one test, put back afterwards.
class Env {
 public:
  void set(const char* name, const std::string& value) {
    remember(name);
    ::setenv(name, value.c_str(), 1);
  }
  void unset(const char* name) {
    remember(name);
    ::unsetenv(name);
  }
  ~Env() {
    // A variable that did not exist before is removed again, not set to an empty string, since the
    // two can mean different things to whoever reads it.
    for (auto& [n, v] : old_) v ? ::setenv(n.c_str(), v->c_str(), 1) : ::unsetenv(n.c_str());
  }

 private:
  // Must run before each change. Only the first call for a name records anything:
  // DBUS_SESSION_BUS_ADDRESS is unset in SetUp and set again in the portal test, and the value
  // from before SetUp is the one that returns.
  void remember(const char* name) {
    for (auto& [n, v] : old_)
      if (n == name) return;
    // Copied into a string at once, because the setenv or unsetenv that follows may invalidate the
    // pointer from getenv.
    const char* v = std::getenv(name);
    old_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> old_;
};

// Leaves the mode at its default, which is saving. Folder and name are joined into one suggested
// path; zenity is given the patterns, kdialog the MIME types.
pf::FileDialogRequest saveRequest() {
  pf::FileDialogRequest r;
  r.title = "Bild speichern";
  r.folder = "/home/kid/Bilder";
  r.name = "image.jpg";
  r.filterName = "JPEG";
  r.patterns = {"*.jpg", "*.jpeg"};
  r.mimeTypes = {"image/jpeg"};
  return r;
}

// Has no name, so zenity gets the folder with a trailing slash, "/home/kid/Bilder/", while kdialog
// gets it without one.
pf::FileDialogRequest openRequest() {
  pf::FileDialogRequest r;
  r.mode = pf::FileDialogRequest::Mode::Open;
  r.title = "Pictures";
  r.folder = "/home/kid/Bilder";
  r.multiple = true;
  r.filterName = "Pictures";
  r.patterns = {"*.png", "*.jpg"};
  r.mimeTypes = {"image/png", "image/jpeg"};
  return r;
}

TEST(FileDialogCommands, EveryModeAsksInTheGamesWordsAboveTheGamesWindow) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    pf::FileDialogRequest request;
    // 0 stands for no known window; neither command may then contain an attach option.
    uint64_t parent;
    // One element per argument: "--title=Bild speichern" stays whole despite its space, with no
    // shell quoting.
    V zenity, kdialog;
  };
  const Case cases[] = {
      {"save, attached",
       saveRequest(),
       4242,
       {"zenity", "--file-selection", "--title=Bild speichern", "--save", "--confirm-overwrite",
        "--filename=/home/kid/Bilder/image.jpg", "--file-filter=JPEG | *.jpg *.jpeg",
        "--attach=4242"},
       {"kdialog", "--title", "Bild speichern", "--attach", "4242", "--getsavefilename",
        "/home/kid/Bilder/image.jpg", "image/jpeg"}},
      {"open several, no window (Wayland)",
       openRequest(),
       0,
       {"zenity", "--file-selection", "--title=Pictures", "--filename=/home/kid/Bilder/",
        "--multiple", "--separator=\n", "--file-filter=Pictures | *.png *.jpg"},
       {"kdialog", "--title", "Pictures", "--getopenfilename", "--multiple", "--separate-output",
        "/home/kid/Bilder", "image/png image/jpeg"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pf::zenityCommand(c.request, c.parent), c.zenity) << c.name;
    EXPECT_EQ(pf::kdialogCommand(c.request, c.parent), c.kdialog) << c.name;
  }
  using P = std::vector<fs::path>;
  EXPECT_EQ(pf::dialogOutputPaths("/a/b.jpg\n"), P{"/a/b.jpg"});
  // Covers a CRLF ending, a blank line and a last line without a newline, and keeps the space in
  // "b c.png". The outer parentheses stop the macro from splitting its arguments at the comma
  // inside the braces.
  EXPECT_EQ(pf::dialogOutputPaths("/a/b c.png\r\n\n/d/e.png"), (P{"/a/b c.png", "/d/e.png"}));
  EXPECT_TRUE(pf::dialogOutputPaths("\n").empty());
}

class FileDialog : public ::testing::Test {
 protected:
  // Process id and test name keep tests that run at the same time out of each other's folders.
  fs::path dir =
      fs::temp_directory_path() / ("colouring-dialog-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Env env;
  void SetUp() override {
    fs::create_directories(dir / "bin");
    // The test's own bin comes first so that its zenity wins over an installed one; the system
    // folders stay because the script calls sleep.
    env.set("PATH", (dir / "bin").string() + ":/usr/bin:/bin");
    env.set("DISPLAY", ":99");
    env.unset("WAYLAND_DISPLAY");
    env.unset("XDG_CURRENT_DESKTOP");
    env.set("HOME", (dir / "home").string());
    env.set("XDG_CONFIG_HOME", (dir / "home" / ".config").string());
    // Without these two the user's own session bus is not offered to the tests; the portal test
    // sets the address of its private bus later.
    env.unset("DBUS_SESSION_BUS_ADDRESS");
    env.unset("XDG_RUNTIME_DIR");
    // This variable, the test folder and the storage root each redirect a save past the dialog, so
    // all three are cleared.
    env.unset("COLOURING_SAVE_DIR");
    pf::setSaveFolderForTests({});
    pf::setStorageRoot({});
  }
  void TearDown() override {
    // The parent window outlives a single test, so 77 would otherwise be passed on to the next
    // one.
    pf::setDialogParentWindow(0);
    fs::remove_all(dir);
  }
  // A zenity that records its arguments, waits until the test lets it answer (the file "go"
  // appears), then prints `answer` and exits with `code`.
  void heldDialog(const std::string& answer, int code = 0) {
    // The script writes "args" before it waits, which tells the test that the dialog is up. The
    // answer is used as printf's format: "\\n" in a C++ literal becomes a newline there, and a
    // percent sign would start a directive.
    std::ofstream(dir / "bin" / "zenity")
        << "#!/bin/sh\n"
        << "printf '%s\\n' \"$@\" > '" << (dir / "args").string() << "'\n"
        << "while [ ! -e '" << (dir / "go").string() << "' ]; do sleep 0.02; done\n"
        << "printf '" << answer << "'\n"
        << "exit " << code << "\n";
    // A file made by ofstream has no execute permission, and without it the script could not be
    // started.
    fs::permissions(dir / "bin" / "zenity", fs::perms::owner_all);
  }
  // Captures the post box and not the Runtime, so the returned function holds no reference to rt
  // itself.
  pf::PostToLoop postTo(pf::Runtime& rt) {
    return [box = rt.postBox()](std::function<void()> fn) { return box->post(std::move(fn)); };
  }
};

TEST_F(FileDialog, TheLoopGoesOnWhileTheDialogIsOpenAndHearsTheAnswerWhenItCloses) {
  heldDialog("/tmp/a.png\\n/tmp/b c.png\\n");
  pf::setDialogParentWindow(77);
  pf::Runtime rt;
  std::optional<pf::FileDialogAnswer> got;
  ASSERT_TRUE(pf::showFileDialog(postTo(rt), openRequest(),
                                 [&](const pf::FileDialogAnswer& a) { got = a; }));
  EXPECT_TRUE(pf::fileDialogOpen());
  // One at a time: a second dialog is refused while the first is open.
  EXPECT_FALSE(pf::showFileDialog(postTo(rt), saveRequest(), [](const pf::FileDialogAnswer&) {}));
  while (!fs::exists(dir / "args")) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // "go" does not exist yet, so the script cannot have answered during these 60 frames.
  rt.runFrames(60);
  EXPECT_EQ(rt.frameCount(), 60u) << "frames run while the dialog is open";
  EXPECT_FALSE(got);
  std::ofstream(dir / "go") << "";
  while (!got) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The answer waits in the post box until the loop runs it, so sleeping alone would never fill
    // got.
    rt.runPosted();
  }
  EXPECT_FALSE(pf::fileDialogOpen());
  EXPECT_EQ(got->kind, pf::FileDialogAnswer::Chosen);
  EXPECT_EQ(got->paths, (std::vector<fs::path>{"/tmp/a.png", "/tmp/b c.png"}));
  // Read only after the dialog has closed: the shell creates "args" before printf fills it, so its
  // mere existence does not mean it is complete.
  std::string args = read(dir / "args");
  // The script writes one argument per line, so the newline makes this match the whole argument;
  // --attach=770 would not pass.
  EXPECT_NE(args.find("--attach=77\n"), std::string::npos) << args;
  EXPECT_NE(args.find("--multiple\n"), std::string::npos) << args;
}

TEST_F(FileDialog, ABackgroundSaveWritesWhereTheDialogSaidAndOpensInAPicturesFolderItMade) {
  fs::path chosen = dir / "chosen.jpg";
  heldDialog(chosen.string() + "\\n");
  pf::Runtime rt;
  // If a redirect were active, no dialog would start and the wait for "args" below would never
  // end.
  ASSERT_TRUE(pf::saveNeedsDialog());
  std::optional<pf::SaveResult> saved;
  pf::saveFileInBackground(postTo(rt), {'j', 'p', 'g'}, "image.jpg", "Guardar el dibujo",
                           [&](const pf::SaveResult& r) { saved = r; });
  while (!fs::exists(dir / "args")) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(fs::is_directory(dir / "home" / "Pictures")) << "made for the dialog to open in";
  // A second save while the dialog is open stores nothing.
  std::optional<pf::SaveResult> second;
  pf::saveFileInBackground(postTo(rt), {'x'}, "image.jpg", "Guardar el dibujo",
                           [&](const pf::SaveResult& r) { second = r; });
  // The refusal needs no dialog to close, so one frame is enough to deliver it while the first
  // save is still held.
  rt.runFrames(1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->outcome, pf::SaveOutcome::Cancelled);
  std::ofstream(dir / "go") << "";
  while (!saved) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    rt.runPosted();
  }
  EXPECT_EQ(saved->outcome, pf::SaveOutcome::Stored);
  // The first save's bytes, not the 'x' of the refused one, under the name the dialog gave and not
  // the suggested image.jpg.
  EXPECT_EQ(read(chosen), "jpg");
  std::string args = read(dir / "args");
  EXPECT_NE(args.find("--title=Guardar el dibujo\n"), std::string::npos) << args;
  EXPECT_NE(args.find("--filename=" + (dir / "home" / "Pictures" / "image.jpg").string()),
            std::string::npos)
      << args;
}

TEST_F(FileDialog, ThePortalOpensSeveralFilesForTheGamesWindow) {
  // Declared before the portal, so it is destroyed after it and the portal never outlives its bus.
  testportal::Bus bus;
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon (dbus-daemon) could not start";
  env.set("DBUS_SESSION_BUS_ADDRESS", bus.address());
  // Response 0 means the user chose; the URI beside it is the first file.
  testportal::Exchange answer{0, "file://" + (dir / "one.png").string()};
  // "two%20b.png" has to come back decoded, as "two b.png".
  answer.moreUris = {"file://" + (dir / "two%20b.png").string(), "https://not.local/x.png"};
  testportal::Portal portal(bus.address(), answer);
  ASSERT_TRUE(portal.running());
  pf::setDialogParentWindow(0x2a00007);
  pf::FileDialogRequest r = openRequest();
  r.folder = dir / "home" / "Pictures";
  // Returns the answer directly, so this test needs no Runtime and no posting.
  pf::FileDialogAnswer a = pf::runFileDialog(r);
  ASSERT_EQ(a.kind, pf::FileDialogAnswer::Chosen);
  EXPECT_EQ(a.paths, (std::vector<fs::path>{dir / "one.png", dir / "two b.png"}))
      << "the address that is no local file is left out";
  testportal::Exchange e = portal.exchange();
  EXPECT_EQ(e.method, "OpenFile");
  EXPECT_TRUE(e.multiple);
  // The portal takes the window id in hexadecimal without "0x", unlike the dialog programs, which
  // get it in decimal.
  EXPECT_EQ(e.parentWindow, "x11:2a00007");
  EXPECT_EQ(e.title, "Pictures");
  EXPECT_EQ(e.currentFolder, (dir / "home" / "Pictures").string());
}

}  // namespace
