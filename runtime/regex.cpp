/*
 * Compiles byte patterns with PCRE2 and searches texts with them by one of two routes. Compiling
 * also tries to reduce the pattern to a chain of literals and lazy groups. A search whose chain
 * has at least one literal finds its match by plain substring search; other patterns go to the
 * PCRE2 engine. Both routes report byte offsets from the start of the whole text, in the same
 * form. An object must be compiled before it finds anything, and the engine's scratch memory
 * belongs to the thread, not to the object.
 */
#include "runtime/regex.h"

// Must come before pcre2.h, which uses it to map the generic names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "runtime/regex_impl.h"

namespace rt {

// Owns the compiled code. After clear() the object is as if never compiled, which ready()
// recognises by the null `code`.
struct RegexObject::Impl {
  pcre2_code* code = nullptr;
  uint32_t capture_count = 0;
  std::optional<LiteralChain> chain;

  void clear() {
    if (code) pcre2_code_free(code);
    code = nullptr;
    capture_count = 0;
    chain.reset();
  }
  ~Impl() { clear(); }
};

// These are defined here because unique_ptr needs the complete Impl to destroy it. A moved-from
// object has a null impl, hence the checks for it below.
RegexObject::RegexObject() : impl_(std::make_unique<Impl>()) {}
RegexObject::~RegexObject() = default;
RegexObject::RegexObject(RegexObject&&) noexcept = default;
RegexObject& RegexObject::operator=(RegexObject&&) noexcept = default;

namespace {

// strchr also finds the terminating zero of its string, so a zero byte needs the extra test to
// count as a literal.
bool is_meta(char c) { return std::strchr("\\^$.[]|()?*+{}", c) != nullptr && c != '\0'; }

bool is_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Per-thread matching state: PCRE2's match data and contexts must not be shared.
class MatchState {
 public:
  MatchState()
      : context_(pcre2_match_context_create(nullptr)),
        jit_stack_(pcre2_jit_stack_create(32 * 1024, 16 * 1024 * 1024, nullptr)) {
    // With a null callback, PCRE2 takes the last argument as the JIT stack itself. It starts at 32
    // KiB and may grow to 16 MiB.
    if (context_ && jit_stack_) pcre2_jit_stack_assign(context_, nullptr, jit_stack_);
    if (context_) pcre2_set_heap_limit(context_, 256 * 1024);  // KiB, for the interpreter
  }
  ~MatchState() {
    if (data_) pcre2_match_data_free(data_);
    if (jit_stack_) pcre2_jit_stack_free(jit_stack_);
    if (context_) pcre2_match_context_free(context_);
  }
  // The limit passes its floor of 10,000,000 at 250,000 bytes of text; 1,000,000 bytes give
  // 40,000,000. It is capped because PCRE2 takes a 32-bit number.
  pcre2_match_context* context(size_t text_length) {
    // A real match of literals and lazy groups takes steps in proportion to the text, so the
    // default limit alone would miss matches in long pages.
    const uint64_t scaled = std::max<uint64_t>(10'000'000, 40ull * text_length);
    if (context_) pcre2_set_match_limit(context_, static_cast<uint32_t>(
                                                      std::min<uint64_t>(scaled, UINT32_MAX)));
    return context_;
  }
  // Grows when a pattern needs more pairs and is otherwise reused, so its contents last only until
  // this thread's next search. Null when memory runs out.
  pcre2_match_data* data(uint32_t pairs) {
    if (!data_ || pairs_ < pairs) {
      if (data_) pcre2_match_data_free(data_);
      pairs_ = std::max<uint32_t>(pairs, 32);
      data_ = pcre2_match_data_create(pairs_, nullptr);
      if (!data_) pairs_ = 0;
    }
    return data_;
  }

 private:
  pcre2_match_context* context_;
  pcre2_jit_stack* jit_stack_;
  pcre2_match_data* data_ = nullptr;
  uint32_t pairs_ = 0;
};

MatchState& match_state() {
  thread_local MatchState state;
  return state;
}

enum class Outcome { kMatch, kNoMatch, kStop };

// One search from `offset`; kStop for a limit or any other failure, which ends a search.
Outcome search_at(const RegexObject::Impl& impl, const Text& text, size_t offset, Match& out) {
  MatchState& state = match_state();
  pcre2_match_data* data = state.data(impl.capture_count + 1);
  if (!data) return Outcome::kStop;
  // The whole text is passed with an offset, not cut at it, so lookbehinds and anchors still see
  // what comes before.
  const int rc = pcre2_match(impl.code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                             offset, 0, data, state.context(text.size()));
  if (rc == PCRE2_ERROR_NOMATCH) return Outcome::kNoMatch;
  if (rc <= 0) return Outcome::kStop;  // match, depth, heap or JIT stack limit, or worse
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  out.groups.assign(impl.capture_count + 1, {Match::npos, Match::npos});
  // `rc` is one more than the highest group that was set, so later groups keep npos. For "(a)|(b)"
  // on "a" it is 2 and group 2 stays unset; on "b" it is 3 and group 1 is PCRE2_UNSET.
  for (uint32_t i = 0; i < static_cast<uint32_t>(rc) && i <= impl.capture_count; ++i) {
    if (ovector[2 * i] == PCRE2_UNSET) continue;
    out.groups[i] = {ovector[2 * i], ovector[2 * i + 1]};
  }
  return Outcome::kMatch;
}

bool ready(const RegexObject& object) { return object.impl() && object.impl()->code; }

}  // namespace

// "<b>(.*?)</b>" gives the literals "<b>" and "</b>" with groups_before {0, 1, 0}.
std::optional<LiteralChain> literal_chain_of(std::string_view pattern) {
  static constexpr std::string_view kLazyGroup = "(.*?)";
  LiteralChain chain;
  std::string literal;
  int groups = 0;
  auto end_literal = [&] {
    // Between adjacent groups there is no literal to store, and the count must go on:
    // "(.*?)(.*?)x" gives {2, 0}.
    if (literal.empty()) return;
    chain.literals.push_back(std::move(literal));
    chain.groups_before.push_back(groups);
    literal.clear();
    groups = 0;
  };
  for (size_t i = 0; i < pattern.size();) {
    // Tested before the metacharacters, since "(" alone would reject the pattern. A quantifier
    // after the group is still rejected on the next round.
    if (pattern.substr(i, kLazyGroup.size()) == kLazyGroup) {
      end_literal();
      ++groups;
      i += kLazyGroup.size();
    } else if (pattern[i] == '\\') {
      // An escaped punctuation character stands for itself; letters and digits are classes,
      // anchors or back references.
      if (i + 1 >= pattern.size() || is_alnum(pattern[i + 1]) ||
          static_cast<unsigned char>(pattern[i + 1]) >= 0x80)
        return std::nullopt;
      literal.push_back(pattern[i + 1]);
      i += 2;
    } else if (is_meta(pattern[i])) {
      return std::nullopt;
    } else {
      literal.push_back(pattern[i++]);
    }
  }
  end_literal();
  // Added even when 0, so that groups_before has one entry more than `literals`; chain_match reads
  // that entry.
  chain.groups_before.push_back(groups);
  return chain;
}

namespace {

// Where `literal` first occurs in text[from, end), or npos.
size_t find_literal(std::string_view text, size_t from, const std::string& literal) {
  // Keeps the subtraction below from wrapping round when `from` lies past the end.
  from = std::min(from, text.size());
  const void* found = memmem(text.data() + from, text.size() - from, literal.data(), literal.size());
  return found ? static_cast<size_t>(static_cast<const char*>(found) - text.data()) : Match::npos;
}

}  // namespace

bool chain_occurs(const LiteralChain& chain, std::string_view text, size_t from) {
  size_t at = from;
  for (const std::string& literal : chain.literals) {
    const size_t found = find_literal(text, at, literal);
    if (found == Match::npos) return false;
    // Going on after the literal's end rules out overlap: "aa" followed by "a" is not found in
    // "aa".
    at = found + literal.size();
  }
  return true;
}

// For "<b>(.*?)</b>" on "x<b>hi</b>" from 0, the literals lie at 1 and 6, so group 0 is [1, 10)
// and group 1 is [4, 6).
bool chain_match(const LiteralChain& chain, std::string_view text, size_t from,
                 std::vector<std::pair<size_t, size_t>>& groups) {
  if (chain.literals.empty() || from > text.size()) return false;
  // Once the first literal's earliest place cannot complete the chain, no later place can:
  // every later literal would only be found further on.
  size_t at = from;
  // All literals are placed before `groups` is written, so a failed search leaves it untouched.
  std::vector<size_t> places;
  places.reserve(chain.literals.size());
  for (const std::string& literal : chain.literals) {
    const size_t found = find_literal(text, at, literal);
    if (found == Match::npos) return false;
    places.push_back(found);
    at = found + literal.size();
  }
  // Leading groups let the match start where the search starts.
  const size_t start = chain.groups_before[0] > 0 ? from : places[0];
  groups.assign(1, {start, at});
  size_t previous_end = start;
  for (size_t i = 0; i <= chain.literals.size(); ++i) {
    // Groups after the last literal have nothing to reach and stay empty: "a(.*?)" on "abc" gives
    // group 1 as [1, 1).
    const size_t next = i < chain.literals.size() ? places[i] : previous_end;
    // In a run, all but the last group are empty: "a(.*?)(.*?)b" on "axyb" gives [1, 1) and [1,
    // 3).
    for (int g = 0; g < chain.groups_before[i]; ++g)
      groups.push_back(g + 1 < chain.groups_before[i] ? std::pair{previous_end, previous_end}
                                                      : std::pair{previous_end, next});
    if (i < chain.literals.size()) previous_end = places[i] + chain.literals[i].size();
  }
  return true;
}

RegexObject regex_construct() { return RegexObject(); }

void regex_destroy(RegexObject& object) {
  if (object.impl()) object.impl()->clear();
}

// A failed compile leaves the object cleared, with the earlier pattern gone too.
bool regex_compile(RegexObject& object, const Text& pattern) {
  if (!object.impl()) object = RegexObject();
  RegexObject::Impl& impl = *object.impl();
  impl.clear();
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  // DOTALL lets "." match line breaks, which the literal chain relies on. The NEVER options stop a
  // pattern from switching itself to UTF or Unicode properties, so matching stays by bytes.
  impl.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                            PCRE2_DOTALL | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP, &error,
                            &error_offset, nullptr);
  if (!impl.code) return false;
  pcre2_pattern_info(impl.code, PCRE2_INFO_CAPTURECOUNT, &impl.capture_count);
  pcre2_jit_compile(impl.code, PCRE2_JIT_COMPLETE);  // the interpreter serves if this fails
  impl.chain = literal_chain_of(pattern);
  return true;
}

std::vector<Match> regex_search_all(const RegexObject& object, const Text& text) {
  std::vector<Match> matches;
  if (!ready(object)) return matches;
  const RegexObject::Impl& impl = *object.impl();
  size_t offset = 0;
  // The end of the text is itself a valid offset, since an empty match can lie there.
  while (offset <= text.size()) {
    Match match;
    if (impl.chain && !impl.chain->literals.empty()) {
      // Literals and lazy groups only: the literals alone give the engine's match, in linear
      // time, and where the rest cannot hold a match the search ends without running into
      // the engine's limit.
      if (!chain_match(*impl.chain, text, offset, match.groups)) break;
    } else if (search_at(impl, text, offset, match) != Outcome::kMatch) {
      break;
    }
    const auto [start, end] = match.groups[0];
    matches.push_back(std::move(match));
    // An empty match must still move on, or the loop would find it again for ever. At the end of
    // the text this takes the offset past it and ends the loop.
    offset = end > start ? end : std::max(start, end) + 1;
  }
  return matches;
}

Match regex_search_first(const RegexObject& object, const Text& text, int start_position) {
  Match match;
  if (!ready(object)) return match;
  // Positions of 1 and below all mean the first byte; 5 becomes offset 4.
  const size_t offset = start_position > 1 ? static_cast<size_t>(start_position) - 1 : 0;
  if (offset > text.size()) return match;
  const RegexObject::Impl& impl = *object.impl();
  if (impl.chain && !impl.chain->literals.empty()) {
    if (!chain_match(*impl.chain, text, offset, match.groups)) match.groups.clear();
    return match;
  }
  if (search_at(impl, text, offset, match) != Outcome::kMatch) match.groups.clear();
  return match;
}

Text match_group_text(const Match& match, const Text& text, int group) {
  if (group < 1 || static_cast<size_t>(group) >= match.groups.size()) return {};
  const auto [start, end] = match.groups[static_cast<size_t>(group)];
  // The last check covers a match used with a text shorter than the one it was found in.
  if (start == Match::npos || start >= end || end > text.size()) return {};
  return text.substr(start, end - start);
}

void match_destroy(Match& match) {
  match.groups.clear();
  match.groups.shrink_to_fit();
}

}  // namespace rt
