#include <csignal>
#include <cstdio>
#include <gtk/gtk.h>

#include "app.h"
#include "config.h"

int main(int argc, char** argv) {
  // First, so the window class and the default data folders carry our name.
  g_set_prgname(nodeloom::kProgramName);
  g_set_application_name(nodeloom::kMainWindowTitle);
  // Past a file-size limit (ulimit -f) the kernel would kill the whole program with SIGXFSZ in
  // the middle of a save, losing everything unsaved; ignored, the write fails with EFBIG instead
  // and the page is told.
  std::signal(SIGXFSZ, SIG_IGN);
  // WebKit's DMA-BUF renderer paints nothing once the page enters compositing mode on X servers
  // without DMA-BUF support (Xvfb here, and some drivers); the older path paints everywhere.
  // A value the user set is kept.
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "nodeloom: cannot open the display\n");
    return 1;
  }
  // The window class is "nodeloom" in both parts, matching the desktop entry's StartupWMClass.
  // GTK's start-up sets its own capitalised default, so this comes after it.
  gdk_set_program_class(nodeloom::kProgramName);
  nodeloom::App app;
  return app.run();
}
