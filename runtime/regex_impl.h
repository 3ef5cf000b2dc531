#pragma once
// The literal chain of a pattern made only of literals and "(.*?)" groups, which lets a search
// that cannot match end in linear time instead of running into the match limit.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct LiteralChain {
  std::vector<std::string> literals;  // in pattern order, empty pieces left out
};

// The chain when `pattern` has that shape (with "." matching line breaks); nothing otherwise.
std::optional<LiteralChain> literal_chain_of(std::string_view pattern);

// Whether the literals occur one after another, without overlap, in text[from, end).
// For such a pattern this is exactly whether a match starts at or after `from`.
bool chain_occurs(const LiteralChain& chain, std::string_view text, size_t from);

}  // namespace rt
