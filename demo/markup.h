#pragma once
// The store's pages, in the markup the program cuts with its patterns. `origin` is the
// scheme and host the pictures are served from ("http://127.0.0.1:8734"), no trailing slash.

#include <string>

#include "demo/catalogue.h"

namespace demo {

std::string thumbnail_path(int id);              // "/img/thumb/ID.png"
std::string preview_path(int id, int number);    // "/img/preview/ID-N.jpg", N from 1
std::string detail_path(int id);                 // "/theme/ID.html"
std::string download_path(int id);               // "/download/ID.zip"
inline constexpr const char* kPlaceholderPath = "/img/placeholder.png";

std::string listing_page(const Catalogue& catalogue, Listing listing, int page,
                         const std::string& origin);
std::string detail_page(const Theme& theme, const std::string& origin);
std::string not_found_page();

}  // namespace demo
