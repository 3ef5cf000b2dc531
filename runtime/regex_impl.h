#pragma once
// The literal chain of a pattern made only of literals and "(.*?)" groups, which lets a search
// that cannot match end in linear time instead of running into the match limit.

#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct LiteralChain {
  std::vector<std::string> literals;  // in pattern order, empty pieces left out
  // groups_before[i]: the number of "(.*?)" groups right before literal i; the last entry
  // counts the groups after the last literal.
  std::vector<int> groups_before;
};

// The chain when `pattern` has that shape (with "." matching line breaks); nothing otherwise.
std::optional<LiteralChain> literal_chain_of(std::string_view pattern);

// Whether the literals occur one after another, without overlap, in text[from, end).
// For such a pattern this is exactly whether a match starts at or after `from`.
bool chain_occurs(const LiteralChain& chain, std::string_view text, size_t from);

// The match the engine would find at or after `from`, found by the literals alone: each
// literal at its first place after the one before, so each lazy group takes the shortest text
// that lets the rest match (in a run of groups, the last one takes the text between the
// literals). Gives the whole match and each group as [start, end) pairs, group 0 first, or
// false when there is none. Needs at least one literal.
bool chain_match(const LiteralChain& chain, std::string_view text, size_t from,
                 std::vector<std::pair<size_t, size_t>>& groups);

}  // namespace rt
