// libFuzzer target: any bytes, taken as a fetched page, through both workers' reading path.
// clang has no GB18030 execution character set, so texts.cpp is built as UTF-8 here and the
// texts are turned into system texts once, at start-up.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/page_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const page_check::Texts texts = page_check::program_texts(true);
  const page_check::Outcome outcome =
      page_check::check_page({reinterpret_cast<const char*>(data), size}, texts);
  if (!outcome.problems.empty()) {
    for (const std::string& problem : outcome.problems) std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
