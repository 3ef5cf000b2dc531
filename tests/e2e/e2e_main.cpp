// The program as shipped, with the store's address taken from the environment at run time:
// the end-to-end test starts it against a demo store on a port it picked itself.

#include <cstdlib>

#include "runtime/text.h"
#include "runtime/window.h"
#include "shared/startup.h"

// Defined in the catalogue window's sources, declared for tests only.
void use_store_base_url_for_tests(const rt::Text& address);

int main(int argc, char** argv) {
  rt::init_runtime(argc, argv);
  if (const char* store = std::getenv("THEME_BROWSER_E2E_STORE"); store && *store)
    use_store_base_url_for_tests(store);
  image_entry();
}
