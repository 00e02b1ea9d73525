#pragma once

#include <string>

namespace velora {

// The folder the library was built from (fixed at build time), and its parent,
// the root that source paths in error texts are shown relative to.
const std::string& buildFolder();
const std::string& buildRoot();

// An absolute path is returned unchanged; a relative one is resolved against
// the build folder, with "." and ".." folded away.
std::string relativeToBuildFolder(const std::string& sourcePath);

}  // namespace velora
