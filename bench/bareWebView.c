/* The smallest WebKitGTK program that paints one box, measured by bench/startup.bench.ts the same
 * way as the editor: it prints "painted MICROSECONDS" (CLOCK_MONOTONIC) once the page says its box
 * is on screen, and closes on a "close" line on stdin. It shows what the engine costs by itself. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <webkit2/webkit2.h>

static const char *page =
    "<!doctype html><html><body><div class=topic style='width:120px;height:40px;border:2px solid #333'>"
    "Topic</div><script>requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => "
    "window.webkit.messageHandlers.nodeloomStartup.postMessage('painted'), 0)));</script></body></html>";

static void on_painted(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer data) {
  printf("painted %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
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
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager, NULL));
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, "about:blank");
  gtk_widget_show_all(window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  GIOChannel *channel = g_io_channel_unix_new(0);
  g_io_add_watch(channel, G_IO_IN | G_IO_HUP, on_stdin, window);
  gtk_main();
  return 0;
}
