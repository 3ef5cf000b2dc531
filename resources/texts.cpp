// Compiled with -fexec-charset=GB18030: the literals below become system texts.
#include "resources/texts.h"

namespace txt {

// Supplies the fixed texts of the start and detail windows: labels, starting texts, URL paths, and
// non-greedy patterns that capture links, titles and images from HTML. Each constant gets external
// linkage from its extern declaration in texts.h; a namespace-level const without one stays local
// to this translation unit, so a new text needs an entry in both.
const Text catalogue_title = "Quorvane  ByBrenmoor网络";
const Text form_newest = "新品推荐", form_popular = "热门排行", form_front = "首页",
           form_previous_sheet = "上一张", form_next_sheet = "下一张",
           form_sheet_label = "当前张数：6", form_page_label = "当前页码：",
           form_page_box = "编辑框-当前页码", form_jump = "跳转", form_previous_page = "上一页",
           form_next_page = "下一页";
const Text column_serial = "序号：", column_detail_link = "进入下载地址：",
           column_theme_name = "皮肤名称", column_thumbnail = "图片地址",
           column_charge = "收费情况";
const Text caption_initial = "是否免费 + 皮肤名称";
const Text sheet_label_initial = "当前张数：99";
const Text page_label_initial = "当前页码：99";
const Text newest_label = "新品推荐：", popular_label = "热门排行：", front_label = "首页：";
const Text page_box_initial = "99";
const Text previous_page = "上一页", next_page = "下一页", previous_sheet = "上一张",
           next_sheet = "下一张", jump = "跳转";
const Text sheet_counter_prefix = "当前张数：";
const Text caption_name_prefix = "皮肤名称：";
const Text caption_charge_prefix = "收费情况：";
const Text free_charge = "免费";
// A page number goes between prefix and suffix: "/compound?page=", "3" and "&sort=Hot" join to
// "/compound?page=3&sort=Hot".
const Text path_front = "/compound", path_newest_first = "/compound?page=1&sort=New",
           path_popular_first = "/compound?page=1&sort=Hot", path_page_prefix = "/compound?page=",
           suffix_newest = "&sort=New", suffix_popular = "&sort=Hot";
// Groups count by position: 2 is the link, 3 the title, 8 the span's text. Adding or removing one
// renumbers those after it.
const Text card_pattern =
    "<div class=\"thumb\">(.*?)<a href=\"(.*?)\" title=\"(.*?)\"><b><img(.*?)=\"(.*?)\" "
    "src=(.*?)<span class=\"(.*?)\">(.*?)</span>";

const Text detail_title = "主题详情：";
const Text loading_title = "正在努力加载，窗口暂时被禁止，加载完成后自行解锁，请稍后...";
const Text form_introduction = "皮肤简介：", form_previous_preview = "上一张",
           form_next_preview = "下一张", form_resource_info = "资源信息：",
           form_counter = "当前页数", form_address = "编辑框_下载地址", form_download = "下载",
           column_preview_link = "图片地址：";
const Text counter_initial = "当前张数：1/10";
const Text resource_info_initial = "资源信息,正在加载，请稍后..";
const Text address_initial = "下载地址:";
const Text introduction_initial = "主题简介:";
const Text download = "下载";
const Text introduction_prefix = "主题简介：";
const Text basic_info_prefix = "基本信息：";
const Text line_break = "\r\n";
const Text no_download_manager = "您还没有安装迅雷";
const Text notice_title = "提示";
// These must equal the ProgID registered in runtime/automation.cpp and the names
// Aria2Agent::invoke compares; a different method name is silently ignored there.
const Text download_prog_id = "ThunderAgent.Agent", add_task = "AddTask",
           commit_tasks = "CommitTasks";
const Text preview_block_pattern = "<div>(.*?)<div>";
// The final \r is part of the match, so a tag followed directly by \n is passed over.
const Text preview_image_pattern = "<img src=\"(.*?)\" alt=\"\" />\r";
const Text data_src_image_pattern = "\" data-src=\"(.*?)\" alt=\"\" />";
const Text download_link_pattern = "class=\"download-pc J_Download\" href=\"(.*?)\">";
// Of the 23 groups, 5 is the heading and 7, 10, 13, 16, 19 and 22 hold the six spans' texts.
const Text detail_info_pattern =
    "<div class=\"mod detail-infos\">(.*?)<div>(.*?)</div>(.*?)<div class=\"mod userinfos\">"
    "(.*?)<h3>(.*?)</h3>(.*?)<span>(.*?)</span>(.*?)<br />(.*?)<span>(.*?)</span>(.*?)<br />"
    "(.*?)<span>(.*?)</span>(.*?)<br />(.*?)<span>(.*?)</span>(.*?)<br />(.*?)<span>(.*?)"
    "</span>(.*?)<br />(.*?)<span>(.*?)</span>(.*?)</div>";

}  // namespace txt
