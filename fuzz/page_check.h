#pragma once
// The page-reading path of both workers, run over any bytes with its invariants checked: the
// listing worker's (conversion, card pattern, four groups of every match) and the detail
// worker's (preview block, src and data-src links, download link, information groups and the
// texts built from them). Shared by the fuzz target and the replay of its cases.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace page_check {

struct Texts {
  rt::Text card_pattern, preview_block_pattern, preview_image_pattern, data_src_image_pattern,
      download_link_pattern, detail_info_pattern;
  rt::Text introduction_prefix, basic_info_prefix, line_break;
  rt::Text store_base_url;
};

// The program's texts as system texts. `from_utf8` when the texts were compiled as UTF-8
// (a compiler without a GB18030 execution character set).
Texts program_texts(bool from_utf8);

struct Outcome {
  size_t rows = 0;              // listing rows
  std::vector<rt::Text> first_row;  // its detail link, name, thumbnail address and charge
  size_t src_links = 0;         // src links in the preview block (the first five used)
  size_t data_src_links = 0;    // data-src links (the first six used)
  int preview_count = 0;
  rt::Text first_src_link;
  rt::Text download_address;
  bool to_clipboard = false;
  rt::Text introduction_text, basic_info_text;
  std::vector<std::string> problems;  // broken invariants; empty when all hold
};

Outcome check_page(std::string_view page_bytes, const Texts& texts);

}  // namespace page_check
