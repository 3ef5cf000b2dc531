#pragma once
// Treats the tests' loopback store as a public one for a scope: its links towards another
// loopback server must then be refused, while the store's own endpoint stays readable.

#include <optional>

#include "runtime/fetch_limits.h"

namespace test_support {

class StoreTreatedAsPublic {
 public:
  StoreTreatedAsPublic() {
    rt::fetch_internal::use_store_zone_for_tests(rt::net_zone::Zone::public_network);
  }
  ~StoreTreatedAsPublic() { rt::fetch_internal::use_store_zone_for_tests(std::nullopt); }
  StoreTreatedAsPublic(const StoreTreatedAsPublic&) = delete;
  StoreTreatedAsPublic& operator=(const StoreTreatedAsPublic&) = delete;
};

}  // namespace test_support
