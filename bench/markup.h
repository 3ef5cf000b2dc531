#pragma once
// Store pages for the benchmarks, in the store's markup (UTF-8), built without any server.

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// A listing page of about `size` bytes: the page's head, theme cards with Chinese names
// (36 cards make about 30 KB, as on a real listing page) repeated to the size, and its foot.
std::string listing_page(size_t size);

// The number of cards listing_page(size) holds.
size_t listing_cards(size_t size);

// A detail page whose preview block links `src_links` and `data_src_links` (absolute
// addresses), with a download link and the information block.
std::string detail_page(const std::vector<std::string>& src_links,
                        const std::vector<std::string>& data_src_links);

}  // namespace bench
