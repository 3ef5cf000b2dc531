/*
 * Turns a request target into a reply. The target is split at the first "?", and the path picks
 * the handler for a listing, a detail page, a picture or a download. Each handler parses its part
 * strictly and looks the theme up in the catalogue; whatever does not fit ends in the same
 * not-found reply. The only state that changes between requests is the picture cache, which does
 * its own locking.
 */
#include "demo/store.h"

#include <algorithm>
#include <cctype>

#include "demo/archive.h"
#include "demo/markup.h"

namespace demo {
namespace {

bool starts_with(const std::string& s, const std::string& prefix) {
  // When `s` is shorter than the prefix, compare takes what there is and reports a difference, so
  // no length check is needed.
  return s.compare(0, prefix.size(), prefix) == 0;
}

bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  // Unsigned, because isdigit is undefined for negative values, which the bytes of UTF-8 text can
  // have as plain char.
  for (unsigned char c : s)
    if (!std::isdigit(c)) return false;
  return true;
}

// A decimal number written the plain way (no sign, no leading zero), within [low, high];
// -1 otherwise.
int plain_number(const std::string& s, int low, int high) {
  // At most six digits reach stoi, so it can neither overflow nor throw. "7" passes, "007" and
  // "+7" do not.
  if (!all_digits(s) || s.size() > 6 || (s.size() > 1 && s[0] == '0')) return -1;
  const int value = std::stoi(s);
  return value >= low && value <= high ? value : -1;
}

// "ID" followed by `suffix` with ID a theme of the catalogue; 0 otherwise.
int theme_id(const std::string& text, const std::string& suffix) {
  // The text must be longer than the suffix, so ".html" alone has no ID. With an empty suffix the
  // whole text is the ID.
  if (text.size() <= suffix.size() || text.compare(text.size() - suffix.size(), suffix.size(), suffix))
    return 0;
  // The -1 of a bad number becomes 0, which callers pass straight to the catalogue, relying on it
  // to return null.
  return std::max(0, plain_number(text.substr(0, text.size() - suffix.size()), kFirstId,
                                  kFirstId + kThemeCount - 1));
}

Reply ok(std::string body, std::string content_type) {
  Reply r;
  r.status = 200;
  r.body = std::move(body);
  r.content_type = std::move(content_type);
  return r;
}

// Status and content type are left at Reply's defaults, 404 and HTML.
Reply not_found() {
  Reply r;
  r.body = not_found_page();
  return r;
}

}  // namespace

// Addresses in pages point back at the host the client used, when that is this machine's
// loopback: any other Host header is not echoed into the markup.
std::string Store::origin(const std::string& host) const {
  const std::string fallback = "http://127.0.0.1:" + std::to_string(port_);
  std::string name = host, port;
  const size_t colon = host.rfind(':');
  // In "[::1]:8734" the last colon follows the bracket and splits off the port. In "[::1]" a
  // bracket still follows it, so it belongs to the address and the name stays whole.
  if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
    name = host.substr(0, colon);
    port = host.substr(colon + 1);
    // An empty port, as in "localhost:", fails here as well.
    if (plain_number(port, 1, 65535) < 0) return fallback;
  }
  if (name != "127.0.0.1" && name != "localhost" && name != "[::1]") return fallback;
  // The client's own port is kept, even where it differs from `port_`.
  return "http://" + host;
}

Reply Store::answer(const std::string& target, const std::string& host) {
  const size_t question = target.find('?');
  const std::string path = target.substr(0, question);
  const bool has_query = question != std::string::npos;
  const std::string query = has_query ? target.substr(question + 1) : std::string();

  // "/compound?" with nothing after it reaches listing as an empty query and gives the front page.
  if (path == "/compound") return listing(has_query ? query : std::string(), host);
  // The listing is the only address that takes a query; elsewhere even a bare "?" is refused.
  if (has_query) return not_found();
  // The numbers cut off here and below are the lengths of the prefixes just matched.
  if (starts_with(path, "/theme/")) return detail(path.substr(7), host);
  if (starts_with(path, "/img/")) return picture(path.substr(5));
  if (starts_with(path, "/download/")) return download(path.substr(10));
  return not_found();
}

// "/compound", "/compound?page=N" and "/compound?page=N&sort=New|Hot", N from 1 to 30; any
// other form or order of the query is not a page of the store.
Reply Store::listing(const std::string& query, const std::string& host) const {
  Listing listing = Listing::Front;
  int page = 1;
  if (!query.empty()) {
    if (!starts_with(query, "page=")) return not_found();
    std::string number = query.substr(5);
    const size_t amp = number.find('&');
    if (amp != std::string::npos) {
      // From "page=3&sort=Hot", `number` is "3&sort=Hot". The sort part must be copied before the
      // resize cuts it down to "3". A further parameter stays in `sort`, matches neither name and
      // is refused.
      const std::string sort = number.substr(amp + 1);
      number.resize(amp);
      if (sort == "sort=New")
        listing = Listing::Newest;
      else if (sort == "sort=Hot")
        listing = Listing::Popular;
      else
        return not_found();
    }
    page = plain_number(number, 1, kPages);
    if (page < 0) return not_found();
  }
  return ok(listing_page(catalogue_, listing, page, origin(host)), "text/html; charset=utf-8");
}

Reply Store::detail(const std::string& rest, const std::string& host) const {
  const Theme* theme = catalogue_.find(theme_id(rest, ".html"));
  if (!theme) return not_found();
  return ok(detail_page(*theme, origin(host)), "text/html; charset=utf-8");
}

// Not const, unlike the other handlers, because drawing fills the picture cache.
Reply Store::picture(const std::string& rest) {
  if (rest == "placeholder.png") return ok(pictures_.placeholder(), "image/png");
  if (starts_with(rest, "thumb/")) {
    const Theme* theme = catalogue_.find(theme_id(rest.substr(6), ".png"));
    if (theme) return ok(pictures_.thumbnail(*theme), "image/png");
  } else if (starts_with(rest, "preview/")) {
    const std::string stem = rest.substr(8);  // "ID-N.jpg"
    // For "12-3.jpg" the ID is "12" and the tail "3.jpg".
    const size_t dash = stem.find('-');
    const Theme* theme =
        dash == std::string::npos ? nullptr : catalogue_.find(theme_id(stem.substr(0, dash), ""));
    if (theme) {
      const std::string tail = stem.substr(dash + 1);
      if (tail.size() > 4 && tail.compare(tail.size() - 4, 4, ".jpg") == 0) {
        // The upper bound is the theme's own preview count, so numbers beyond it are neither drawn
        // nor cached.
        const int n = plain_number(tail.substr(0, tail.size() - 4), 1, 5 + theme->extra_previews);
        if (n > 0) return ok(pictures_.preview(*theme, n), "image/jpeg");
      }
    }
  }
  return not_found();
}

Reply Store::download(const std::string& rest) const {
  const Theme* theme = catalogue_.find(theme_id(rest, ".zip"));
  if (!theme) return not_found();
  const std::string id = std::to_string(theme->id);
  const std::string ini = "[Theme]\r\nId=" + id + "\r\nName=" + theme->name + "\r\nVersion=" +
                          theme->version + "\r\nAuthor=" + theme->author + "\r\n";
  const std::string readme = "Demo theme " + id + ". The store and its themes are invented.\r\n";
  // The archive is built anew for each request, with both files in one folder named after the ID.
  Reply r = ok(make_zip({{"theme-" + id + "/theme.ini", ini}, {"theme-" + id + "/readme.txt", readme}}),
               "application/zip");
  // The file name is made from the numeric ID, so it needs no escaping inside the quotes.
  r.headers.emplace_back("Content-Disposition", "attachment; filename=\"theme-" + id + ".zip\"");
  return r;
}

}  // namespace demo
