// A session bus of the test's own (dbus-daemon with a configuration that activates nothing)
// and a stand-in desktop portal on it whose FileChooser.SaveFile and OpenFile answer as a test
// tells it.
#pragma once

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Gives a test a private message bus and a portal to talk to on it. Bus runs a dbus-daemon as a
// child process and reads its address from a pipe; Portal connects to that address on a thread of
// its own, claims the portal's bus name and serves calls from a GLib main loop there. A call is
// recorded in the Exchange and answered with a request path, then with a Response signal on that
// path. The Bus has to be up first and outlast the Portal's use, since calls and answers pass
// through its daemon.
extern char** environ;

namespace testportal {

// dbus-daemon on a socket in a short-named temporary folder (socket paths are short);
// address() is empty when it could not start.
class Bus {
 public:
  // Each early return leaves address_ empty, which is how callers see the failure; the destructor
  // clears up whatever had been made by then.
  Bus() {
    if (!std::filesystem::exists("/usr/bin/dbus-daemon")) return;
    std::string tmpl = "/tmp/cbus-XXXXXX";
    if (!::mkdtemp(tmpl.data())) return;
    dir_ = tmpl;
    const std::filesystem::path& dir = dir_;
    std::filesystem::path conf = dir / "bus.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the daemon reads it.
    std::ofstream(conf)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
           "Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:dir="
        << dir.string()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy>"
           "</busconfig>\n";
    // Brings the address back: the write end becomes descriptor 1 in the child, the one
    // --print-address=1 names. The parent closes its own copy, so a daemon that exits early ends
    // the read loop instead of blocking it.
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::string confArg = "--config-file=" + conf.string();
    // With --nofork the daemon stays the process that pid_ names, so the destructor can signal it
    // and wait for it.
    const char* argv[] = {"dbus-daemon", confArg.c_str(), "--nofork", "--print-address=1", nullptr};
    int rc =
        posix_spawn(&pid_, "/usr/bin/dbus-daemon", &fa, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    if (rc != 0) {
      pid_ = 0;
      ::close(out[0]);
      return;
    }
    // The daemon prints its address once it listens.
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
  }
  // Waits for the daemon to end before removing the folder, which holds its socket and
  // configuration.
  ~Bus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = 0;
  std::filesystem::path dir_;
  std::string address_;
};

// What the stand-in portal answers, and what it was asked.
struct Exchange {
  guint32 response = 0;               // 0 chosen, 1 cancelled, 2 other
  // When empty, the answer has no "uris" entry at all and moreUris is ignored.
  std::string uri;                    // the chosen file
  std::vector<std::string> moreUris;  // further chosen files (OpenFile with "multiple")
  int calls = 0;
  // These and the fields below are overwritten at each call, so they describe the latest one.
  std::string title, currentName, currentFolder;
  std::string method, parentWindow;  // "SaveFile" or "OpenFile"; the caller's window
  bool multiple = false;
};

class Portal {
 public:
  // Blocks until run() has settled on Running or Failed. The thread starts in the body, not the
  // initializer list, because it uses members declared after thread_.
  Portal(const std::string& address, Exchange answer) : exchange_(std::move(answer)) {
    thread_ = std::thread([this, address] { run(address); });
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return state_ != State::Starting; });
  }
  ~Portal() {
    if (running()) {
      // Queued on the context rather than called directly: a quit that came before g_main_loop_run
      // would be lost, while a queued one runs once the loop turns. After a failure no loop runs
      // and the join is enough.
      g_main_context_invoke(
          context_,
          [](gpointer l) {
            g_main_loop_quit(static_cast<GMainLoop*>(l));
            return G_SOURCE_REMOVE;
          },
          loop_);
    }
    thread_.join();
  }
  // Needs no lock: state_ changes once, and the constructor has waited for that change.
  bool running() const { return state_ == State::Running; }
  Exchange exchange() {
    std::lock_guard lock(mutex_);
    return exchange_;
  }

 private:
  enum class State { Starting, Running, Failed };

  void run(const std::string& address) {
    context_ = g_main_context_new();
    // GDBus delivers an object's calls to the context that is the thread's default at
    // registration, so this comes before the object is registered.
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GError* error = nullptr;
    bus_ = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, &error);
    if (error) {
      std::fprintf(stderr, "stand-in portal: %s\n", error->message);
      g_clear_error(&error);
    }
    static const char* xml =
        "<node><interface name='org.freedesktop.portal.FileChooser'>"
        "<method name='SaveFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
        "<method name='OpenFile'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
        "</interface></node>";
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {&Portal::onCall, nullptr, nullptr, {}};
    // Registered before the name is requested, so a client that finds the name also finds the
    // object. Without a connection, object stays 0 and the request below is skipped.
    guint object = bus_ ? g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop",
                                                            info->interfaces[0], &vtable, this,
                                                            nullptr, nullptr)
                        : 0;
    GVariant* owned =
        object ? g_dbus_connection_call_sync(
                     bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "RequestName",
                     g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u /* do not queue */),
                     G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error)
               : nullptr;
    if (error) {
      std::fprintf(stderr, "stand-in portal: %s\n", error->message);
      g_clear_error(&error);
    }
    guint32 result = 0;
    if (owned) {
      g_variant_get(owned, "(u)", &result);
      g_variant_unref(owned);
    }
    {
      std::lock_guard lock(mutex_);
      // RequestName replies 1 to the new primary owner. Another reply, or the 0 left by a failed
      // step, means Failed.
      state_ = result == 1 ? State::Running : State::Failed;
    }
    ready_.notify_all();
    if (state_ == State::Running) g_main_loop_run(loop_);
    if (object) g_dbus_connection_unregister_object(bus_, object);
    g_dbus_node_info_unref(info);
    if (bus_) {
      g_dbus_connection_close_sync(bus_, nullptr, nullptr);
      g_object_unref(bus_);
    }
    // Dispatches what is still queued, without blocking, before the context is released.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_pop_thread_default(context_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  // Runs on the portal's thread. SaveFile and OpenFile take the same argument types, so one
  // handler serves both.
  static void onCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*,
                     const gchar* method, GVariant* params, GDBusMethodInvocation* call,
                     gpointer data) {
    auto* self = static_cast<Portal*>(data);
    const gchar *parent = nullptr, *title = nullptr;
    GVariant* options = nullptr;
    g_variant_get(params, "(&s&s@a{sv})", &parent, &title, &options);
    // A lookup leaves its variable alone when the option is absent, so these defaults stand.
    const gchar *token = "t", *name = "";
    g_variant_lookup(options, "handle_token", "&s", &token);
    g_variant_lookup(options, "current_name", "&s", &name);
    const gchar* folder = "";
    g_variant_lookup(options, "current_folder", "^&ay", &folder);
    gboolean multiple = FALSE;
    g_variant_lookup(options, "multiple", "b", &multiple);
    // Follows the portal's rule for request paths: sender ":1.42" with token "t" gives
    // ".../request/1_42/t".
    std::string who = sender + 1;
    for (char& c : who)
      if (c == '.') c = '_';
    std::string path = "/org/freedesktop/portal/desktop/request/" + who + "/" + token;
    Exchange e;
    {
      // Copies the strings while options still owns them, and takes a snapshot so that the answer
      // is built without the lock.
      std::lock_guard lock(self->mutex_);
      self->exchange_.calls++;
      self->exchange_.title = title;
      self->exchange_.currentName = name;
      self->exchange_.currentFolder = folder;
      self->exchange_.method = method;
      self->exchange_.parentWindow = parent;
      self->exchange_.multiple = multiple;
      e = self->exchange_;
    }
    g_variant_unref(options);
    // The path goes out before the signal, so the caller has it in hand when the Response arrives.
    g_dbus_method_invocation_return_value(call, g_variant_new("(o)", path.c_str()));
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    if (!e.uri.empty()) {
      std::vector<const gchar*> uris = {e.uri.c_str()};
      for (const std::string& u : e.moreUris) uris.push_back(u.c_str());
      g_variant_builder_add(&results, "{sv}", "uris",
                            g_variant_new_strv(uris.data(), gssize(uris.size())));
    }
    g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request",
                                  "Response", g_variant_new("(ua{sv})", e.response, &results),
                                  nullptr);
  }

  // Guarded by mutex_, as the portal's thread writes it while a test may read it.
  Exchange exchange_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_;
  State state_ = State::Starting;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
};

}  // namespace testportal
