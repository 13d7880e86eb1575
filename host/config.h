// The host's fixed build-time configuration. Nothing here is read from a file at run time.
#pragma once

#include <string_view>

#include <glib.h>

namespace nodeloom {

inline constexpr std::string_view kProductName = "Nodeloom";
inline constexpr std::string_view kVersion = "0.1.0";
inline constexpr std::string_view kApplicationId = "io.github.nodeloom.Nodeloom";
inline constexpr const char* kProgramName = "nodeloom";

// The main window, the only one the program opens.
inline constexpr const char* kMainWindowLabel = "main";
inline constexpr const char* kMainWindowTitle = "Nodeloom";
inline constexpr int kMainWindowWidth = 1280;
inline constexpr int kMainWindowHeight = 800;

// Pages are served under this scheme and host; the origin is what the services trust.
inline constexpr const char* kScheme = "nodeloom";
inline constexpr std::string_view kOrigin = "nodeloom://app";
inline constexpr const char* kStartPage = "nodeloom://app/index.html";

// Nothing we ship evaluates text as code (neither React nor our bundle uses eval or Function), so
// 'unsafe-eval' is left out. An injected <base> or <form> could redirect the page's links or post
// its contents away: both are switched off.
inline constexpr std::string_view kConfiguredPolicy =
    "default-src 'self'; img-src 'self' data: blob:; style-src 'self' 'unsafe-inline'; "
    "script-src 'self' 'unsafe-inline'; connect-src 'self'; base-uri 'none'; form-action 'none'";

// How long the page may take to finish its pending storage writes once the window is asked to
// close. The window closes when the page says it is done or when this runs out, whichever is first.
inline constexpr unsigned kCloseGraceMilliseconds = 2000;

// Once the page is done, how long closing waits for file writes still in flight. A 30 MB save
// takes about a third of a second here; a disk that stalls longer than this loses only that save.
inline constexpr unsigned kCloseWriteGraceMilliseconds = 5000;

// A crashed web process is replaced and the page reloaded, at most this many times a minute, so
// a page that crashes at once on every load cannot spin for ever.
inline constexpr int kMaxReloadsPerMinute = 5;

// The largest dropped file whose text the host hands to the page, the same limit the page's open
// and import apply to chosen files: a 50,000-topic map with pictures fits well within it.
inline constexpr goffset kMaxDroppedFileBytes = 256 * 1024 * 1024;
// A dropped file that is not UTF-8 text is handed over up to this size: the largest map archive
// the page imports. A larger one goes over without contents, like a file over the limit.
inline constexpr gsize kMaxDroppedBinaryBytes = 64 * 1024 * 1024;
// Where the page fetches a dropped file's contents, followed by a random one-time name; at most
// this many wait at once (a page that never fetches them, after a crash, holds no more).
inline constexpr const char* kDroppedFilePath = "/dropped/";
inline constexpr std::size_t kMaxWaitingDrops = 4;

// The window icon: 32 x 32 RGBA, 8 bits per channel, rows top to bottom.
inline constexpr int kWindowIconSize = 32;

}  // namespace nodeloom
