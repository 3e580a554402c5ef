#include "platform/device/portal_file_chooser.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "platform/log.h"

namespace pf {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

struct Waiting {
  GMainLoop* loop = nullptr;
  bool answered = false;
  bool lost = false;  // the portal left the bus before it answered
  guint32 response = 2;
  std::vector<std::string> uris;
};

void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* params, gpointer data) {
  auto* w = static_cast<Waiting*>(data);
  if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(ua{sv})"))) return;
  GVariant* results = nullptr;
  g_variant_get(params, "(u@a{sv})", &w->response, &results);
  const gchar** uris = nullptr;
  if (results && g_variant_lookup(results, "uris", "^a&s", &uris) && uris)
    for (const gchar** u = uris; *u; ++u) w->uris.emplace_back(*u);
  g_free(uris);
  if (results) g_variant_unref(results);
  w->answered = true;
  g_main_loop_quit(w->loop);
}

void onVanished(GDBusConnection*, const gchar*, gpointer data) {
  auto* w = static_cast<Waiting*>(data);
  w->lost = true;
  g_main_loop_quit(w->loop);
}

void onClosed(GDBusConnection*, gboolean, GError*, gpointer data) {
  onVanished(nullptr, nullptr, data);
}

// "/org/freedesktop/portal/desktop/request/SENDER/TOKEN", where the portal announces the answer
// of the request with `token` (SENDER is our unique name without ':' and with '_' for '.').
std::string requestPath(GDBusConnection* bus, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

PortalAnswer notShown(const std::string& why) {
  devLog("[Save] no desktop portal dialog: " + why);
  return {};
}

std::function<void()>& idleWork() {
  static std::function<void()> idle;
  return idle;
}

gboolean onIdle(gpointer) {
  dialogIdle();
  return G_SOURCE_CONTINUE;
}

}  // namespace

void setDialogIdle(std::function<void()> idle) { idleWork() = std::move(idle); }

void dialogIdle() {
  if (idleWork()) idleWork()();
}

std::string sessionBusAddress() {
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  std::string socket = std::string(runtime) + "/bus";
  std::error_code ec;
  if (!std::filesystem::exists(socket, ec)) return {};
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string address = std::string("unix:path=") + escaped;
  g_free(escaped);
  return address;
}

namespace {

struct PortalReply {
  PortalAnswer::Kind kind = PortalAnswer::NotShown;
  std::vector<std::filesystem::path> files;
};

// One FileChooser request (`method` "SaveFile" or "OpenFile") with the options `addOptions`
// puts in; blocks until the user answers.
PortalReply askPortal(const char* method, const std::string& title,
                      const std::function<void(GVariantBuilder&)>& addOptions) {
  auto notShownReply = [](const std::string& why) {
    notShown(why);
    return PortalReply{};
  };

  const std::string address = sessionBusAddress();
  if (address.empty()) return notShownReply("there is no session bus");

  // A bus connection and a main context of our own: nothing here touches GLib's shared ones.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  struct Cleanup {
    GMainContext* context;
    GDBusConnection* bus = nullptr;
    GMainLoop* loop = nullptr;
    ~Cleanup() {
      if (bus) {
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
      }
      if (loop) g_main_loop_unref(loop);
      // Callbacks still queued for this context hold references; run them down.
      while (g_main_context_iteration(context, FALSE)) {
      }
      g_main_context_pop_thread_default(context);
      g_main_context_unref(context);
    }
  } cleanup{context};

  GError* error = nullptr;
  auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  cleanup.bus =
      g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, &error);
  if (!cleanup.bus) {
    std::string why = error ? error->message : "unknown error";
    g_clear_error(&error);
    return notShownReply("the session bus cannot be reached: " + why);
  }
  GDBusConnection* bus = cleanup.bus;
  g_dbus_connection_set_exit_on_close(bus, FALSE);

  static std::atomic<int> counter{0};
  const std::string token =
      "colouring" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
  std::string handle = requestPath(bus, token);

  Waiting waiting;
  cleanup.loop = waiting.loop = g_main_loop_new(context, FALSE);
  // Subscribed before the call, so an answer that comes at once is not missed.
  guint subscription = g_dbus_connection_signal_subscribe(
      bus, kPortal, "org.freedesktop.portal.Request", "Response", handle.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &waiting, nullptr);

  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  addOptions(options);
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kPortal, kPortalPath, "org.freedesktop.portal.FileChooser", method,
      g_variant_new("(ssa{sv})", "", title.c_str(), &options), G_VARIANT_TYPE("(o)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (!reply) {
    std::string why = error ? error->message : "unknown error";
    g_clear_error(&error);
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    return notShownReply(why);
  }
  const gchar* returned = nullptr;
  g_variant_get(reply, "(&o)", &returned);
  if (returned && handle != returned) {
    // An older portal chooses the request path itself: listen there instead.
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    handle = returned;
    subscription = g_dbus_connection_signal_subscribe(
        bus, kPortal, "org.freedesktop.portal.Request", "Response", handle.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &waiting, nullptr);
  }
  g_variant_unref(reply);

  guint watch = g_bus_watch_name_on_connection(bus, kPortal, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                                               onVanished, &waiting, nullptr);
  gulong closed = g_signal_connect(bus, "closed", G_CALLBACK(onClosed), &waiting);
  GSource* idle = g_timeout_source_new(kDialogIdleMs);
  g_source_set_callback(idle, onIdle, nullptr, nullptr);
  g_source_attach(idle, context);
  if (!waiting.answered) g_main_loop_run(waiting.loop);
  g_source_destroy(idle);
  g_source_unref(idle);
  g_signal_handler_disconnect(bus, closed);
  g_bus_unwatch_name(watch);
  g_dbus_connection_signal_unsubscribe(bus, subscription);

  if (!waiting.answered) return notShownReply("the portal left before it answered");
  if (waiting.response == 1) return {PortalAnswer::Cancelled, {}};
  if (waiting.response != 0) return notShownReply("the dialog ended without an answer");
  PortalReply answer{PortalAnswer::Chosen, {}};
  for (const std::string& uri : waiting.uris) {
    gchar* file = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (!file) return notShownReply("the portal chose '" + uri + "', which is not a local file");
    answer.files.emplace_back(file);
    g_free(file);
  }
  if (answer.files.empty()) return notShownReply("the portal chose nothing");
  return answer;
}

}  // namespace

PortalAnswer askPortalSaveFile(const std::string& title, const std::string& name,
                               const std::filesystem::path& folder) {
  PortalReply r = askPortal("SaveFile", title, [&](GVariantBuilder& options) {
    g_variant_builder_add(&options, "{sv}", "current_name", g_variant_new_string(name.c_str()));
    if (!folder.empty()) {
      std::error_code ec;
      if (std::filesystem::is_directory(folder, ec))
        g_variant_builder_add(&options, "{sv}", "current_folder",
                              g_variant_new_bytestring(folder.c_str()));
    }
    GVariant* filters = g_variant_new_parsed(
        "[('JPEG', [(uint32 0, '*.jpg'), (uint32 0, '*.jpeg'), "
        "(uint32 1, 'image/jpeg')])]");
    g_variant_builder_add(&options, "{sv}", "filters", filters);
  });
  PortalAnswer a;
  a.kind = r.kind;
  if (!r.files.empty()) a.path = r.files.front();
  return a;
}

PortalFiles askPortalOpenFiles(const std::string& title, const std::string& filterName,
                               const std::vector<std::string>& patterns) {
  PortalReply r = askPortal("OpenFile", title, [&](GVariantBuilder& options) {
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(TRUE));
    GVariantBuilder globs;
    g_variant_builder_init(&globs, G_VARIANT_TYPE("a(us)"));
    for (const auto& p : patterns) g_variant_builder_add(&globs, "(us)", 0u, p.c_str());
    GVariantBuilder filters;
    g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
    g_variant_builder_add(&filters, "(s@a(us))", filterName.c_str(), g_variant_builder_end(&globs));
    g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
  });
  return {r.kind, r.files};
}

}  // namespace pf
