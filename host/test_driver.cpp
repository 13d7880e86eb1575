// Automation for the test build only: the page's console on stderr, and a line protocol on
// stdin/stdout that the smoke suite uses to run scripts in the page, answer the save dialog and
// close the window.
//
//   stdin:  eval ID BASE64-FUNCTION-BODY   -> stdout: result ID JSON   |  error ID BASE64-MESSAGE
//           save-answer BASE64-PATH | save-answer -   (the next dialog answers this path, or cancels)
//           close                                   (asks the window to close, as the title bar does)
//   stdout: loaded URI                              (each finished load of the main view)
//           painted MICROSECONDS STEPS              (the page's first topic is on screen; the
//                                                    time is CLOCK_MONOTONIC, as the caller's;
//                                                    STEPS is the page's JSON of its own times)
//           step NAME MICROSECONDS                  (the host's own start-up steps, same clock:
//                                                    linked, hooked, and each load event)
//
// NODELOOM_TEST_OPEN=PATH opens that file at start, the way a user's drop on the window opens it:
// once the page says it is ready, the host reads the file and hands it over as a dropped file. The
// start-up benchmark opens its large map this way.
#include <cstdio>
#include <iostream>
#include <string>

#include "app.h"

namespace nodeloom {
namespace {

// Forwards the page's console, uncaught errors and policy violations to a message handler.
constexpr const char* kConsoleScript = R"JS((() => {
  const channel = window.webkit.messageHandlers.nodeloomConsole;
  const text = (args) => args.map((a) => {
    if (typeof a === "string") return a;
    try { return JSON.stringify(a); } catch { return String(a); }
  }).join(" ");
  for (const level of ["log", "info", "warn", "error", "debug"]) {
    const original = console[level].bind(console);
    console[level] = (...args) => { channel.postMessage(`[console.${level}] ${text(args)}`); original(...args); };
  }
  window.addEventListener("error", (e) => channel.postMessage(`[error] ${e.message}`));
  window.addEventListener("unhandledrejection", (e) => channel.postMessage(`[unhandledrejection] ${String(e.reason)}`));
  document.addEventListener("securitypolicyviolation", (e) =>
    channel.postMessage(`[securitypolicyviolation] ${e.violatedDirective} ${e.blockedURI}`));
})();)JS";

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// Taken while the program's statics are made, right after the dynamic linker is done: the
// benchmark sets it against the process start to see what loading the libraries costs.
const gint64 kLinkedAt = g_get_monotonic_time();

// The step names of WebKitLoadEvent's values, in their order.
constexpr const char* kLoadEvents[] = {"loadStarted", "loadRedirected", "loadCommitted", "loadFinished"};

void sayStep(const char* name, gint64 at = g_get_monotonic_time()) {
  say(std::string("step ") + name + " " + std::to_string(at));
}

std::string base64Decode(const std::string& text) {
  gsize size = 0;
  guchar* bytes = g_base64_decode(text.c_str(), &size);
  std::string out(reinterpret_cast<char*>(bytes), size);
  g_free(bytes);
  return out;
}

std::string base64Encode(const std::string& text) {
  GCharPtr encoded(g_base64_encode(reinterpret_cast<const guchar*>(text.data()), text.size()));
  return encoded.get();
}

void evaluate(App& app, const std::string& id, const std::string& body) {
  auto* request = new std::string(id);
  webkit_web_view_call_async_javascript_function(
      app.view(), body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::string> id(static_cast<std::string*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (value == nullptr) {
          say("error " + *id + " " + base64Encode(error != nullptr ? error->message : "unknown error"));
          if (error != nullptr) g_error_free(error);
          return;
        }
        GCharPtr json(jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0));
        say("result " + *id + " " + (json ? json.get() : "null"));
        g_object_unref(value);
      },
      request);
}

void handleLine(App& app, const std::string& line) {
  const std::size_t space = line.find(' ');
  const std::string command = line.substr(0, space);
  const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  if (command == "eval") {
    const std::size_t split = rest.find(' ');
    evaluate(app, rest.substr(0, split), base64Decode(split == std::string::npos ? "" : rest.substr(split + 1)));
  } else if (command == "save-answer") {
    if (rest == "-")
      app.saveDialogAnswers.emplace_back(std::nullopt);
    else
      app.saveDialogAnswers.emplace_back(base64Decode(rest));
  } else if (command == "close") {
    gtk_window_close(app.window());
  }
}

gboolean onStdin(GIOChannel* channel, GIOCondition condition, gpointer data) {
  auto* app = static_cast<App*>(data);
  if ((condition & G_IO_IN) != 0) {
    gchar* line = nullptr;
    gsize length = 0;
    const GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
    if (status == G_IO_STATUS_NORMAL && line != nullptr) {
      std::string text(line, length);
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      handleLine(*app, text);
    }
    g_free(line);
    if (status == G_IO_STATUS_EOF) return G_SOURCE_REMOVE;
    return G_SOURCE_CONTINUE;
  }
  return G_SOURCE_REMOVE;
}

// The text as a JavaScript string literal. U+2028 and U+2029 are escaped too, although modern
// engines accept them raw, so the literal survives any script parser.
std::string jsStringLiteral(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

// The file NODELOOM_TEST_OPEN names, or empty. The page learns only that a file will come, so it
// can say when it is ready for it.
std::string announceFileToOpen(WebKitUserContentManager* manager) {
  const char* path = g_getenv("NODELOOM_TEST_OPEN");
  if (path == nullptr || *path == '\0') return "";
  const std::string source = "window.nodeloomTestOpening = " + jsStringLiteral(path) + ";";
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  return path;
}

}  // namespace

void installTestHooks(App& app) {
  sayStep("linked", kLinkedAt);
  sayStep("hooked");
  WebKitUserContentManager* manager = app.contentManager();
  WebKitUserScript* script = webkit_user_script_new(kConsoleScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(manager, "nodeloomConsole");
  g_signal_connect(manager, "script-message-received::nodeloomConsole",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
                     GCharPtr text(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
                     std::cerr << "[page] " << text.get() << std::endl;
                   }),
                   nullptr);

  // The page says "ready" when it waits for the file to open, and sends its steps once painted.
  static std::string fileToOpen;
  fileToOpen = announceFileToOpen(manager);
  webkit_user_content_manager_register_script_message_handler(manager, "nodeloomStartup");
  g_signal_connect(manager, "script-message-received::nodeloomStartup",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
                     const gint64 now = g_get_monotonic_time();
                     GCharPtr text(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
                     if (std::string(text.get()) == "ready") {
                       if (fileToOpen.empty()) return;
                       sayStep("handingOver", now);
                       static_cast<App*>(data)->handOverAsDropped(fileToOpen);
                       fileToOpen.clear();
                       return;
                     }
                     say("painted " + std::to_string(now) + " " + text.get());
                   }),
                   &app);

  g_signal_connect(app.view(), "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer) {
                     sayStep(kLoadEvents[event]);
                     if (event == WEBKIT_LOAD_FINISHED) say(std::string("loaded ") + webkit_web_view_get_uri(view));
                   }),
                   nullptr);

  GIOChannel* channel = g_io_channel_unix_new(0);
  g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), &onStdin, &app);
  g_io_channel_unref(channel);
}

}  // namespace nodeloom
