// Small owning holders for GObject references.
#pragma once

#include <glib-object.h>
#include <memory>

namespace nodeloom {

// Ties GLib references to std::unique_ptr, so each is released once when its holder is destroyed
// or reset; a holder built from a raw pointer adopts that reference, while retain adds one of its
// own.
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes a new reference to `object`.
template <typename T>
GObjectPtr<T> retain(T* object) {
  // g_object_ref rejects null, so a null object gives an empty holder.
  return GObjectPtr<T>(object != nullptr ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

struct GBytesUnref {
  void operator()(GBytes* bytes) const {
    if (bytes != nullptr) g_bytes_unref(bytes);
  }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

}  // namespace nodeloom
