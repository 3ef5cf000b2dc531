#pragma once
// The program's own texts, as system texts (GB18030). texts.cpp is compiled with the system's
// code page as its execution character set, so each text is written once, as it reads.

#include "runtime/text.h"

namespace txt {
using rt::Text;

// Start window.
extern const Text catalogue_title;
extern const Text form_newest, form_popular, form_front, form_previous_sheet, form_next_sheet,
    form_sheet_label, form_page_label, form_page_box, form_jump, form_previous_page,
    form_next_page;
extern const Text column_serial, column_detail_link, column_theme_name, column_thumbnail,
    column_charge;
extern const Text caption_initial;      // "是否免费 + 皮肤名称"
extern const Text sheet_label_initial;  // "当前张数：99"
extern const Text page_label_initial;   // "当前页码：99"
extern const Text newest_label, popular_label, front_label;
extern const Text page_box_initial;  // "99"
extern const Text previous_page, next_page, previous_sheet, next_sheet, jump;
extern const Text sheet_counter_prefix;  // "当前张数："
extern const Text caption_name_prefix;   // "皮肤名称："
extern const Text caption_charge_prefix; // "收费情况："
extern const Text free_charge;           // "免费"
extern const Text path_front, path_newest_first, path_popular_first, path_page_prefix,
    suffix_newest, suffix_popular;
extern const Text card_pattern;

// Detail window.
extern const Text detail_title;    // "主题详情："
extern const Text loading_title;
extern const Text form_introduction, form_previous_preview, form_next_preview, form_resource_info,
    form_counter, form_address, form_download, column_preview_link;
extern const Text counter_initial;        // "当前张数：1/10"
extern const Text resource_info_initial;  // "资源信息,正在加载，请稍后.."
extern const Text address_initial;        // "下载地址:"
extern const Text introduction_initial;   // "主题简介:"
extern const Text download;               // "下载"
extern const Text introduction_prefix;    // "主题简介："
extern const Text basic_info_prefix;      // "基本信息："
extern const Text line_break;             // CR LF
extern const Text no_download_manager;    // "您还没有安装迅雷"
extern const Text notice_title;           // "提示"
extern const Text download_prog_id, add_task, commit_tasks;
extern const Text preview_block_pattern, preview_image_pattern, data_src_image_pattern,
    download_link_pattern, detail_info_pattern;

}  // namespace txt
