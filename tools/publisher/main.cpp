// The local publisher services: the server side of the promotion protocol (registration,
// campaign sets, the more-games list, the reports), the promotion pictures, the privacy page,
// the consent zone and the gameplay service. It listens on 127.0.0.1 only; tests steer it
// through POST /_control (docs/services.md).
#include <httplib.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "art.h"
#include "catalogue.h"

using nlohmann::json;

namespace {

// Answers the game's HTTP requests from a built-in catalogue, records what arrives and lets a test
// change the answers. main reads the options, builds a Publisher, lets it install its handlers,
// binds the port and then blocks in listen_after_bind while a watcher thread may stop the server.
// Routes without a leading underscore go through serve, which puts a scenario from the control
// route in front of the normal answer. Handlers run on several threads, so scenarios, patches,
// counters and records share one mutex, while options, keys and pictures stay fixed after
// construction.
struct Options {
  std::string host = "127.0.0.1";
  int port = 8470;
  std::string root = ".";
  double idleExit = 0;  // seconds; 0 = never
  // Lets a parent process that holds the other end of the pipe end the server by closing it, which
  // also happens when the parent dies.
  bool stdinExit = false;
  std::string base;  // the address the answers name (icons, store pages); default from Host
  std::vector<std::string> keys;
};

const char* kUsage =
    "usage: publisher_services [--host 127.0.0.1] [--port N] [--root DIR] [--idle-exit SECONDS]\n"
    "                          [--stdin-exit] [--base URL] [--key KEY ...]\n"
    "  --port N         0 takes any free port; the first line on standard output is\n"
    "                   'listening on PORT' (default 8470)\n"
    "  --root DIR       where reports are recorded (DIR/reports.jsonl; default .)\n"
    "  --idle-exit S    stop after S seconds without a request\n"
    "  --stdin-exit     stop when standard input closes\n"
    "  --base URL       the address the answers give for pictures and store pages\n"
    "                   (default: http://HOST:PORT as the request named it)\n"
    "  --key KEY        one more game key to accept (the build's key and the catalogue's\n"
    "                   are always accepted)\n";

// Text from outside may not be UTF-8: such bytes are written as U+FFFD.
std::string dumpSafe(const json& j) {
  // The indent of -1 puts everything on one line, which the reports file needs: it holds one
  // record per line.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Uppercase digits are refused, because keys are later compared as exact strings.
bool hexKey(const std::string& k) {
  if (k.size() != 32) return false;
  for (char c : k)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Decodes in one pass, so a decoded '%' is not decoded again: "%2541" becomes "%41". A '%' without
// two hex digits after it stays as it is, as in "100%".
std::string percentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1]) &&
               std::isxdigit((unsigned char)s[i + 2])) {
      out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// "a=1&b=2" -> {"a": "1", "b": "2"} (a repeated name keeps its last value).
json parseFields(const std::string& text) {
  json out = json::object();
  size_t start = 0;
  // A trailing '&' puts start at the end of the text; the empty part found there is dropped and
  // the loop ends. An empty text gives an empty object.
  while (start <= text.size()) {
    size_t amp = text.find('&', start);
    std::string part =
        text.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    if (!part.empty()) {
      // The text is split before it is decoded, so "%26" and "%3D" inside a value remain data.
      // Only the first '=' divides: "a=b=c" gives a the value "b=c", and a part without '=' gets
      // an empty value.
      size_t eq = part.find('=');
      std::string name = percentDecode(part.substr(0, eq));
      std::string value = eq == std::string::npos ? "" : percentDecode(part.substr(eq + 1));
      out[name] = value;
    }
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return out;
}

// What control sets for one route and serve applies. The parts work independently: with only a
// delay the normal answer comes later, and with only a status the normal body is sent under that
// status.
struct Scenario {
  int status = 0;        // 0: the normal status
  bool hasBody = false;  // replace the answer
  std::string body;
  std::string contentType;
  int delayMs = 0;
  int times = -1;  // how many more requests it applies to; -1 for all
};

class Publisher {
 public:
  // The options are moved into opts_, so the body reads opts_ and not o. The pictures are rendered
  // once here, and a picture request afterwards only reads the map.
  explicit Publisher(Options o) : opts_(std::move(o)) {
    keys_.insert(PUBLISHER_GAME_KEY);
    for (const auto& g : publisher::catalogue()) keys_.insert(g.key);
    for (const auto& k : opts_.keys) keys_.insert(k);
    art_ = publisher::renderArt(PUBLISHER_ART_DIR);
    reportsFile_ = opts_.root + "/reports.jsonl";
  }

  // The handlers keep this, so the Publisher has to live for as long as the server can call them;
  // main declares it before the server for that order of destruction.
  void install(httplib::Server& s) {
    auto api = [this](const httplib::Request& req, httplib::Response& res) { apiRoute(req, res); };
    s.Get("/index.php", api);
    s.Post("/index.php", api);
    // The pattern has no slash, so a name with a folder in it does not match. The part in brackets
    // arrives as matches[1].
    s.Get(R"(/images/uploads/([A-Za-z0-9_.-]+))",
          [this](const httplib::Request& req, httplib::Response& res) {
            serve(req, res, "images", [&] { image(req.matches[1], res); });
          });
    auto privacy = [this](const httplib::Request& req, httplib::Response& res) {
      serve(req, res, "privacy", [&] { privacyPage(res); });
    };
    s.Get("/privacy/", privacy);
    s.Get("/privacy", privacy);
    auto consent = [this](const httplib::Request& req, httplib::Response& res) {
      serve(req, res, "consent", [&] { consentZone(req, res); });
    };
    s.Get("/consent/", consent);
    s.Get("/consent", consent);
    auto gameplay = [this](const httplib::Request& req, httplib::Response& res) {
      serve(req, res, "gameplay", [&] { gameplayAnswer(req, res); });
    };
    s.Get(R"(/gameplay.*)", gameplay);
    s.Post(R"(/gameplay.*)", gameplay);
    s.Get(R"(/store/([A-Za-z0-9_.-]+))",
          [this](const httplib::Request& req, httplib::Response& res) {
            serve(req, res, "store", [&] { storePage(req.matches[1], res); });
          });
    // The underscore routes do not pass through serve: they are not recorded themselves, and no
    // scenario can replace them. A test that reads the requests therefore does not find its own
    // reading among them.
    s.Post("/_control",
           [this](const httplib::Request& req, httplib::Response& res) { control(req, res); });
    s.Get("/_reports", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      res.set_content(dumpSafe(reports_), "application/json");
    });
    s.Get("/_requests", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      res.set_content(dumpSafe(requests_), "application/json");
    });
    auto reset = [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      reports_ = json::array();
      requests_ = json::array();
      // Opening with trunc empties the file together with the lists in memory. Scenarios, patches,
      // master ids and the rotation are left alone.
      std::ofstream(reportsFile_, std::ios::trunc);
      res.set_content("{\"ok\":true}", "application/json");
    };
    s.Get("/_reset", reset);
    s.Post("/_reset", reset);
  }

 private:
  // ------------------------------------------------------------ answers of the API

  void apiRoute(const httplib::Request& req, httplib::Response& res) {
    std::string rawQuery = queryOf(req);
    json query = parseFields(rawQuery);
    json form = req.method == "POST" ? parseFields(req.body) : json::object();
    std::string route = query.value("r", "");
    // Recording comes before serve, so a report is kept even when a scenario makes its answer
    // fail, and the "recorded" count below already includes it.
    record(req, route, query, form, rawQuery);
    serve(req, res, route, [&] {
      std::string key = query.value("key", "");
      if (route == "getAuth/index") return registration(req, query, res);
      if (route == "campaign/view") return answerList(res, key, campaignSet(req, query, true));
      if (route == "campaign/viewMoreapps") return answerList(res, key, moreApps(req, query));
      // rfind with position 0 tests for a prefix, so "sendData/click" and every other report name
      // take this branch.
      if (route.rfind("sendData/", 0) == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        res.set_content(json{{"success", true}, {"recorded", reports_.size()}}.dump(),
                        "application/json");
        return;
      }
      res.status = 404;
      res.set_content(json{{"success", false}, {"error", "unknown route"}}.dump(),
                      "application/json");
    });
  }

  void registration(const httplib::Request& req, const json& query, httplib::Response& res) {
    std::string key = query.value("key", "");
    json answer;
    // A wrong key is refused in the body with success false; the HTTP status stays the normal one
    // unless a scenario sets it.
    if (!keys_.count(key)) {
      answer = {{"success", false}, {"error", "unknown game key"}};
    } else {
      answer = {{"success", true},
                {"master_id", masterId(query.value("udid", ""))},
                {"image_h", "banner_bg_h.png"},
                {"image_v", "banner_bg_v.png"},
                {"banners", campaignSet(req, query, false)},
                {"moreapps", moreApps(req, query)}};
      // Taken only now, because masterId, campaignSet and moreApps lock the same mutex themselves
      // and it cannot be locked twice by one thread. It is released at the end of this block,
      // before the next lock.
      std::lock_guard<std::mutex> lock(mutex_);
      if (bannerVersion_) answer["banner_version"] = *bannerVersion_;
      if (bannerAlign_) answer["banner_align"] = *bannerAlign_;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The patch goes on last and also applies to a refusal. Objects merge field by field, so
    // {"banners": {"total": 9}} changes the total and keeps the games, while an array is replaced
    // as a whole.
    answer.merge_patch(registrationPatch_);
    res.set_content(answer.dump(), "application/json");
  }

  void answerList(httplib::Response& res, const std::string& key, const json& list) {
    if (!keys_.count(key)) {
      res.set_content(json{{"success", false}, {"error", "unknown game key"}}.dump(),
                      "application/json");
      return;
    }
    res.set_content(list.dump(), "application/json");
  }

  // The games to promote: the catalogue without the games the device already has.
  std::vector<publisher::Game> promotable(const json& query) {
    // The device sends the keys of its games as one comma-separated list, and whole keys are
    // compared. When it has every game, the result is empty and the lists built from it have no
    // entries.
    std::set<std::string> installed;
    std::string list = query.value("installed_games", "");
    std::stringstream ss(list);
    for (std::string k; std::getline(ss, k, ',');) installed.insert(k);
    std::vector<publisher::Game> out;
    for (const auto& g : publisher::catalogue())
      if (!installed.count(g.key)) out.push_back(g);
    return out;
  }

  // A campaign set of five games; each campaign/view request moves the choice on by one, so
  // that banners change from one showing to the next.
  json campaignSet(const httplib::Request& req, const json& query, bool rotate) {
    std::vector<publisher::Game> games = promotable(query);
    int count, offset;
    std::optional<int> total;
    {
      // The settings are copied under the lock, and the answer is then built without holding up
      // other requests.
      std::lock_guard<std::mutex> lock(mutex_);
      count = bannersCount_;
      total = bannersTotal_;
      // Registration passes false: it starts at the first game and does not move the rotation. The
      // first campaign/view also gets offset 0, the second gets 1.
      offset = rotate ? rotation_++ : 0;
    }
    json entries = json::array();
    // The check for an empty list also keeps the modulo below from dividing by zero. With three
    // games left, a count of 5 and offset 1, the indexes are 1, 2, 0, 1, 2.
    for (int i = 0; i < count && !games.empty(); ++i) {
      const auto& g = games[size_t(offset + i) % games.size()];
      entries.push_back({{"game_id", g.idGame},
                         {"campaign_id", g.campaignId},
                         {"icon", g.icon},
                         {"market_url", baseOf(req) + "/store/" + g.store},
                         {"name", g.title}});
    }
    // A total set through control changes only this number, so it can differ from the number of
    // entries sent.
    return {{"total", total ? *total : int(entries.size())}, {"games", entries}};
  }

  // The more-games list: the promotable games by priority; past the end of the catalogue
  // (moreapps_count), further entries repeat its games under new campaign numbers.
  json moreApps(const httplib::Request& req, const json& query) {
    std::vector<publisher::Game> games = promotable(query);
    int count;
    std::optional<int> total;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      count = moreappsCount_ ? *moreappsCount_ : int(games.size());
      total = moreappsTotal_;
    }
    std::string base = baseOf(req);
    json entries = json::array();
    for (int i = 0; i < count && !games.empty(); ++i) {
      const auto& g = games[size_t(i) % games.size()];
      // With six games and a count of 8, entries 6 and 7 are in round 1: they repeat games 0 and 1
      // with campaign numbers 100 higher and " 2" after the title.
      int round = i / int(games.size());
      entries.push_back({{"campaign_id", g.campaignId + 100 * round},
                         {"id_game", g.idGame},
                         {"title", round ? g.title + " " + std::to_string(round + 1) : g.title},
                         {"icon_url", base + "/images/uploads/" + g.icon},
                         {"icon_last_update", g.iconLastUpdate},
                         {"market_url", base + "/store/" + g.store},
                         {"priority", g.priority},
                         {"featured", g.featured}});
    }
    return {{"total", total ? *total : int(entries.size())}, {"games", entries}};
  }

  int masterId(const std::string& udid) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = masters_.find(udid);
    if (it != masters_.end()) return it->second;
    // Ids follow the order of first contact: 5001 for the first udid, 5002 for the next. A udid
    // seen before gets its old id back for as long as the process runs.
    int id = 5000 + int(masters_.size()) + 1;
    masters_[udid] = id;
    return id;
  }

  // ------------------------------------------------------------ pictures and pages

  void image(const std::string& name, httplib::Response& res) {
    // The name is only looked up among the rendered pictures and never becomes a file path. A
    // picture that could not be rendered ends in the 404 too.
    auto it = art_.find(name);
    if (it == art_.end()) {
      res.status = 404;
      res.set_content("no such picture", "text/plain");
      return;
    }
    res.set_content(it->second, "image/png");
  }

  void privacyPage(httplib::Response& res) {
    // The policy the game ships: the page and the copy inside the game never differ.
    std::ifstream in(PUBLISHER_POLICY_FILE, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // A file that could not be opened leaves the stream in a failed state, which is noticed here
    // after the reading. The file is read for each request, so an edit shows without a restart.
    if (!in) {
      res.status = 404;
      res.set_content("no privacy page", "text/plain");
      return;
    }
    res.set_content(ss.str(), "text/html; charset=utf-8");
  }

  void consentZone(const httplib::Request& req, httplib::Response& res) {
    json answer = {{"ans", true},
                   {"text_msg",
                    "By continuing to browse our website, you consent to use cookies. We use "
                    "both internal and third party cookies to improve, analyze and share your "
                    "informations in order to show ads and social medias tools. Click on Learn "
                    "More to know your options."},
                   {"learn_more_msg", "Learn More"},
                   {"learn_more_link", baseOf(req) + "/privacy/"},
                   {"okay_button_msg", "Okay"}};
    std::lock_guard<std::mutex> lock(mutex_);
    // Merged last, so that a test can change the texts, the link or the answer itself.
    answer.merge_patch(consentPatch_);
    res.set_content(answer.dump(), "application/json");
  }

  void gameplayAnswer(const httplib::Request& req, httplib::Response& res) {
    std::string base = baseOf(req);
    // The fields are held as JSON so that the same kind of patch works on them, and are written as
    // XML afterwards. A JSON object is sorted by name, so btn_url comes out first whatever the
    // order here.
    json fields = {{"response", "success"},
                   {"btn_url", base + "/store/"},
                   {"facebook_url", base + "/store/social"},
                   {"text_url", base + "/store/"},
                   {"hide_more", 0}};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fields.merge_patch(gameplayPatch_);
    }
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gameplay>\n";
    for (auto& [name, value] : fields.items()) {
      if (value.is_null()) continue;
      // A string is written without its JSON quotes; other values are written as JSON text, so the
      // number 0 becomes <hide_more>0</hide_more>.
      std::string text = value.is_string() ? value.get<std::string>() : value.dump();
      xml += "  <" + name + ">" + escapeXml(text) + "</" + name + ">\n";
    }
    xml += "</gameplay>\n";
    res.set_content(xml, "text/xml; charset=utf-8");
  }

  void storePage(const std::string& id, httplib::Response& res) {
    // An id that is not in the catalogue still gets a page, with the id as its title.
    std::string title = id;
    for (const auto& g : publisher::catalogue())
      if (g.store == id) title = g.title;
    res.set_content(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + escapeXml(title) +
            "</title></head><body style=\"font-family:sans-serif;text-align:center;"
            "background:#fff6d8;color:#5a3d8a\"><h1>" +
            escapeXml(title) + "</h1><p>This game's store page would be here.</p></body></html>",
        "text/html; charset=utf-8");
  }

  // Each character is replaced once, so an '&' that was put in is not escaped again: "<&" becomes
  // "&lt;&amp;".
  static std::string escapeXml(const std::string& s) {
    std::string out;
    for (char c : s) {
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        default:
          out += c;
      }
    }
    return out;
  }

  // ------------------------------------------------------------ control and records

  void control(const httplib::Request& req, httplib::Response& res) {
    // With exceptions turned off, a broken text gives a discarded value, which is not an object
    // and so gets the same 400 as a list or a number.
    json c = json::parse(req.body, nullptr, false);
    if (!c.is_object()) {
      res.status = 400;
      res.set_content(json{{"ok", false}, {"error", "the body is not a JSON object"}}.dump(),
                      "application/json");
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Everything control can set goes back to its start, and so does the rotation; the 5 has to
    // match the initial value of bannersCount_. Recorded requests and master ids stay.
    if (c.empty()) {
      scenarios_.clear();
      registrationPatch_ = json::object();
      consentPatch_ = json::object();
      gameplayPatch_ = json::object();
      moreappsTotal_.reset();
      moreappsCount_.reset();
      bannersTotal_.reset();
      bannersCount_ = 5;
      bannerVersion_.reset();
      bannerAlign_.reset();
      rotation_ = 0;
    }
    try {
      if (c.contains("route")) {
        Scenario s;
        s.status = c.value("status", 0);
        if (c.contains("body")) {
          s.hasBody = true;
          // A string is sent as it stands and any other JSON value as its text. Without a
          // content_type, serve sends either one as text/plain.
          s.body = c["body"].is_string() ? c["body"].get<std::string>() : c["body"].dump();
        }
        s.contentType = c.value("content_type", "");
        s.delayMs = c.value("delay_ms", 0);
        s.times = c.value("times", -1);
        std::string route = c["route"].get<std::string>();
        // A route named with no status, body or delay loses its scenario: {"route": "consent"}
        // brings the normal consent answer back. A times value alone does not count as an effect.
        if (s.status == 0 && !s.hasBody && s.delayMs == 0)
          scenarios_.erase(route);
        else
          scenarios_[route] = s;
      }
      // Patches add up over several calls. A null takes the field out of the stored patch, so the
      // answer shows its normal value again.
      if (c.contains("registration")) registrationPatch_.merge_patch(c["registration"]);
      if (c.contains("consent")) consentPatch_.merge_patch(c["consent"]);
      if (c.contains("gameplay")) gameplayPatch_.merge_patch(c["gameplay"]);
      // A name that is absent leaves the setting alone, null returns it to the default, and a
      // number sets it.
      auto optInt = [&](const char* name, std::optional<int>& slot) {
        if (!c.contains(name)) return;
        if (c[name].is_null())
          slot.reset();
        else
          slot = c[name].get<int>();
      };
      optInt("moreapps_total", moreappsTotal_);
      optInt("moreapps_count", moreappsCount_);
      optInt("banners_total", bannersTotal_);
      optInt("banner_version", bannerVersion_);
      optInt("banner_align", bannerAlign_);
      if (c.contains("banners_count")) bannersCount_ = c["banners_count"].get<int>();
    } catch (const json::exception& e) {
      // A value of the wrong type, such as a string for delay_ms, makes the JSON library throw;
      // its message goes back to the caller.
      res.status = 400;
      res.set_content(json{{"ok", false}, {"error", e.what()}}.dump(), "application/json");
      return;
    }
    res.set_content("{\"ok\":true}", "application/json");
  }

  // Runs a route's answer, or what a scenario puts in its place.
  template <class Answer>
  void serve(const httplib::Request& req, httplib::Response& res, const std::string& route,
             Answer&& answer) {
    // Noted before the scenario is looked up, so a request whose answer is replaced is recorded as
    // well.
    noteRequest(req, route);
    Scenario s;
    bool found = false;
    {
      // The scenario is copied under the lock and the lock is given up before the delay and the
      // answer: the answers lock the mutex themselves, and a sleeping request must not block the
      // others.
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = scenarios_.find(route);
      if (it != scenarios_.end()) {
        s = it->second;
        found = true;
        // With times 2, the first request leaves 1, the second leaves 0 and removes the scenario,
        // and the third gets the normal answer. The copy in s still serves the request that
        // removed it. Values below 1 are not counted down.
        if (it->second.times > 0 && --it->second.times == 0) scenarios_.erase(it);
      }
    }
    if (found && s.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s.delayMs));
    if (found && s.hasBody) {
      res.set_content(s.body, s.contentType.empty() ? "text/plain" : s.contentType);
    } else {
      answer();
    }
    // Set last, so that it wins over a status the normal answer chose, such as a 404.
    if (found && s.status) res.status = s.status;
  }

  void noteRequest(const httplib::Request& req, const std::string& route) {
    if (req.path == "/index.php") return;  // recorded with its fields by apiRoute
    json entry = {{"route", route},         {"method", req.method},
                  {"path", req.path},       {"query", parseFields(queryOf(req))},
                  {"form", json::object()}, {"raw", queryOf(req)}};
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(std::move(entry));
    trim(requests_);
  }

  // A long session keeps the latest records only.
  static void trim(json& list) {
    constexpr size_t kKeep = 10000;
    // The oldest records are at the front: at 10003 entries the first three go.
    if (list.size() > kKeep) list.erase(list.begin(), list.begin() + (list.size() - kKeep));
  }

  // Keeps each API request, and each sendData report a second time in its own list and as a line
  // in the reports file. The raw text is stored beside the decoded fields, from the body of a POST
  // and otherwise from the query.
  void record(const httplib::Request& req, const std::string& route, const json& query,
              const json& form, const std::string& rawQuery) {
    json entry = {{"route", route},   {"method", req.method},
                  {"path", req.path}, {"query", query},
                  {"form", form},     {"raw", req.method == "POST" ? req.body : rawQuery}};
    // The lock covers the file as well, so lines from two requests cannot mix.
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(entry);
    trim(requests_);
    if (route.rfind("sendData/", 0) != 0) return;
    // The request list already holds its own copy with the path, so only the report loses it.
    entry.erase("path");
    reports_.push_back(entry);
    // Opened and closed for each report, so the line has left the program before the answer goes
    // out. The file keeps growing; only the lists in memory are trimmed.
    std::ofstream out(reportsFile_, std::ios::app);
    out << dumpSafe(entry) << "\n";
    trim(reports_);
    trim(requests_);
  }

  static std::string queryOf(const httplib::Request& req) {
    // Taken from the request target, which still has the query undecoded: "/index.php?r=a%20b"
    // gives "r=a%20b".
    size_t q = req.target.find('?');
    return q == std::string::npos ? std::string() : req.target.substr(q + 1);
  }

  std::string baseOf(const httplib::Request& req) {
    if (!opts_.base.empty()) return opts_.base;
    std::string host = req.get_header_value("Host");
    bool local = host.rfind("127.0.0.1:", 0) == 0 || host.rfind("localhost:", 0) == 0;
    if (!local) host = "127.0.0.1:" + std::to_string(port_);
    return "http://" + host;
  }

 public:
  // Filled in by main after binding, since with --port 0 the number is not known when the object
  // is built.
  int port_ = 0;

 private:
  Options opts_;
  std::set<std::string> keys_;
  std::map<std::string, std::string> art_;
  std::string reportsFile_;

  // Guards the members below it and the writing of the reports file. It is not recursive, so a
  // method that holds it must not call another that locks it.
  std::mutex mutex_;
  std::map<std::string, Scenario> scenarios_;
  json registrationPatch_ = json::object();
  json consentPatch_ = json::object();
  json gameplayPatch_ = json::object();
  // Empty means that nothing was set: the totals then follow the entries, the list length follows
  // the games, and the two banner fields are left out of the registration.
  std::optional<int> moreappsTotal_, moreappsCount_, bannersTotal_, bannerVersion_, bannerAlign_;
  int bannersCount_ = 5;
  int rotation_ = 0;
  std::map<std::string, int> masters_;
  json reports_ = json::array();
  json requests_ = json::array();
};

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i on to the value, so the loop does not take it for an option. It returns false when
    // the command line ends first.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--stdin-exit") {
      o.stdinExit = true;
    } else if (a == "--host" || a == "--port" || a == "--root" || a == "--idle-exit" ||
               a == "--base" || a == "--key") {
      // The comma operator stores the message and then returns false.
      if (!value(v)) return error = a + " needs a value", false;
      // Only --port and --idle-exit convert text to a number, so only they can end in the "is not
      // a number" error.
      try {
        if (a == "--host") o.host = v;
        if (a == "--port") o.port = std::stoi(v);
        if (a == "--root") o.root = v;
        if (a == "--idle-exit") o.idleExit = std::stod(v);
        if (a == "--base") o.base = v;
        if (a == "--key") o.keys.push_back(v);
      } catch (const std::exception&) {
        return error = a + ": '" + v + "' is not a number", false;
      }
    } else {
      return error = "unknown argument '" + a + "'", false;
    }
  }
  // Only the loopback address: the services are for this machine's game and tests.
  if (o.host != "127.0.0.1") return error = "--host: only 127.0.0.1 is served", false;
  // 0 is allowed and asks for any free port.
  if (o.port < 0 || o.port > 65535) return error = "--port: out of range", false;
  for (const auto& k : o.keys)
    if (!hexKey(k)) return error = "--key: '" + k + "' is not 32 lowercase hex characters", false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opts;
  std::string error;
  if (!parseOptions(argc, argv, opts, error)) {
    std::fprintf(stderr, "publisher_services: %s\n%s", error.c_str(), kUsage);
    // The exit status tells the cases apart: 2 for a bad command line, 1 when the port cannot be
    // had, 0 after an ordinary stop.
    return 2;
  }
  std::error_code ec;
  // With an error code passed in, a folder that cannot be created does not throw and the server
  // starts all the same.
  std::filesystem::create_directories(opts.root, ec);

  Publisher publisher(opts);
  httplib::Server server;
  std::atomic<int64_t> lastActivity{0};
  // The steady clock does not jump when the system time is changed, so the idle time stays right.
  auto nowMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  // Without this, the idle time would be counted from the clock's own zero and the limit could be
  // passed at once.
  lastActivity = nowMs();
  server.set_pre_routing_handler([&](const httplib::Request&, httplib::Response&) {
    lastActivity = nowMs();
    // Unhandled tells httplib to go on to the routes.
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_post_routing_handler([&](const httplib::Request&, httplib::Response& res) {
    // An answer reused from a cache would hide a changed scenario, and its request would never be
    // recorded.
    res.set_header("Cache-Control", "no-store");
    // The end of a request counts too, so after a long delayed answer the idle time starts afresh.
    lastActivity = nowMs();
  });
  publisher.install(server);
  // Enough workers for a game's bursts (registration, lists, a screen of icons) while kept-alive
  // connections hold theirs.
  server.set_tcp_nodelay(true);
  server.new_task_queue = [] { return new httplib::ThreadPool(32); };

  int port = opts.port;
  if (port == 0) {
    port = server.bind_to_any_port(opts.host);
  } else if (!server.bind_to_port(opts.host, port)) {
    // Gives a failed bind the same mark in both branches, so one test below covers them.
    port = -1;
  }
  if (port <= 0) {
    std::fprintf(stderr, "publisher_services: cannot listen on %s:%d\n", opts.host.c_str(),
                 opts.port);
    return 1;
  }
  // Has to happen before listening starts, because baseOf reads the port on worker threads without
  // the lock.
  publisher.port_ = port;
  std::printf("listening on %d\n", port);
  // Output to a pipe is held in a buffer, and a parent waiting for the port would not see the line
  // without the flush. The port is already bound when it is told.
  std::fflush(stdout);

  // Stops the server when it has been idle too long or its standard input closed.
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    bool stdinOpen = opts.stdinExit;
    while (!done) {
      if (stdinOpen) {
        pollfd p{0, POLLIN, 0};
        // Waiting up to 100 ms for input doubles as the pause between two rounds of the loop.
        if (poll(&p, 1, 100) > 0) {
          char buf[256];
          ssize_t n = read(0, buf, sizeof buf);
          // 0 is the end of the input and a negative value an error; both stop the server. Bytes
          // that do arrive are read and dropped.
          if (n <= 0) {
            server.stop();
            return;
          }
        }
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      // The limit is in seconds and may be a fraction: 1.5 becomes 1500 ms. With 0 the check is
      // off.
      if (opts.idleExit > 0 && nowMs() - lastActivity > int64_t(opts.idleExit * 1000)) {
        server.stop();
        return;
      }
    }
  });
  // Blocks until the watcher calls stop or listening ends for another reason.
  server.listen_after_bind();
  // If listening ended without the watcher, this flag is what ends its loop, and join would
  // otherwise wait forever. The watcher sees it after about 100 ms at most.
  done = true;
  watcher.join();
  return 0;
}
