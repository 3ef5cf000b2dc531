// The start window's kit controls, each laid over its placeholder's rectangle.

#include <string_view>

#include "catalogue/catalogue.h"
#include "resources/pictures.h"
#include "resources/texts.h"
#include "runtime/window.h"
#include "shared/globals.h"
#include "shared/placeholders.h"

namespace {

using kit::Alignment;
using kit::BorderStyle;
using kit::TextEffect;

// Read at build time, so that moving a placeholder in the form moves its kit control.
kit::Rect placeholder(std::string_view name) { return placeholder_rect(catalogue_window, name); }

// The card number selects both the box and its bytes, so it must be 1 to 5; slot 0 of these arrays
// stays unused. The box starts with whatever card_picture_bytes holds for the card at this moment,
// and show_sheet_locked fills the cards later. Stretching makes a picture of any size fill the
// placeholder's rectangle.
void create_card_picture(int card, std::string_view name) {
  card_pictures[card]->CreatePictureBox({.window = catalogue_hwnd,
                                         .rect = placeholder(name),
                                         .picture = card_picture_bytes[card],
                                         .draw_mode = kit::DrawMode::kStretched,
                                         .border_style = BorderStyle::kFrame});
}

// All five captions start with the same text, since no listing row is known while the window is
// being built. The fields named here must keep the order in which the kit's structure declares
// them, as designated initialisers require; this holds for the other Create calls too.
void create_card_caption(int card, std::string_view name) {
  card_captions[card]->CreateButton({.window = catalogue_hwnd,
                                     .rect = placeholder(name),
                                     .text = txt::caption_initial,
                                     .text_colour = kit::ToArgb(0xFFFFFF, 0xDE),
                                     .font = {.size = 12},
                                     .text_effect = TextEffect::kGlow,
                                     .effect_colour = kit::ToArgb(0x000000, 0xDF),
                                     .corner_radius = 7,
                                     .visible = true});
}

// The page, sheet and jump buttons: dark text with the kit's own glow colour and corners.
void create_command_button(kit::ExButton& button, std::string_view name, const rt::Text& text) {
  // effect_colour, corner_radius and font are left out on purpose of the shared look: a field not
  // named here keeps the default from the kit's structure. Setting one here changes all five
  // command buttons at once.
  button.CreateButton({.window = catalogue_hwnd,
                       .rect = placeholder(name),
                       .text = text,
                       .text_colour = kit::ToArgb(0x000000, 0xDE),
                       .text_effect = TextEffect::kGlow,
                       .visible = true});
}

// Only the font's style is set, so its size stays at the kit's default, the reverse of the card
// captions, which set the size and leave the style.
void create_listing_label(kit::ExLabel& label, std::string_view name, const rt::Text& text) {
  label.CreateLabel({.window = catalogue_hwnd,
                     .rect = placeholder(name),
                     .text = text,
                     .text_colour = kit::ToArgb(0xFFFFFF, 0xDE),
                     .font = {.style = 1},
                     .text_effect = TextEffect::kGlow,
                     .effect_colour = kit::ToArgb(0x0000FF, 0x32),
                     .alignment = Alignment::kCentred});
}

// The three numbers choose built-in pictures for the normal, hover and pressed states, in that
// order; the front listing button, for instance, passes 1, 2 and 3. This control takes its
// rectangle as four separate values and its pictures through calls after creation, so the handle
// and position come first.
void create_listing_button(kit::ExPictureButton& button, std::string_view name, int normal,
                           int hover, int pressed) {
  const kit::Rect r = placeholder(name);
  button.CreateButton(catalogue_hwnd, r.left, r.top, r.width, r.height);
  button.PictureMode(1);  // stretched
  button.NormalPicture(res::builtin_button_picture(normal));
  button.HoverPicture(res::builtin_button_picture(hover));
  button.PressedPicture(res::builtin_button_picture(pressed));
}

void attach_catalogue_host() {
  const int title_flags = kit::kTitleIcon | kit::kTitleText | kit::kTitleClose |
                          kit::kTitleExtraButton | kit::kTitleMinimise;
  // The controls take their rectangles once, while the window is built, and nothing here lays them
  // out again, so the window is not resizable.
  catalogue_host->Attach({.window = catalogue_hwnd,
                          .background_picture = background_picture,
                          .title_flags = title_flags,
                          .opacity = 252,
                          .background_mode = 1,
                          .corner_roundness = 7,
                          .animated_states = true,
                          .resizable = false,
                          .blur_behind = true});
}

// The sheet counter and the page counter.
void create_counter_labels() {
  // Both counters start from fixed texts and do not read current_sheet or current_page, so a
  // change to the starting sheet or page has to be made in these texts as well.
  sheet_label->CreateLabel({.window = catalogue_hwnd,
                            .rect = placeholder("标签_当前张数"),
                            .text = txt::sheet_label_initial,
                            .text_colour = kit::ToArgb(0xFFFFFF, 0xDE),
                            .text_effect = TextEffect::kGlow,
                            .effect_colour = kit::ToArgb(0x00FF00, 0xDE),
                            .alignment = Alignment::kCentred});
  page_label->CreateLabel({.window = catalogue_hwnd,
                           .rect = placeholder("标签_当前页码"),
                           .text = txt::page_label_initial,
                           .text_colour = kit::ToArgb(0xFFFFFF, 0xDE),
                           .text_effect = TextEffect::kGlow});
}

// The box's starting text is separate from the page counter's, so the two must be kept in step by
// hand. It is limited to one line because it holds a page number.
void create_page_box() {
  page_box->CreateEdit({.window = catalogue_hwnd,
                        .rect = placeholder("编辑框_当前页码"),
                        .text = txt::page_box_initial,
                        .multi_line = false,
                        .input_mode = 0,
                        .border_style = BorderStyle::kFrame,
                        .visible = true});
}

}  // namespace

// Builds the whole window in one pass: handle, host, controls, click handler, then display. The
// kit objects must already have been allocated by create_globals, because every step here
// dereferences them, and the form must already have its window, because the handle is read from
// it. The rectangles come from the placeholders as they are now, so moving a placeholder
// afterwards does not move its control.
void build_catalogue_controls() {
  // This has to come first: the host and each create function read catalogue_hwnd instead of
  // taking the handle as a parameter.
  catalogue_hwnd = rt::get_window_handle(catalogue_window);
  attach_catalogue_host();

  // The empty first entry lines the names up with the card numbers, so card 1 finds its name at
  // index 1. The strings are lookup keys for the form's placeholders and must match the names
  // there exactly; renaming a placeholder in the form means changing it here too.
  static const char* const kPictureNames[] = {"", "图片框1", "图片框2", "图片框3", "图片框4",
                                              "图片框5"};
  static const char* const kCaptionNames[] = {"", "按钮1", "按钮2", "按钮3", "按钮4", "按钮5"};
  for (int card = 1; card <= 5; ++card) create_card_picture(card, kPictureNames[card]);
  for (int card = 1; card <= 5; ++card) create_card_caption(card, kCaptionNames[card]);

  create_command_button(*previous_page_button, "按钮_上一页", txt::previous_page);
  create_command_button(*next_page_button, "按钮_下一页", txt::next_page);
  create_command_button(*previous_sheet_button, "按钮_上一张", txt::previous_sheet);
  create_command_button(*next_sheet_button, "按钮_下一张", txt::next_sheet);
  create_command_button(*jump_button, "按钮_跳转", txt::jump);

  create_counter_labels();
  create_listing_label(*newest_listing_label, "标签_新品推荐", txt::newest_label);
  create_listing_label(*popular_listing_label, "标签_热门排行", txt::popular_label);
  create_listing_label(*front_listing_label, "标签_首页", txt::front_label);

  // Each button takes the placeholder of its own listing, and its matching label was created above
  // from a separate one, so moving a listing entry in the form means moving both placeholders.
  create_listing_button(*front_listing_button, "图形按钮_首页", 1, 2, 3);
  create_listing_button(*popular_listing_button, "图形按钮_热门排行", 4, 5, 6);
  create_listing_button(*newest_listing_button, "图形按钮_新品推荐", 6, 7, 8);

  create_page_box();

  // The handler is set before the window is shown, so it is in place by the time the user can
  // click. One handler serves the whole host, and it tells the controls apart by the control id it
  // is given.
  catalogue_host->SetClickHandler(catalogue_click_adapter);
  // Showing comes after the last control is created, so the opening animation starts on a complete
  // window. The closing animation is only registered here, for later use.
  catalogue_host->ShowAnimated(kit::Animation::kZoom);
  catalogue_host->SetCloseAnimation(kit::Animation::kSwell);
}
