// The real game on the headless backend, driven by scripts: the base of the end-to-end tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Main.h"
#include "app/game_entry.h"
#include "platform/backend/headless.h"
#include "platform/backend/launch.h"
#include "platform/device/language.h"
#include "platform/display/renderer.h"
#include "platform/storage/paths.h"

class GameTest : public ::testing::Test {
 protected:
  explicit GameTest(int windowWidth = 1024, int windowHeight = 768)
      : backend(windowWidth, windowHeight) {}

  pf::HeadlessBackend backend;
  std::filesystem::path out = std::filesystem::temp_directory_path() /
                              ("colouring-game-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<pf::ScriptDriver> driver;

  void SetUp() override {
    std::filesystem::create_directories(out);
    // Every run starts as on a fresh English device and keeps its storage to itself.
    pf::setStorageRoot(out / "data");
    pf::setDeviceLanguageOverride("en_US");
    pf::GameHooks hooks;
    hooks.createRoot = app::createRoot;
    hooks.addDumpState = app::addDumpState;
    hooks.addScriptCommands = app::addScriptCommands;
    backend.setDumpHook(hooks.addDumpState);
    backend.installRoot(hooks);
    pf::ScriptLanguage language = pf::ScriptLanguage::builtin();
    app::addScriptCommands(language);
    driver = std::make_unique<pf::ScriptDriver>(backend, out, "test.txt", std::move(language));
  }
  void TearDown() override {
    pf::setStorageRoot({});
    pf::setDeviceLanguageOverride("");
    std::filesystem::remove_all(out);
  }

  void run(const std::string& script) {
    auto err = driver->runText(script);
    ASSERT_FALSE(err) << err->toString();
  }
  nlohmann::json dump(std::vector<std::string> paths = {}) { return driver->dump(paths); }
  int frame() { return dump()["currentFrame"].get<int>(); }
  Main& main() { return *static_cast<Main*>(backend.root()); }
  // Through the preloader and the intro, onto the colouring screen with the overlay.
  void toColouring() { run("wait 7000\ntap startUI.playBtn\ntick 1\n"); }
  // The colour on screen at a stage point.
  uint32_t pixelAtStage(double x, double y) {
    backend.render();
    pf::Point w = backend.stage().windowMatrix().apply({x, y});
    return backend.runtime().renderer().pixel(int(w.x), int(w.y)) & 0xFFFFFF;
  }
};
