#pragma once
// Regular expressions over system texts (bytes, no UTF mode): "." matches line breaks too and
// "(.*?)" takes the shortest text that lets the rest of the pattern match. A search that runs
// into the engine's match limit (scaled with the text's length) counts as no match; a pattern
// that does not compile matches nothing. Each thread uses its own objects.

#include <cstddef>
#include <memory>
#include <vector>

#include "runtime/text.h"

namespace rt {

class RegexObject {
 public:
  RegexObject();
  ~RegexObject();
  RegexObject(RegexObject&&) noexcept;
  RegexObject& operator=(RegexObject&&) noexcept;
  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

// One match: the byte offsets of the whole match (group 0) and of each group in the text
// searched; an unset group has start == npos. An empty Match (no groups) is "no match".
struct Match {
  static constexpr size_t npos = static_cast<size_t>(-1);
  std::vector<std::pair<size_t, size_t>> groups;  // [start, end) per group, group 0 first
  bool empty() const { return groups.empty(); }
};

RegexObject regex_construct();
void regex_destroy(RegexObject& object);
// Gives the object a pattern in place of any earlier one; false when it does not compile.
bool regex_compile(RegexObject& object, const Text& pattern);
// All matches in text order, each found after the end of the one before (an empty match
// advances by one byte); none when nothing matches.
std::vector<Match> regex_search_all(const RegexObject& object, const Text& text);
// The first match at or after `start_position` (1 is the first byte); an empty Match if none.
Match regex_search_first(const RegexObject& object, const Text& text, int start_position = 1);
// The group's text (group from 1); empty when the group captured nothing, when there is no
// match, or when the group does not exist.
Text match_group_text(const Match& match, const Text& text, int group);
void match_destroy(Match& match);

}  // namespace rt
