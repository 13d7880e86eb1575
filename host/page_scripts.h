// Scripts the host injects into its own pages at document start (they run before the page's own
// scripts and are not subject to the page's security policy).
#pragma once

namespace nodeloom {

// The name of the request/answer channel: window.webkit.messageHandlers.nodeloomHost.
inline constexpr const char* kServiceChannel = "nodeloomHost";

// Defines window.nodeloomHost, the page's view of the two services. Each call posts one request
// and WebKit pairs it with its single answer, so overlapping calls are answered on their own in
// any order. A cancelled dialog answers null.
inline constexpr const char* kServiceScript = R"JS((() => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.nodeloomHost;
  if (!channel || window.nodeloomHost) return;
  const request = (message) => channel.postMessage(message);
  const host = Object.freeze({
    version: 1,
    chooseSavePath(filters, start) {
      return request({ cmd: "chooseSavePath", filters: Array.isArray(filters) ? filters : [],
                       start: typeof start === "string" ? start : null })
        .then((path) => (typeof path === "string" ? path : null));
    },
    writeTextToFile(path, contents) {
      return request({ cmd: "writeTextToFile", path: String(path), contents: String(contents) })
        .then(() => undefined);
    },
  });
  Object.defineProperty(window, "nodeloomHost", { value: host, enumerable: false, configurable: false, writable: false });
})();)JS";

// Run when the window is asked to close: the page's own hook finishes its pending storage writes.
inline constexpr const char* kBeforeCloseCall =
    "if (typeof window.nodeloomBeforeClose === 'function') await window.nodeloomBeforeClose(); return true;";

}  // namespace nodeloom
