/*
 * Builds the store's HTML pages as strings, each by appending pieces from top to bottom. Both
 * store pages open with the shared head and end with the shared foot, which closes the body and
 * html tags that head leaves open. Between them a listing page puts one card for each theme the
 * catalogue returns and a pager, and a detail page puts the previews and the theme's data. Links
 * stay relative to the host, while picture addresses get `origin` in front. Theme texts go into
 * the markup as they stand, and nothing is kept between calls.
 */
#include "demo/markup.h"

#include <algorithm>
#include <string_view>

namespace demo {
namespace {

constexpr const char* kStoreName = "七彩主题园";

// Serves both the page title and the current tab, so the two agree. Front has no case of its own
// and takes the default.
const char* listing_title(Listing listing) {
  switch (listing) {
    case Listing::Newest: return "最新主题";
    case Listing::Popular: return "热门排行";
    default: return "精选主题";
  }
}

// Address of a listing page as the store links it (in an attribute, so "&" is "&amp;").
std::string listing_href(Listing listing, int page) {
  // The front listing's first page has the bare address; its page 2 is "/compound?page=2". The
  // sorted listings carry the page number even for page 1.
  if (listing == Listing::Front) return page == 1 ? "/compound" : "/compound?page=" + std::to_string(page);
  // `page` must come before `sort`: Store::listing accepts the query in that order only.
  return "/compound?page=" + std::to_string(page) +
         (listing == Listing::Newest ? "&amp;sort=New" : "&amp;sort=Hot");
}

std::string head(const std::string& title) {
  return "<!DOCTYPE html>\r\n<html lang=\"zh-CN\">\r\n<head>\r\n<meta charset=\"utf-8\" />\r\n"
         "<title>" + title + " - " + kStoreName + "</title>\r\n"
         "<link rel=\"stylesheet\" href=\"/static/site.css\" />\r\n</head>\r\n<body>\r\n"
         "<div class=\"header\">\r\n<div class=\"logo\"><a href=\"/compound\">" + kStoreName +
         "</a></div>\r\n<ul class=\"nav\">\r\n"
         "<li><a href=\"/compound\">精选</a></li>\r\n"
         "<li><a href=\"/compound?page=1&amp;sort=New\">最新</a></li>\r\n"
         "<li><a href=\"/compound?page=1&amp;sort=Hot\">热门</a></li>\r\n</ul>\r\n"
         "<form class=\"search\" action=\"/search\"><input type=\"text\" name=\"q\" "
         "placeholder=\"搜索主题\" /></form>\r\n</div>\r\n";
}

std::string foot() {
  return "<div class=\"footer\">\r\n<p class=\"links\"><a href=\"/about\">关于我们</a> | "
         "<a href=\"/help\">帮助中心</a></p>\r\n<p class=\"copy\">&copy; 2024 " +
         std::string(kStoreName) + " 演示站点，内容均为虚构</p>\r\n</div>\r\n</body>\r\n</html>\r\n";
}

// The thumbnail's address stands in `data-original`, while `src` holds the shared placeholder.
// Whoever reads the card for its picture must take the former. The theme's name appears three
// times: as link title, as alt text and as the visible link.
std::string card(const Theme& t, const std::string& origin) {
  const std::string detail = detail_path(t.id);
  return "<li class=\"item\">\r\n<div class=\"thumb\">\r\n"
         "<a href=\"" + detail + "\" title=\"" + t.name + "\"><b><img data-original=\"" + origin +
         thumbnail_path(t.id) + "\" src=\"" + origin + kPlaceholderPath + "\" alt=\"" + t.name +
         "\" width=\"224\" height=\"288\" /></b></a>\r\n</div>\r\n"
         "<div class=\"info\">\r\n<p class=\"name\"><a href=\"" + detail + "\">" + t.name +
         "</a></p>\r\n<p class=\"meta\"><span class=\"" + t.charge_class + "\">" + t.charge +
         "</span> <span class=\"count\">" + std::to_string(t.downloads) +
         "次下载</span></p>\r\n</div>\r\n</li>\r\n";
}

std::string pager(Listing listing, int page) {
  std::string out = "<div class=\"pages\">\r\n";
  // Left out on page 1, as the link to the next page is on the last, so the pager never links
  // outside 1 to kPages.
  if (page > 1) out += "<a class=\"prev\" href=\"" + listing_href(listing, page - 1) + "\">上一页</a>\r\n";
  // Up to two pages on either side, cut off at the ends: page 1 lists 1 to 3, page 10 lists 8 to
  // 12.
  for (int p = std::max(1, page - 2); p <= std::min(kPages, page + 2); ++p)
    out += p == page ? "<em class=\"cur\">" + std::to_string(p) + "</em>\r\n"
                     : "<a href=\"" + listing_href(listing, p) + "\">" + std::to_string(p) + "</a>\r\n";
  if (page < kPages) out += "<a class=\"next\" href=\"" + listing_href(listing, page + 1) + "\">下一页</a>\r\n";
  return out + "</div>\r\n";
}

}  // namespace

// The four path functions give addresses from the root, without a host. Store takes the same forms
// apart again, so a change here needs the matching change there.
std::string thumbnail_path(int id) { return "/img/thumb/" + std::to_string(id) + ".png"; }
std::string preview_path(int id, int number) {
  return "/img/preview/" + std::to_string(id) + "-" + std::to_string(number) + ".jpg";
}
std::string detail_path(int id) { return "/theme/" + std::to_string(id) + ".html"; }
std::string download_path(int id) { return "/download/" + std::to_string(id) + ".zip"; }

// `page` is used as given; Store::listing has already checked its range.
std::string listing_page(const Catalogue& catalogue, Listing listing, int page,
                         const std::string& origin) {
  std::string out = head(std::string(listing_title(listing)) + " 第" + std::to_string(page) + "页");
  out += "<div class=\"banner\"><div class=\"thumb-banner\"><img src=\"" + origin +
         kPlaceholderPath + "\" alt=\"\" /></div></div>\r\n";
  out += "<div class=\"main\">\r\n<div class=\"tabs\"><span class=\"tab-cur\">" +
         std::string(listing_title(listing)) + "</span></div>\r\n<ul class=\"theme-list\">\r\n";
  // The catalogue hands out pointers that are dereferenced unchecked, so it must not return a null
  // among them.
  for (const Theme* t : catalogue.page(listing, page)) out += card(*t, origin);
  out += "</ul>\r\n" + pager(listing, page) + "</div>\r\n";
  return out + foot();
}

std::string detail_page(const Theme& t, const std::string& origin) {
  std::string out = head(t.name);
  out += "<div class=\"crumbs\"><a href=\"/compound\">首页</a> &gt; <span class=\"cur\">" + t.name +
         "</span></div>\r\n<div class=\"detail-main\">\r\n"
         "<div class=\"preview-box\" id=\"J_Preview\">\r\n";
  // The preview block: everything between the page's first two bare <div> tags.
  out += "<div>\r\n";
  // Previews 1 to 5 are ordinary images with their address in `src`.
  for (int k = 1; k <= 5; ++k)
    out += "<img src=\"" + origin + preview_path(t.id, k) + "\" alt=\"\" />\r\n";
  // The rest carry theirs in `data-src`, so a pattern looking for `src=` alone must allow for
  // both. With extra_previews 3 this adds 6, 7 and 8; with 0 it adds none.
  for (int k = 6; k <= 5 + t.extra_previews; ++k)
    out += "<img class=\"lazy\" data-src=\"" + origin + preview_path(t.id, k) + "\" alt=\"\" />\r\n";
  // Closes the first bare <div>, opens and closes the second, then closes the preview box. Giving
  // either an attribute would move the cut.
  out += "</div>\r\n<div>\r\n<p class=\"preview-tip\">共 " + std::to_string(5 + t.extra_previews) +
         " 张预览图</p>\r\n</div>\r\n</div>\r\n";
  out += "<div class=\"detail-side\">\r\n<h1 class=\"title\">" + t.name + "</h1>\r\n"
         "<p class=\"charge\"><span class=\"" + t.charge_class + "\">" + t.charge + "</span></p>\r\n"
         "<a class=\"download-pc J_Download\" href=\"" + download_path(t.id) + "\">下载到电脑</a>\r\n"
         "<a class=\"download-phone\" href=\"" + detail_path(t.id) + "#qrcode\">手机扫码下载</a>\r\n";
  // The introduction has a bare <div> too, so this block must stay below the previews.
  out += "<div class=\"mod detail-infos\"><h3>主题简介</h3><div>" + t.introduction +
         "</div></div>\r\n";
  // Each value runs from its label's closing span to the next <br />, except the rating, which
  // ends at the closing </div>.
  out += "<div class=\"mod userinfos\"><h3>基本信息</h3>"
         "<span>大小：</span>" + t.size + "<br />"
         "<span>版本：</span>" + t.version + "<br />"
         "<span>作者：</span>" + t.author + "<br />"
         "<span>更新：</span>" + t.updated + "<br />"
         "<span>下载：</span>" + std::to_string(t.downloads) + "次<br />"
         "<span>评分：</span>" + t.rating + "</div>\r\n";
  out += "</div>\r\n</div>\r\n";
  return out + foot();
}

// Stands alone, without head and foot, so it has no store navigation.
std::string not_found_page() {
  return "<!DOCTYPE html>\r\n<html lang=\"zh-CN\">\r\n<head><meta charset=\"utf-8\" />"
         "<title>404</title></head>\r\n<body><p>页面不存在 (404)</p></body>\r\n</html>\r\n";
}

}  // namespace demo
