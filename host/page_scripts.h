// Scripts the host injects into its own pages at document start (they run before the page's own
// scripts and are not subject to the page's security policy).
#pragma once

namespace nodeloom {

// The name of the request/answer channel: window.webkit.messageHandlers.nodeloomHost.
inline constexpr const char* kServiceChannel = "nodeloomHost";

// Defines window.nodeloomHost, the page's view of the two services. Each call posts one request
// and WebKit pairs it with its single answer, so overlapping calls are answered on their own in
// any order; writes of one file are applied in the order asked. A cancelled dialog answers null.
inline constexpr const char* kServiceScript = R"JS((() => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.nodeloomHost;
  if (!channel || window.nodeloomHost) return;
  const request = (message) => channel.postMessage(message);
  // A lone surrogate has no UTF-8 form; it becomes U+FFFD, as TextEncoder would make it.
  const wellFormed = (text) => typeof text.toWellFormed === "function" ? text.toWellFormed()
    : text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, "\uFFFD");
  const host = Object.freeze({
    version: 1,
    chooseSavePath(filters, start) {
      return request({ cmd: "chooseSavePath", filters: Array.isArray(filters) ? filters : [],
                       start: typeof start === "string" ? start : null })
        .then((path) => (typeof path === "string" ? path : null));
    },
    // Answers "written", or "superseded" when a newer write of the same file came before this
    // one started (its text was never written; the newer one's answer tells how the file ended).
    writeTextToFile(path, contents) {
      return request({ cmd: "writeTextToFile", path: String(path), contents: wellFormed(String(contents)) })
        .then((outcome) => (outcome === "superseded" ? "superseded" : "written"));
    },
  });
  Object.defineProperty(window, "nodeloomHost", { value: host, enumerable: false, configurable: false, writable: false });

  // The web process dies on a download name holding "/" and drops one over 255 bytes without a
  // word, so every name is made safe before WebKit sees it, by the rules the host applies again
  // when the file lands: "/" and "\" become "_", control characters go, the name is cut to 255
  // UTF-8 bytes on a character boundary keeping its extension.
  const bytes = (text) => new TextEncoder().encode(text).length;
  const safeName = (name) => {
    let clean = "";
    for (const ch of name) {
      const code = ch.codePointAt(0);
      if (code < 0x20 || (code >= 0x7f && code <= 0x9f)) continue;
      clean += ch === "/" || ch === "\\" ? "_" : code >= 0xd800 && code <= 0xdfff ? "\uFFFD" : ch;
    }
    if (clean === "" || clean === "." || clean === "..") return "download";
    if (bytes(clean) <= 255) return clean;
    const dot = clean.lastIndexOf(".");
    const extension = dot > 0 && bytes(clean.slice(dot)) <= 64 ? clean.slice(dot) : "";
    let stem = "";
    for (const ch of clean.slice(0, clean.length - extension.length)) {
      if (bytes(stem + ch) + bytes(extension) > 255) break;
      stem += ch;
    }
    return stem + extension;
  };
  // An empty name asks for the address's own name, which the host makes safe when it lands.
  const settle = (link) => {
    const name = link.getAttribute("download");
    if (name) setAttribute.call(link, "download", safeName(name));
  };
  for (const type of [HTMLAnchorElement, HTMLAreaElement]) {
    const property = Object.getOwnPropertyDescriptor(type.prototype, "download");
    if (!property || !property.set) continue;
    Object.defineProperty(type.prototype, "download", {
      ...property,
      set(value) { property.set.call(this, value ? safeName(String(value)) : value); },
    });
  }
  const setAttribute = Element.prototype.setAttribute;
  Element.prototype.setAttribute = function (name, value) {
    const isLink = this instanceof HTMLAnchorElement || this instanceof HTMLAreaElement;
    if (isLink && String(name).toLowerCase() === "download" && value) value = safeName(String(value));
    return setAttribute.call(this, name, value);
  };
  // Names that arrive another way (parsed markup) are settled when the link is clicked inside the
  // document, before WebKit acts on it.
  window.addEventListener("click", (event) => {
    const link = event.target instanceof Element ? event.target.closest("a[download], area[download]") : null;
    if (link) settle(link);
  }, true);
})();)JS";

// Run when the window is asked to close: the page answers whether it may close (false when the
// user chose to keep unsaved maps open).
inline constexpr const char* kConfirmCloseCall =
    "if (typeof window.nodeloomConfirmClose === 'function') return (await window.nodeloomConfirmClose()) !== false; return true;";

// Run once the window may close: the page's own hook finishes its pending storage writes.
inline constexpr const char* kBeforeCloseCall =
    "if (typeof window.nodeloomBeforeClose === 'function') await window.nodeloomBeforeClose(); return true;";

// Run when a file is dropped on the window, with the arguments name, text, size, error and
// encoding ("text-at" or "bytes-at" when the text is the address of the file's contents).
inline constexpr const char* kDroppedFileCall =
    "if (typeof window.nodeloomDroppedFile === 'function') window.nodeloomDroppedFile(name, text, size, error, encoding); return true;";

}  // namespace nodeloom
