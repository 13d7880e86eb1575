#include "app.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <libsoup/soup.h>
#include <span>
#include <sys/stat.h>

#include "config.h"
#include "download_name.h"
#include "navigation.h"
#include "packed_assets.h"
#include "page_scripts.h"
#include "render_node.h"
#include "security_policy.h"

namespace nodeloom {
namespace {

std::string dataFolder(const char* base) {
  GCharPtr path(g_build_filename(base, kProgramName, nullptr));
  return path.get();
}

// Hands a task to the main thread. The task is destroyed there as well, after it ran.
void postToMainThread(std::function<void()> task) {
  using Task = std::function<void()>;
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Task(std::move(task)), +[](gpointer data) { delete static_cast<Task*>(data); });
}

void openExternally(GtkWindow* window, const char* uri) {
  GError* error = nullptr;
  // The return value is not reliable here, so a failure is only reported.
  if (!gtk_show_uri_on_window(window, uri, GDK_CURRENT_TIME, &error) && error != nullptr) {
    std::cerr << "nodeloom: cannot open " << uri << ": " << error->message << "\n";
    g_error_free(error);
  }
}

}  // namespace

App::App() : store_(std::span(kPackedAssets, kPackedAssetCount)), writes_(&postToMainThread) {
  for (const auto& key : store_.scriptKeys())
    if (auto body = store_.body(key)) storeScriptHashes_.push_back(sha256Source(*body));
  addScopeFolders();
}

void App::addScopeFolders() {
  for (auto folder : {G_USER_DIRECTORY_DOCUMENTS, G_USER_DIRECTORY_DESKTOP, G_USER_DIRECTORY_DOWNLOAD})
    if (const char* path = g_get_user_special_dir(folder)) scope_.addFolderFiles(path);
  scope_.addFolderFiles(g_get_home_dir());
}

void App::buildWebContext() {
  // Website data (the page's storage) lives in our own XDG data and cache folders.
  GObjectPtr<WebKitWebsiteDataManager> data(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
      WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", dataFolder(g_get_user_data_dir()).c_str(),
      "base-cache-directory", dataFolder(g_get_user_cache_dir()).c_str(), nullptr)));
  context_.reset(webkit_web_context_new_with_website_data_manager(data.get()));

  webkit_web_context_register_uri_scheme(context_.get(), kScheme, &App::onSchemeRequest, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  g_signal_connect(context_.get(), "download-started", G_CALLBACK(&App::onDownloadStarted), this);

  contentManager_.reset(webkit_user_content_manager_new());
  const std::string pages = std::string(kOrigin) + "/*";
  const char* allow[] = {pages.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(kServiceScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(contentManager_.get(), script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(contentManager_.get(), kServiceChannel,
                                                                          nullptr);
  g_signal_connect(contentManager_.get(), "script-message-with-reply-received::nodeloomHost",
                   G_CALLBACK(&App::onServiceMessage), this);
}

void App::buildWindow() {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, kMainWindowTitle);
  gtk_window_set_role(window_, kMainWindowLabel);
  gtk_window_set_default_size(window_, kMainWindowWidth, kMainWindowHeight);
  gtk_window_set_resizable(window_, TRUE);
  gtk_window_set_decorated(window_, TRUE);

  GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(kWindowIconPixels, GDK_COLORSPACE_RGB, TRUE, 8,
                                                      kWindowIconSize, kWindowIconSize, kWindowIconSize * 4,
                                                      nullptr, nullptr));
  gtk_window_set_icon(window_, icon.get());

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Without a GPU, WebKit's compositing runs OpenGL on the processor (llvmpipe) and draws no frame
  // faster than painting without it (pans, zooms, drags and edits measured alike, and the window
  // looks the same), while setting it up in the web process delays the first picture by some
  // 100 ms. Wherever a GPU can draw, WebKit keeps its default.
  if (!hasRenderNode()) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                       contentManager_.get(), "settings", settings, nullptr));
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(view_, "decide-policy", G_CALLBACK(&App::onDecidePolicy), this);
  // WebKit's own menu offers "Reload", which would throw away every tab and the undo history.
  // The page still receives its contextmenu event.
  g_signal_connect(view_, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                          WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&App::onWebProcessTerminated), this);
  g_signal_connect(view_, "notify::zoom-level", G_CALLBACK(&App::onZoomChanged), this);
  g_signal_connect(view_, "drag-drop", G_CALLBACK(&App::onDragDrop), this);
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(&App::onDragDataReceived), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(&App::onDeleteEvent), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
}

int App::run() {
  buildWebContext();
  buildWindow();
  installTestHooks(*this);
  webkit_web_view_load_uri(view_, kStartPage);
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  gtk_main();
  return 0;
}

void App::onSchemeRequest(WebKitURISchemeRequest* request, gpointer self) {
  auto* app = static_cast<App*>(self);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!isOwnOrigin(uri)) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Unknown address: %s", uri);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (g_str_has_prefix(path, kDroppedFilePath)) {
    app->serveDroppedFile(request, path);
    return;
  }
  auto asset = app->store_.lookup(path, std::cerr);
  if (!asset) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not in the asset store: %s", uri);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", asset->contentType.c_str());
  if (asset->contentType == "text/html") {
    const std::string policy = finalPolicyForPage(kConfiguredPolicy, app->storeScriptHashes_, asset->body);
    asset->body = writePolicyIntoPage(asset->body, policy);
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
  }
  const gsize size = asset->body.size();
  GBytes* bytes = g_bytes_new(asset->body.data(), size);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_content_type(response.get(), asset->contentType.c_str());
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// A dropped file's contents, once: the address is forgotten as it is served.
void App::serveDroppedFile(WebKitURISchemeRequest* request, const char* path) {
  auto found = std::find_if(droppedFiles_.begin(), droppedFiles_.end(),
                            [path](const auto& waiting) { return waiting.first == path; });
  if (found == droppedFiles_.end()) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No dropped file waits at %s", path);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GBytesPtr bytes = std::move(found->second);
  droppedFiles_.erase(found);
  const gsize size = g_bytes_get_size(bytes.get());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_content_type(response.get(), "application/octet-stream");
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean App::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                             gpointer self) {
  auto* app = static_cast<App*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // The last word on the main view: whatever route led here, a response that would replace
    // the program's page is a download or nothing.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (uri != nullptr && isOwnOrigin(uri)) return FALSE;
    if (classifyNavigation(uri != nullptr ? uri : "", NavigationKind::Other) == NavigationVerdict::Download)
      webkit_policy_decision_download(decision);
    else
      webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  NavigationKind kind = NavigationKind::Other;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    kind = NavigationKind::NewWindow;
  else if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED)
    kind = NavigationKind::LinkClick;
  switch (classifyNavigation(uri != nullptr ? uri : "", kind)) {
    case NavigationVerdict::Allow:
      webkit_policy_decision_use(decision);
      break;
    case NavigationVerdict::Download:
      webkit_policy_decision_download(decision);
      break;
    case NavigationVerdict::OpenExternally:
      webkit_policy_decision_ignore(decision);
      openExternally(app->window_, uri);
      break;
    case NavigationVerdict::Refuse:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

// The page's state lives in its storage, so after a crash of the web process a reload brings the
// editor back where it was; a window left blank and frozen would lose the user's way back.
void App::onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self) {
  auto* app = static_cast<App*>(self);
  if (app->mayClose_) return;  // the window is going; nothing to bring back
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                  ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit"
                                                                         : "was terminated";
  const gint64 now = g_get_monotonic_time();
  while (!app->reloads_.empty() && now - app->reloads_.front() > 60 * G_USEC_PER_SEC) app->reloads_.pop_front();
  if (static_cast<int>(app->reloads_.size()) >= kMaxReloadsPerMinute) {
    std::cerr << "nodeloom: the web process " << why << " again; not reloading, too many crashes in a minute\n";
    return;
  }
  app->reloads_.push_back(now);
  std::cerr << "nodeloom: the web process " << why << "; reloading the page\n";
  webkit_web_view_load_uri(view, kStartPage);
}

void App::onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  webkit_download_set_allow_overwrite(download, FALSE);
  g_signal_connect(download, "decide-destination",
                   G_CALLBACK(+[](WebKitDownload* download, gchar* suggested, gpointer) -> gboolean {
                     const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
                     if (folder == nullptr) folder = g_get_home_dir();
                     const std::string path = firstFreeDownloadName(
                         folder, suggested != nullptr ? suggested : "",
                         [](const std::string& p) { return g_file_test(p.c_str(), G_FILE_TEST_EXISTS) != FALSE; });
                     GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
                     webkit_download_set_destination(download, uri.get());
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload* download, GError* error, gpointer) {
                     const char* destination = webkit_download_get_destination(download);
                     std::cerr << "nodeloom: download to " << (destination != nullptr ? destination : "?")
                               << " failed: " << error->message << "\n";
                   }),
                   nullptr);
}

// A drop from outside the program (files from the desktop) is the host's: the page never
// navigates to the file, and the paths join the write scope. Drags within the page carry a
// source widget and stay with the web view.
gboolean App::onDragDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer self) {
  auto* app = static_cast<App*>(self);
  if (gtk_drag_get_source_widget(context) != nullptr) return FALSE;
  GdkAtom uriList = gdk_atom_intern_static_string("text/uri-list");
  if (g_list_find(gdk_drag_context_list_targets(context), uriList) == nullptr) return FALSE;
  app->takingDrop_ = true;
  gtk_drag_get_data(widget, context, uriList, time);
  return TRUE;
}

void App::onDragDataReceived(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                             guint time, gpointer self) {
  auto* app = static_cast<App*>(self);
  if (!app->takingDrop_) return;
  app->takingDrop_ = false;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  gchar** uris = gtk_selection_data_get_uris(data);
  std::string first;
  for (gchar** uri = uris; uris != nullptr && *uri != nullptr; ++uri) {
    GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
    if (!path) continue;
    app->scope_.addDropped(path.get());
    if (first.empty() && g_file_test(path.get(), G_FILE_TEST_IS_REGULAR)) first = path.get();
  }
  g_strfreev(uris);
  gtk_drag_finish(context, TRUE, FALSE, time);
  if (!first.empty()) app->handDroppedFileToPage(first);
}

// The page opens a dropped file as it imports a chosen one, but it cannot read a path: the host
// reads the file (without blocking the window, and only within the size limit) and hands the name
// and contents over. The page checks the kind and contents; a file too large or unreadable is
// handed over without contents, with its size or the error, so the page can say why it was refused.
void App::handDroppedFileToPage(const std::string& path) {
  // Everything that touches the disk runs on a worker thread: the size first, then the file read
  // in one piece. GIO's own asynchronous load reads in small blocks, one main-loop round trip
  // each, and took 0.3 s for a 6 MB map before the page saw a byte of it.
  struct Read {
    App* app;
    std::string path;
    GBytesPtr contents{};
    std::string error{};
    goffset size = 0;
    bool isText = false;
  };
  GTask* task = g_task_new(nullptr, nullptr,
                           +[](GObject*, GAsyncResult* result, gpointer) {
                             std::unique_ptr<Read> read(
                                 static_cast<Read*>(g_task_propagate_pointer(G_TASK(result), nullptr)));
                             GCharPtr name(g_path_get_basename(read->path.c_str()));
                             read->app->handReadFileToPage(name.get(), std::move(read->contents), read->size,
                                                           read->error, read->isText);
                           },
                           nullptr);
  g_task_set_task_data(task, new Read{this, path}, nullptr);
  g_task_run_in_thread(task, +[](GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* read = static_cast<Read*>(data);
    GObjectPtr<GFile> file(g_file_new_for_path(read->path.c_str()));
    GObjectPtr<GFileInfo> info(
        g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_SIZE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    read->size = info ? g_file_info_get_size(info.get()) : 0;
    char* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (read->size > kMaxDroppedFileBytes) {
      // Over the limit: handed over with its size and without contents.
    } else if (!g_file_get_contents(read->path.c_str(), &contents, &length, &error)) {
      read->size = 0;
      read->error = error != nullptr ? error->message : "unreadable";
      if (error != nullptr) g_error_free(error);
    } else {
      // A file that is not UTF-8 text (an XMind archive) goes over as bytes, unless it is larger
      // than any archive the page imports: handing over hundreds of megabytes only to be refused.
      read->size = static_cast<goffset>(length);
      read->isText = g_utf8_validate(contents, static_cast<gssize>(length), nullptr);
      if (read->isText || length <= kMaxDroppedBinaryBytes)
        read->contents.reset(g_bytes_new_take(contents, length));
      else
        g_free(contents);
    }
    g_task_return_pointer(task, read, nullptr);
  });
  g_object_unref(task);
}

// The contents wait under a one-time address of the page's own origin, which the page fetches:
// handed over as an argument of the call, a 30 MB map took 1.6 s to arrive as a string, fetched
// about 0.65 s.
void App::handReadFileToPage(const std::string& name, GBytesPtr contents, goffset size, const std::string& error,
                             bool isText) {
  if (!error.empty() || !contents) {
    callDropHandler(name, "", size, error);
    return;
  }
  GCharPtr token(g_uuid_string_random());
  std::string address = std::string(kDroppedFilePath) + token.get();
  if (droppedFiles_.size() >= kMaxWaitingDrops) droppedFiles_.pop_front();
  droppedFiles_.emplace_back(address, std::move(contents));
  callDropHandler(name, address, size, "", isText ? "text-at" : "bytes-at");
}

void App::callDropHandler(const std::string& name, const std::string& text, goffset size, const std::string& error,
                          const char* encoding) {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "name", g_variant_new_string(name.c_str()));
  g_variant_builder_add(&arguments, "{sv}", "text", g_variant_new_take_string(g_strndup(text.data(), text.size())));
  g_variant_builder_add(&arguments, "{sv}", "size", g_variant_new_double(static_cast<double>(size)));
  g_variant_builder_add(&arguments, "{sv}", "error", g_variant_new_string(error.c_str()));
  g_variant_builder_add(&arguments, "{sv}", "encoding", g_variant_new_string(encoding));
  webkit_web_view_call_async_javascript_function(
      view_, kDroppedFileCall, -1, g_variant_builder_end(&arguments), nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer) {
        GError* failure = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &failure);
        if (value != nullptr) g_object_unref(value);
        if (failure != nullptr) {
          std::cerr << "nodeloom: the page did not take the dropped file: " << failure->message << "\n";
          g_error_free(failure);
        }
      },
      nullptr);
}

void App::onZoomChanged(GObject*, GParamSpec*, gpointer self) {
  auto* app = static_cast<App*>(self);
  if (webkit_web_view_get_zoom_level(app->view_) != 1.0) webkit_web_view_set_zoom_level(app->view_, 1.0);
}

// Closing first asks the page whether it may close: it asks the user about unsaved maps and
// answers false when they chose to stay. There is no time limit on that answer, since the user
// may take their time; a second close request while the page asks closes anyway, so a page that
// never answers cannot keep the window open. Then the page gets a bounded moment to finish its
// pending storage writes; the window goes when the page says it is done or the moment runs out.
gboolean App::onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  auto* app = static_cast<App*>(self);
  if (app->mayClose_) return FALSE;
  if (app->closing_) return TRUE;
  if (app->confirming_) {
    app->beginClosing();
    return TRUE;
  }
  app->confirming_ = true;
  webkit_web_view_call_async_javascript_function(
      app->view_, kConfirmCloseCall, -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer self) {
        auto* app = static_cast<App*>(self);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        const bool stay = value != nullptr && jsc_value_is_boolean(value) && !jsc_value_to_boolean(value);
        if (value != nullptr) g_object_unref(value);
        if (error != nullptr) {
          std::cerr << "nodeloom: asking the page before closing failed: " << error->message << "\n";
          g_error_free(error);
        }
        if (!app->confirming_) return;  // a second close request already went ahead
        app->confirming_ = false;
        if (!stay) app->beginClosing();
      },
      app);
  return TRUE;
}

void App::beginClosing() {
  if (closing_ || mayClose_) return;
  confirming_ = false;
  closing_ = true;
  closeTimer_ = g_timeout_add(kCloseGraceMilliseconds, +[](gpointer self) -> gboolean {
    auto* app = static_cast<App*>(self);
    app->closeTimer_ = 0;
    std::cerr << "nodeloom: the page did not finish its pending writes in time; closing\n";
    app->finishClosing();
    return G_SOURCE_REMOVE;
  }, this);
  webkit_web_view_call_async_javascript_function(
      view_, kBeforeCloseCall, -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (value != nullptr) g_object_unref(value);
        if (error != nullptr) {
          std::cerr << "nodeloom: before closing, the page failed: " << error->message << "\n";
          g_error_free(error);
        }
        static_cast<App*>(self)->finishClosing();
      },
      this);
}

void App::finishClosing() {
  if (mayClose_) return;
  mayClose_ = true;
  if (closeTimer_ != 0) g_source_remove(closeTimer_);
  closeTimer_ = 0;
  // The page is done; a save it started may still be on its way to the disk. The window goes
  // out of sight at once, and the process ends when the writes are finished or the wait ran out.
  gtk_widget_hide(GTK_WIDGET(window_));
  gdk_display_flush(gtk_widget_get_display(GTK_WIDGET(window_)));
  if (!writes_.waitUntilIdle(std::chrono::milliseconds(kCloseWriteGraceMilliseconds)))
    std::cerr << "nodeloom: a file write did not finish in time; closing\n";
  gtk_widget_destroy(GTK_WIDGET(window_));
}

}  // namespace nodeloom
