// Whether the machine offers the web view a GPU to draw with. Free of GTK.
#pragma once

#include <filesystem>

namespace nodeloom {

// The folder where the kernel lists the GPUs' device nodes.
inline constexpr const char* kDriFolder = "/dev/dri";

// True when `folder` holds a render node ("renderD128", ...), the device through which a program
// draws on a GPU. Without one, OpenGL falls back to the processor (Mesa's llvmpipe).
bool hasRenderNode(const std::filesystem::path& folder = kDriFolder);

}  // namespace nodeloom
