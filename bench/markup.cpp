/*
 * Builds store pages as strings from fixed markup, so the same arguments give the same bytes on
 * every run. A listing page is the head, numbered cards and the foot; a detail page puts its
 * preview, download and information blocks between the same head and foot. listing_page takes its
 * card count from listing_cards, so the two agree. The benchmarks search these pages with
 * patterns, so changing tags or their order can change what is found.
 */
#include "bench/markup.h"

namespace bench {
namespace {

// Names go into attributes and text as they stand, so an ampersand must already be an entity here.
// card picks by number % 8, so a name added to the list also needs a new divisor.
const char* const kNames[] = {"青竹清风 Bamboo", "星空物语",  "樱花烂漫·Sakura", "夏日海风",
                              "秋叶 &amp; 晨曦",  "冰雪奇境 07", "山水墨韵",       "萌猫日记"};
const char* const kCharges[][2] = {{"free", "免费"}, {"price", "5元"}, {"vip", "VIP"}};

std::string head() {
  return "<!DOCTYPE html>\r\n<html lang=\"zh-CN\">\r\n<head>\r\n<meta charset=\"utf-8\" />\r\n"
         "<title>热门排行 第1页 - 七彩主题园</title>\r\n"
         "<link rel=\"stylesheet\" href=\"/static/site.css\" />\r\n</head>\r\n<body>\r\n"
         "<div class=\"header\">\r\n<div class=\"logo\"><a href=\"/compound\">七彩主题园</a>"
         "</div>\r\n<ul class=\"nav\">\r\n<li><a href=\"/compound\">精选</a></li>\r\n"
         "<li><a href=\"/compound?page=1&amp;sort=New\">最新</a></li>\r\n"
         "<li><a href=\"/compound?page=1&amp;sort=Hot\">热门</a></li>\r\n</ul>\r\n</div>\r\n"
         "<div class=\"main\">\r\n<ul class=\"theme-list\">\r\n";
}

std::string foot() {
  return "</ul>\r\n<div class=\"pages\">\r\n<em class=\"cur\">1</em>\r\n"
         "<a href=\"/compound?page=2&amp;sort=Hot\">2</a>\r\n</div>\r\n</div>\r\n"
         "<div class=\"footer\">\r\n<p class=\"copy\">&copy; 2024 七彩主题园 演示站点</p>\r\n"
         "</div>\r\n</body>\r\n</html>\r\n";
}

// Names repeat every 8 cards and charges every 3, so a pairing returns after 24. Card 9, for
// example, has id 10009, the second name and the first charge.
std::string card(size_t number) {
  const std::string id = std::to_string(10000 + number);
  const std::string name = kNames[number % 8];
  const auto& charge = kCharges[number % 3];
  const std::string detail = "/theme/" + id + ".html";
  // The charge span stays ahead of the count span, because a search running on from the thumb
  // block meets the first span as the charge. The count is reduced before 1000 is added, which
  // keeps it within 1000 to 9999: card 1300 gives 9100 % 9000 + 1000 = 1100.
  return "<li class=\"item\">\r\n<div class=\"thumb\">\r\n<a href=\"" + detail + "\" title=\"" +
         name + "\"><b><img data-original=\"http://127.0.0.1:8734/img/thumb/" + id +
         ".png\" src=\"http://127.0.0.1:8734/img/placeholder.png\" alt=\"" + name +
         "\" width=\"224\" height=\"288\" /></b></a>\r\n</div>\r\n<div class=\"info\">\r\n"
         "<p class=\"name\"><a href=\"" + detail + "\">" + name + "</a></p>\r\n"
         "<p class=\"meta\"><span class=\"" + charge[0] + "\">" + charge[1] +
         "</span> <span class=\"count\">" + std::to_string(1000 + number * 7 % 9000) +
         "次下载</span></p>\r\n<p class=\"desc\">清新淡雅的配色，精心绘制的图标与壁纸，"
         "适合喜欢简洁风格的你。支持多种分辨率，安装后即刻焕然一新。</p>\r\n"
         "<p class=\"tags\"><a href=\"/tag/1\">清新</a> <a href=\"/tag/2\">风景</a> "
         "<a href=\"/tag/3\">可爱</a></p>\r\n</div>\r\n</li>\r\n";
}

}  // namespace

// Cards differ in length, so they are built and measured one by one instead of dividing. The total
// overshoots size by less than one card, and a size no larger than head and foot together gives 0
// cards.
size_t listing_cards(size_t size) {
  const size_t frame = head().size() + foot().size();
  size_t cards = 0, used = frame;
  while (used < size) used += card(cards++).size();
  return cards;
}

std::string listing_page(size_t size) {
  std::string page = head();
  // The last card can carry the page past size, so the reservation leaves some room beyond it.
  page.reserve(size + 4096);
  const size_t cards = listing_cards(size);
  for (size_t i = 0; i < cards; ++i) page += card(i);
  return page + foot();
}

std::string detail_page(const std::vector<std::string>& src_links,
                        const std::vector<std::string>& data_src_links) {
  // The head leaves the theme list open, so it is closed here, empty, before the detail block.
  std::string page = head() + "</ul>\r\n<div class=\"detail-main\">\r\n"
                              "<div class=\"preview-box\" id=\"J_Preview\">\r\n<div>\r\n";
  // Links are inserted unescaped, so they must not contain a double quote.
  for (const std::string& link : src_links) page += "<img src=\"" + link + "\" alt=\"\" />\r\n";
  for (const std::string& link : data_src_links)
    page += "<img class=\"lazy\" data-src=\"" + link + "\" alt=\"\" />\r\n";
  page += "</div>\r\n<div>\r\n<p class=\"preview-tip\">预览图</p>\r\n</div>\r\n</div>\r\n"
          "<a class=\"download-pc J_Download\" href=\"/download/10001.zip\">下载到电脑</a>\r\n"
          "<div class=\"mod detail-infos\"><h3>主题简介</h3><div>清新淡雅的配色。</div></div>\r\n"
          "<div class=\"mod userinfos\"><h3>基本信息</h3><span>大小：</span>12.5MB<br />"
          "<span>版本：</span>1.0<br /><span>作者：</span>阿木<br /><span>更新：</span>"
          "2024-01-02<br /><span>下载：</span>1234次<br /><span>评分：</span>4.5</div>\r\n"
          "</div>\r\n";
  return page + foot();
}

}  // namespace bench
