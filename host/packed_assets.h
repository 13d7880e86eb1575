// The layout of the asset store that the packing tool generates at build time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nodeloom {

struct PackedAsset {
  const char* path;               // begins with "/"
  const unsigned char* brotli;    // the body, brotli-compressed; shared bodies share this pointer
  std::size_t brotliSize;
  std::size_t size;               // the body's size once decompressed
};

extern const PackedAsset kPackedAssets[];
extern const std::size_t kPackedAssetCount;

// The window icon's raw pixels: 32 x 32 RGBA, rows top to bottom.
extern const unsigned char* const kWindowIconPixels;
extern const std::size_t kWindowIconRgbaSize;

}  // namespace nodeloom
