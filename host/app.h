// The native program: one window with one web view, the asset store under the program's own
// scheme, and the two services.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "asset_store.h"
#include "gobject_ptr.h"
#include "write_queue.h"
#include "write_scope.h"

namespace nodeloom {

class App {
 public:
  App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Opens the main window and runs the event loop until it is closed. Returns the exit status.
  int run();

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  WebKitUserContentManager* contentManager() const { return contentManager_.get(); }
  WriteScope& scope() { return scope_; }

#ifdef NODELOOM_TEST_BUILD
  // Answers for the next save dialogs, used instead of showing it: a path, or nothing for cancel.
  std::deque<std::optional<std::string>> saveDialogAnswers;
  // Hands a file to the page exactly as a file dropped on the window is handed over.
  void handOverAsDropped(const std::string& path) {
    scope_.addDropped(path);
    handDroppedFileToPage(path);
  }
#endif

 private:
  void buildWebContext();
  void buildWindow();
  void addScopeFolders();

  static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer self);
  static gboolean onServiceMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                   gpointer self);
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean onDragDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer self);
  static void onDragDataReceived(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* data,
                                 guint info, guint time, gpointer self);
  static gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
  static void onZoomChanged(GObject*, GParamSpec*, gpointer self);
  static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);

  void chooseSavePath(JSCValue* request, WebKitScriptMessageReply* reply);
  void writeTextToFile(JSCValue* request, WebKitScriptMessageReply* reply);
  void beginClosing();
  void finishClosing();
  void handDroppedFileToPage(const std::string& path);
  void handReadFileToPage(const std::string& name, GBytesPtr contents, goffset size, const std::string& error,
                          bool isText);
  void serveDroppedFile(WebKitURISchemeRequest* request, const char* path);
  // `encoding` is "" for text handed over as it is (none, with an error or a size over the limit),
  // "text-at" or "bytes-at" when `text` is the address the page fetches the file's contents from.
  void callDropHandler(const std::string& name, const std::string& text, goffset size, const std::string& error,
                       const char* encoding = "");

  AssetStore store_;
  std::vector<std::string> storeScriptHashes_;
  WriteScope scope_;
  WriteQueue writes_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> contentManager_;
  GtkWindow* window_ = nullptr;   // owned by GTK
  WebKitWebView* view_ = nullptr;  // owned by the window
  bool confirming_ = false;
  bool closing_ = false;
  bool mayClose_ = false;
  guint closeTimer_ = 0;
  bool takingDrop_ = false;
  std::deque<gint64> reloads_;  // when the page was last reloaded after a crash, monotonic µs
  // Dropped files read and not yet fetched by the page, by their one-time address, oldest first.
  std::deque<std::pair<std::string, GBytesPtr>> droppedFiles_;
};

// Test builds add their automation here; the production build links an empty version.
void installTestHooks(App& app);

}  // namespace nodeloom
