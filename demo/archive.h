#pragma once
// A tiny zip archive (stored, not compressed) with fixed timestamps, so it is the same bytes
// on every run.

#include <string>
#include <utility>
#include <vector>

namespace demo {

// files: (name inside the archive, contents), in order.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace demo
