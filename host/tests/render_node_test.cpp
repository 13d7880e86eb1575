/*
 * Checks that a render device is recognised by its entry name in a folder, with empty files
 * standing in for devices.
 */
#include "render_node.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace nodeloom {
namespace {

using testing::TempDir;
using testing::writeFile;

TEST(RenderNode, FoundOnlyAmongTheRenderDevices) {
  TempDir dri;
  EXPECT_FALSE(hasRenderNode(dri.path()));
  writeFile(dri / "card0", "");  // a display device alone draws nothing
  EXPECT_FALSE(hasRenderNode(dri.path()));
  writeFile(dri / "renderD128", "");
  EXPECT_TRUE(hasRenderNode(dri.path()));
}

TEST(RenderNode, NoneWithoutTheFolder) {
  TempDir root;
  // A missing folder counts as having no device.
  EXPECT_FALSE(hasRenderNode(root.path() / "dri"));
}

}  // namespace
}  // namespace nodeloom
