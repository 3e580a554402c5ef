/*
 * Shows a file dialog through the desktop portal over D-Bus and blocks the calling thread until it
 * is answered. askPortal opens a private bus connection, subscribes to the request's Response
 * signal, makes the call and then sleeps in a main loop. The callbacks fill a Waiting on
 * askPortal's stack and quit that loop; they run on the same thread, so no lock is needed.
 * Failures go through notShown, which logs the reason and gives the NotShown answer that lets the
 * caller try another kind of dialog.
 */
#include "platform/device/portal_file_chooser.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/log.h"

namespace pf {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

struct Waiting {
  GMainLoop* loop = nullptr;
  bool answered = false;
  bool lost = false;  // the portal left the bus before it answered
  // 0 means files were chosen and 1 that the user cancelled; any other value is treated as no
  // answer, as this starting value is.
  guint32 response = 2;
  std::vector<std::string> uris;
};

void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* params, gpointer data) {
  auto* w = static_cast<Waiting*>(data);
  // A signal of another shape is ignored and the wait goes on; g_variant_get needs the type to
  // match its format.
  if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(ua{sv})"))) return;
  GVariant* results = nullptr;
  g_variant_get(params, "(u@a{sv})", &w->response, &results);
  const gchar** uris = nullptr;
  if (results && g_variant_lookup(results, "uris", "^a&s", &uris) && uris)
    for (const gchar** u = uris; *u; ++u) w->uris.emplace_back(*u);
  // "^a&s" allocates the array but borrows its strings from `results`. So only the array is freed,
  // and the strings are copied out before `results` is released.
  g_free(uris);
  if (results) g_variant_unref(results);
  w->answered = true;
  g_main_loop_quit(w->loop);
}

// Leaves `answered` as it was: an answer that came first still counts, and without one askPortal
// reports that the portal left.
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
  // With the unique name ":1.42" and the token "colouring812_1", the path ends in
  // "/request/1_42/colouring812_1".
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

FileDialogAnswer notShown(const std::string& why) {
  devLog("[Dialog] no desktop portal dialog: " + why);
  return {};
}

// The request's one filter as the portal takes it: [(name, [(0, glob) or (1, mime type)])].
GVariant* filtersOf(const FileDialogRequest& r) {
  GVariantBuilder rules;
  g_variant_builder_init(&rules, G_VARIANT_TYPE("a(us)"));
  for (const std::string& p : r.patterns) g_variant_builder_add(&rules, "(us)", 0u, p.c_str());
  for (const std::string& m : r.mimeTypes) g_variant_builder_add(&rules, "(us)", 1u, m.c_str());
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa(us))"));
  // The "@" hands the finished rules over to the list. The value returned is floating, and the
  // options builder in askPortal takes ownership of it.
  g_variant_builder_add(&list, "(s@a(us))", r.filterName.c_str(), g_variant_builder_end(&rules));
  return g_variant_builder_end(&list);
}

}  // namespace

// Without the variable, a runtime folder of "/run/user/1000" gives "unix:path=/run/user/1000/bus"
// if that socket exists. An empty result means there is no bus to try.
std::string sessionBusAddress() {
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  std::string socket = std::string(runtime) + "/bus";
  std::error_code ec;
  if (!std::filesystem::exists(socket, ec)) return {};
  // A comma or semicolon in the path would otherwise be read as part of the address syntax.
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string address = std::string("unix:path=") + escaped;
  g_free(escaped);
  return address;
}

FileDialogAnswer askPortal(const FileDialogRequest& request, const std::string& parentWindow) {
  const bool save = request.mode == FileDialogRequest::Mode::Save;
  const std::filesystem::path& folder = request.folder;
  const std::string address = sessionBusAddress();
  if (address.empty()) return notShown("there is no session bus");

  // A bus connection and a main context of our own: nothing here touches GLib's shared ones.
  GMainContext* context = g_main_context_new();
  // GIO delivers signals to the context that is the thread's default when a callback is
  // registered. This must come before the connection and the subscriptions, or the loop below
  // would sleep while the events went elsewhere. The pop must happen on the same thread.
  g_main_context_push_thread_default(context);
  // Runs on each return from here on. The connection is closed before the context is drained, and
  // the context is popped and released last.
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
    return notShown("the session bus cannot be reached: " + why);
  }
  GDBusConnection* bus = cleanup.bus;
  // With this on, GIO would end the whole process when the bus connection closes.
  g_dbus_connection_set_exit_on_close(bus, FALSE);

  static std::atomic<int> counter{0};
  // The process id and an atomic counter keep tokens distinct, even between threads. The token
  // becomes part of an object path, which allows only letters, digits and underscores.
  const std::string token =
      "colouring" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
  std::string handle = requestPath(bus, token);

  // Declared after `cleanup`, so it is destroyed before the context is drained. A return past the
  // subscription must therefore unsubscribe first, or a queued callback would write to a dead
  // object.
  Waiting waiting;
  cleanup.loop = waiting.loop = g_main_loop_new(context, FALSE);
  // Subscribed before the call, so an answer that comes at once is not missed.
  guint subscription = g_dbus_connection_signal_subscribe(
      bus, kPortal, "org.freedesktop.portal.Request", "Response", handle.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &waiting, nullptr);

  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  // The portal builds the request path from this token, which is why the path could be worked out
  // and subscribed to beforehand.
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  if (save)
    g_variant_builder_add(&options, "{sv}", "current_name",
                          g_variant_new_string(request.name.c_str()));
  else if (request.multiple)
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  if (!folder.empty()) {
    std::error_code ec;
    // A folder that is not there is left out, and the portal picks where to open. The path goes as
    // a byte string, which need not be UTF-8 as D-Bus strings must.
    if (std::filesystem::is_directory(folder, ec))
      g_variant_builder_add(&options, "{sv}", "current_folder",
                            g_variant_new_bytestring(folder.c_str()));
  }
  if (!request.patterns.empty() || !request.mimeTypes.empty())
    g_variant_builder_add(&options, "{sv}", "filters", filtersOf(request));
  // The reply only names the request; the user's choice comes later as the signal. So the call's
  // default timeout (-1) does not limit how long the dialog may stay open.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kPortal, kPortalPath, "org.freedesktop.portal.FileChooser",
      save ? "SaveFile" : "OpenFile",
      g_variant_new("(ssa{sv})", parentWindow.c_str(), request.title.c_str(), &options),
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (!reply) {
    std::string why = error ? error->message : "unknown error";
    g_clear_error(&error);
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    return notShown(why);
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
  // `returned` points into the reply, so this comes after the comparison and the copy into
  // `handle`.
  g_variant_unref(reply);

  // The watch also reports a name that has no owner when it starts, so a portal that left just
  // after its reply still ends the wait.
  guint watch = g_bus_watch_name_on_connection(bus, kPortal, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                                               onVanished, &waiting, nullptr);
  gulong closed = g_signal_connect(bus, "closed", G_CALLBACK(onClosed), &waiting);
  // Sleeps until the signal (or the portal's leaving) wakes the loop: nothing polls.
  if (!waiting.answered) g_main_loop_run(waiting.loop);
  // All three callbacks are detached before any return below, while `waiting` still exists.
  g_signal_handler_disconnect(bus, closed);
  g_bus_unwatch_name(watch);
  g_dbus_connection_signal_unsubscribe(bus, subscription);

  if (!waiting.answered) return notShown("the portal left before it answered");
  if (waiting.response == 1) return {FileDialogAnswer::Cancelled, {}};
  if (waiting.response != 0) return notShown("the dialog ended without an answer");
  FileDialogAnswer answer{FileDialogAnswer::Chosen, {}};
  for (const std::string& uri : waiting.uris) {
    gchar* file = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (!file) {
      devLog("[Dialog] the portal chose '" + uri + "', which is not a local file; left out");
      continue;
    }
    answer.paths.emplace_back(file);
    g_free(file);
  }
  // Keeps the rule that Chosen carries at least one path; it also means the resize below can only
  // shorten the list, never add an empty path.
  if (answer.paths.empty()) return notShown("the portal chose no local file");
  if (save) answer.paths.resize(1);
  return answer;
}

}  // namespace pf
