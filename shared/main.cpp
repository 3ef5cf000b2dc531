/*
 * Sets up the runtime, then hands over to image_entry, which never returns.
 */
#include "runtime/window.h"
#include "shared/startup.h"

int main(int argc, char** argv) {
  rt::init_runtime(argc, argv);
  image_entry();
}
