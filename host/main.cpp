#include <cstdio>
#include <gtk/gtk.h>

#include "app.h"
#include "config.h"

int main(int argc, char** argv) {
  // First, so the window class and the default data folders carry our name.
  g_set_prgname(nodeloom::kProgramName);
  g_set_application_name(nodeloom::kMainWindowTitle);
  // WebKit's DMA-BUF renderer paints nothing once the page enters compositing mode on X servers
  // without DMA-BUF support (Xvfb here, and some drivers); the older path paints everywhere.
  // A value the user set is kept.
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "nodeloom: cannot open the display\n");
    return 1;
  }
  nodeloom::App app;
  return app.run();
}
