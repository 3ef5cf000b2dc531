/*
 * Invents the themes from their numbers alone and sorts them into three listings. The constructor
 * makes each theme by hashing its id, then builds the front, newest and popular orders as indexes
 * into the one theme list. Lookups by id and by page hand out pointers into that list, so they
 * hold only while the catalogue lives.
 */
#include "demo/catalogue.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace demo {
namespace {

uint64_t mix(uint64_t x) {  // splitmix64: a fixed, well-spread hash of the theme number
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The salt gives one theme several unrelated hashes: 1 for its name, 2 for its charge, 3 for the
// other varied details. Changing a salt changes the served data.
uint64_t hash(int id, int salt) { return mix(static_cast<uint64_t>(id) * 1000003u + salt); }

template <size_t N>
const char* pick(const std::array<const char*, N>& words, uint64_t h) {
  return words[h % N];
}

constexpr std::array<const char*, 24> kChinese = {
    "青竹清风", "星空", "樱花烂漫", "夏日海风", "秋叶", "冰雪奇境", "月光", "晨曦",
    "花语", "山水墨韵", "锦鲤", "萌猫", "极光", "古风", "糖果", "雨巷",
    "蒲公英", "烟火", "森林", "薰衣草", "熊猫", "琉璃", "梦境", "旅行"};
constexpr std::array<const char*, 24> kLatin = {
    "Bamboo", "Midnight", "Sakura", "Summer", "Autumn", "Frost", "Moonlight", "Dawn",
    "Blossom", "Ink", "Koi", "Kitty", "Aurora", "Classic", "Candy", "Rain",
    "Breeze", "Firework", "Forest", "Lavender", "Panda", "Crystal", "Dream", "Voyage"};
constexpr std::array<const char*, 8> kAuthors = {
    "青柠工作室", "Studio Lumen", "阿木", "PixelFox", "小鹿设计", "Nova Art", "橙子", "Ming"};
constexpr std::array<int, 6> kPrices = {1, 2, 3, 5, 8, 10};

// The remainder by 6 chooses the pattern, while shifted parts of the same hash choose the words.
// The two Latin words are picked separately and may be equal.
std::string theme_name(int id) {
  const uint64_t h = hash(id, 1);
  const char* cn = pick(kChinese, h >> 8);
  const char* latin = pick(kLatin, h >> 24);
  char buffer[128];
  switch (h % 6) {
    case 0: std::snprintf(buffer, sizeof buffer, "%s %s", cn, latin); break;
    case 1:
      // The shift leaves 24 bits, so the int is not negative and the number is 1 to 20.
      std::snprintf(buffer, sizeof buffer, "%s %s %02d", latin, cn, int(h >> 40) % 20 + 1);
      break;
    case 2: std::snprintf(buffer, sizeof buffer, "%s", cn); break;
    case 3:
      std::snprintf(buffer, sizeof buffer, "%s %s", latin, pick(kLatin, h >> 32));
      break;
    case 4: std::snprintf(buffer, sizeof buffer, "%s·%s", cn, latin); break;
    default:  // names with an entity, as the store writes an ampersand
      std::snprintf(buffer, sizeof buffer, "%s &amp; %s %s", latin, pick(kLatin, h >> 32), cn);
      break;
  }
  return buffer;
}

std::string date_text(int days_since_2019) {
  // Civil date from a day count (Howard Hinnant's algorithm), from 2019-01-01.
  long z = days_since_2019 + 17897 + 719468;  // 17897 days from 1970-01-01 to 2019-01-01
  const long era = z / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp < 10 ? mp + 3 : mp - 9;
  const long y = yoe + era * 400 + (m <= 2);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04ld-%02ld-%02ld", y, m, d);
  return buffer;
}

Theme make_theme(int id) {
  Theme t;
  t.id = id;
  t.name = theme_name(id);
  const uint64_t h = hash(id, 2);
  // Six remainders in ten are free, 8 is VIP, and 6, 7 and 9 get a price.
  switch (h % 10) {
    case 0: case 1: case 2: case 3: case 4: case 5:
      t.charge = "免费";
      t.charge_class = "free";
      break;
    case 8:
      t.charge = "VIP";
      t.charge_class = "vip";
      break;
    default:
      t.charge = std::to_string(kPrices[(h >> 8) % kPrices.size()]) + "元";
      t.charge_class = "price";
      break;
  }
  const uint64_t d = hash(id, 3);
  // Day 1999, the largest, is 2024-06-22.
  t.updated = date_text(static_cast<int>(d % 2000));
  const int spread = static_cast<int>((d >> 16) % 1000);
  // Squaring makes small counts common and large ones rare: 100 gives 2500 and 999 gives 249500,
  // before up to 499 is added.
  t.downloads = spread * spread / 4 + static_cast<int>((d >> 32) % 500);
  t.extra_previews = id % 10;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d.%dMB", int(d >> 40) % 9 + 1, int(d >> 44) % 10);
  t.size = buffer;
  std::snprintf(buffer, sizeof buffer, "%d.%d.%d", int(d >> 48) % 3 + 1, int(d >> 50) % 10,
                id % 7);
  t.version = buffer;
  t.author = pick(kAuthors, d >> 52);
  std::snprintf(buffer, sizeof buffer, "%d.%d分", int(d >> 56) % 3 + 3, int(d >> 58) % 10);
  t.rating = buffer;
  t.introduction = "「" + t.name + "」是一套精心设计的桌面主题，第 " + std::to_string(id) +
                   " 号。清新的配色与细腻的图标，让你的桌面焕然一新。"
                   "Includes wallpapers, icons and a matching colour scheme.";
  return t;
}

}  // namespace

Catalogue::Catalogue() {
  themes_.reserve(kThemeCount);
  // Index i holds id 1001 + i, which lets find subtract instead of searching.
  for (int i = 0; i < kThemeCount; ++i) themes_.push_back(make_theme(kFirstId + i));

  // The front listing steps through the catalogue by 7, a number prime to its size, so every
  // theme appears once and neighbours differ in their previews.
  for (int p = 0; p < kThemeCount; ++p) front_.push_back(p * 7 % kThemeCount);

  newest_.resize(kThemeCount);
  popular_.resize(kThemeCount);
  for (int i = 0; i < kThemeCount; ++i) newest_[i] = popular_[i] = i;
  // Dates written year first compare correctly as text. Equal dates fall back to the higher index,
  // so the order is the same on every run although std::sort is not stable.
  std::sort(newest_.begin(), newest_.end(), [this](int a, int b) {
    if (themes_[a].updated != themes_[b].updated) return themes_[a].updated > themes_[b].updated;
    return a > b;
  });
  std::sort(popular_.begin(), popular_.end(), [this](int a, int b) {
    if (themes_[a].downloads != themes_[b].downloads)
      return themes_[a].downloads > themes_[b].downloads;
    // Equal download counts put the lower index first, again leaving no ties.
    return a < b;
  });
}

const Theme* Catalogue::find(int id) const {
  // Accepts 1001 to 2200.
  if (id < kFirstId || id >= kFirstId + kThemeCount) return nullptr;
  return &themes_[id - kFirstId];
}

std::vector<const Theme*> Catalogue::page(Listing listing, int page) const {
  std::vector<const Theme*> result;
  // A page outside 1 to 30 gives an empty list. Within it, the last index is 29 * 36 + 35 = 1079,
  // below the 1200 themes, so the loop needs no bounds check.
  if (page < 1 || page > kPages) return result;
  const std::vector<int>& order =
      listing == Listing::Front ? front_ : listing == Listing::Newest ? newest_ : popular_;
  for (int i = 0; i < kThemesPerPage; ++i)
    result.push_back(&themes_[order[(page - 1) * kThemesPerPage + i]]);
  return result;
}

}  // namespace demo
