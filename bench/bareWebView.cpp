/* The smallest WebKitGTK program that paints one box, measured by bench/startup.bench.ts the same
 * way as the editor: it prints "painted MICROSECONDS" (CLOCK_MONOTONIC) once the page says its box
 * is on screen, and closes on a "close" line on stdin. It shows what the engine costs by itself.
 *
 * BARE_JAPANESE=1 puts a line of Japanese text in the box, in a page marked as Japanese as the
 * editor's is: the difference is what finding and loading the CJK fonts costs the engine. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

#include "render_node.h"

/* Reports, as the editor's test build does, the page's own times: when its script ran, its first
 * frame, and when the box is painted. */
#define SCRIPT                                                                                          \
  "const steps = { evaluated: performance.now() };"                                                     \
  "requestAnimationFrame(() => { steps.firstFrame = performance.now(); requestAnimationFrame(() => "  \
  "setTimeout(() => { steps.painted = performance.now(); "                                               \
  "window.webkit.messageHandlers.nodeloomStartup.postMessage(JSON.stringify(steps)); }, 0)); });"

static const char *page =
    "<!doctype html><html><body><div class=topic style='width:120px;height:40px;border:2px solid #333'>"
    "Topic</div><script>" SCRIPT "</script></body></html>";

static const char *japanese_page =
    "<!doctype html><html lang=ja><body><div class=topic style='width:240px;height:40px;border:2px solid #333'>"
    "\xe4\xb8\xad\xe5\xbf\x83\xe3\x83\x88\xe3\x83\x94\xe3\x83\x83\xe3\x82\xaf\xe3\x81\xae\xe8\xa6\x8b\xe5\x87\xba\xe3\x81\x97"
    "</div><script>" SCRIPT "</script></body></html>";

static void on_painted(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer data) {
  gint64 now = g_get_monotonic_time();
  char *steps = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  printf("painted %" G_GINT64_FORMAT " %s\n", now, steps);
  g_free(steps);
  fflush(stdout);
}

static gboolean on_stdin(GIOChannel *channel, GIOCondition condition, gpointer window) {
  gchar *line = NULL;
  GIOStatus status = g_io_channel_read_line(channel, &line, NULL, NULL, NULL);
  if (status != G_IO_STATUS_NORMAL || g_str_has_prefix(line, "close")) gtk_main_quit();
  g_free(line);
  return status == G_IO_STATUS_NORMAL;
}

int main(int argc, char **argv) {
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  WebKitUserContentManager *manager = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(manager, "nodeloomStartup");
  g_signal_connect(manager, "script-message-received::nodeloomStartup", G_CALLBACK(on_painted), NULL);
  /* Its own context with its website data under the XDG folders, as the editor's host sets it up. */
  gchar *data = g_build_filename(g_get_user_data_dir(), "bare-web-view", NULL);
  gchar *cache = g_build_filename(g_get_user_cache_dir(), "bare-web-view", NULL);
  WebKitWebsiteDataManager *store = webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, NULL);
  WebKitWebContext *context = webkit_web_context_new_with_website_data_manager(store);
  WebKitSettings *settings = webkit_settings_new();
  /* As the editor's host decides: without a GPU render node, no compositing. */
  if (!nodeloom::hasRenderNode()) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager, "settings", settings, NULL));
  gtk_container_add(GTK_CONTAINER(window), view);
  const char *japanese = g_getenv("BARE_JAPANESE");
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), japanese != NULL && *japanese == '1' ? japanese_page : page, "about:blank");
  gtk_widget_show_all(window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  GIOChannel *channel = g_io_channel_unix_new(0);
  g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_stdin, window);
  gtk_main();
  return 0;
}
