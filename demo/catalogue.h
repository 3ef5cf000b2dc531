#pragma once
// The demo store's invented catalogue: every theme and the three listings are derived from
// fixed numbers, so the store serves the same bytes on every run.

#include <optional>
#include <string>
#include <vector>

namespace demo {

struct Theme {
  int id = 0;
  std::string name;          // UTF-8, e.g. "青竹清风 Bamboo"
  std::string charge;        // "免费", "5元", "VIP", ...
  std::string charge_class;  // class of the charge span: "free", "price" or "vip"
  std::string updated;       // "2023-04-17"
  int downloads = 0;
  int extra_previews = 0;    // lazily loaded previews after the first five (0 to 9)
  std::string size, version, author, rating;
  std::string introduction;
};

enum class Listing { Front, Newest, Popular };

constexpr int kPages = 30;
constexpr int kThemesPerPage = 36;
constexpr int kFirstId = 1001;
constexpr int kThemeCount = 1200;  // more than one listing shows (30 x 36)

class Catalogue {
 public:
  Catalogue();
  // The theme with this id, or nothing.
  const Theme* find(int id) const;
  // The themes of page `page` (1 to kPages) of a listing, in the order shown.
  std::vector<const Theme*> page(Listing listing, int page) const;

 private:
  std::vector<Theme> themes_;  // by id - kFirstId
  std::vector<int> front_, newest_, popular_;  // indexes into themes_, in listing order
};

}  // namespace demo
