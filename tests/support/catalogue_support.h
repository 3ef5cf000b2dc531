#pragma once
// Starting the program's start window in a test process, against the tests' store, and small
// helpers to drive and read it.

#include <QBuffer>
#include <QImage>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "kit/kit.h"
#include "resources/texts.h"
#include "runtime/table.h"
#include "runtime/thread.h"
#include "runtime/window.h"
#include "shared/globals.h"
#include "shared/startup.h"
#include "tests/support/store_fixture.h"
#include "tests/support/ui.h"
#include "tests/support/wait.h"

// Points the program at another store than the build setting; call before the start window
// is loaded. Defined in the catalogue window's sources, declared only here.
void use_store_base_url_for_tests(const rt::Text& address);

namespace catalogue_test {

// The store and the start window, started once per test process (as image_entry does, but
// the test drives the events instead of the message loop).
inline store_test::StoreFixture& program_store() {
  static store_test::StoreFixture* store = [] {
    test_support::init_ui_runtime();
    auto* fixture = new store_test::StoreFixture;
    use_store_base_url_for_tests(fixture->base_url());
    create_globals();
    kit::InitKit();
    rt::load_start_window(catalogue_window);
    return fixture;
  }();
  return *store;
}

// One theme card of a listing page, UTF-8 as the store serves it.
struct Card {
  std::string link, name, thumbnail, charge;
};

// The store's markup for one card; `with_charge` false leaves out the charge span.
inline std::string card_markup(const Card& card, bool with_charge = true) {
  std::string markup = "<li>\n<div class=\"thumb\">\n  <a href=\"" + card.link + "\" title=\"" +
                       card.name + "\"><b><img data-original=\"" + card.thumbnail +
                       "\" src=\"/img/blank.gif\" alt=\"\"></b></a>\n</div>\n";
  if (with_charge) markup += "<p><span class=\"price\">" + card.charge + "</span></p>\n";
  return markup + "</li>\n";
}

inline std::string listing_page(const std::vector<Card>& cards) {
  std::string page = "<html><head><meta charset=\"utf-8\"></head><body><ul>\n";
  for (const auto& card : cards) page += card_markup(card);
  return page + "</ul></body></html>\n";
}

// A small PNG whose colour tells its number, as a store's thumbnail.
inline std::string thumbnail_png(int number) {
  QImage image(6, 8, QImage::Format_RGB32);
  image.fill(QColor::fromHsv((number * 37) % 360, 200, 100 + number % 150));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The caption a card shows for a theme name and a charge text (system texts).
inline rt::Text caption_of(const rt::Text& name, const rt::Text& charge) {
  return txt::caption_name_prefix + name + " " + txt::caption_charge_prefix + charge;
}
inline rt::Text sheet_counter(int sheet) {
  return txt::sheet_counter_prefix + rt::int_to_text(sheet);
}

inline QPoint centre_of(const kit::ExControl& control) {
  const kit::Rect r = control.rect();
  return {r.left + r.width / 2, r.top + r.height / 2};
}
inline void click(const kit::ExControl& control) {
  test_support::click_at(catalogue_window, centre_of(control));
}

// Waits until every listing load has ended.
inline bool wait_for_loads(int timeout_ms = 10000) {
  return test_support::wait_until([] { return rt::running_thread_count() == 0; }, timeout_ms);
}

inline std::vector<std::string> listing_targets(const store_test::StoreFixture& store) {
  std::vector<std::string> listings;
  for (const auto& target : store.targets())
    if (target.rfind("/compound", 0) == 0) listings.push_back(target);
  return listings;
}

}  // namespace catalogue_test
