// The resident memory a detail load and a sheet add, with pictures that are tiny on the wire
// but decode to 5700 x 5700 canvases, beside the same loads with ordinary pictures.
//
// Each load runs in a fresh process of its own (this program started again with --measure),
// so that one case's freed memory does not hide or inflate the next. The figure is the
// resident set (from /proc/self/statm) once the load has ended and the window has been drawn,
// less the resident set before the load, both read after malloc_trim: memory the allocator
// holds free is no picture's, and would go to the next allocation. The untrimmed difference
// is reported beside it.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/canvas_pictures.h"
#include "tests/support/catalogue_support.h"
#include "tests/support/test_detail_support.h"

namespace {

struct Resident {
  double raw = 0, trimmed = 0;  // MiB
};

double resident_mib() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

Resident read_resident() {
  rt::process_events();
  Resident r;
  r.raw = resident_mib();
  malloc_trim(0);
  r.trimmed = resident_mib();
  return r;
}

// The bytes of picture n (from 1) of a case.
using Pictures = std::function<std::string(int n)>;

Pictures pictures_of(const std::string& kind, int width, int height) {
  if (kind == "canvas-gif") return [](int) { return test_support::canvas_gif(); };
  if (kind == "one-bit-png") {
    const std::string png = test_support::one_bit_png();
    return [png](int) { return png; };
  }
  return [width, height](int n) { return test_support::ordinary_jpeg(width, height, n); };
}

// A detail page of five src and six data-src previews; gives before and after.
std::pair<Resident, Resident> detail_load(const Pictures& picture) {
  using namespace detail_test;
  store_test::StoreFixture& store = program_store();
  Page page;
  for (int n = 1; n <= 11; ++n) {
    const std::string path = "/pic/" + std::to_string(n);
    store.route(path, {.body = picture(n), .content_type = "image/gif"});
    (n <= 5 ? page.src_links : page.data_src_links).push_back(store.base_url() + path);
  }
  serve_page("/theme/memory.html", page);
  const Resident before = read_resident();
  Resident after;
  with_detail_window("/theme/memory.html", [&] {
    test_support::grab_window(detail_window);
    after = read_resident();
  });
  return {before, after};
}

// The front listing with five themes on the first sheet; gives before and after.
std::pair<Resident, Resident> sheet_load(const Pictures& picture) {
  using namespace catalogue_test;
  store_test::StoreFixture& store = program_store();
  wait_for_loads();
  std::vector<Card> cards;
  for (int n = 1; n <= 5; ++n) {
    const std::string path = "/thumb/" + std::to_string(n);
    store.route(path, {.body = picture(n), .content_type = "image/png"});
    cards.push_back({"/theme/" + std::to_string(n), "theme", store.base_url() + path, "free"});
  }
  store.route("/compound?page=1&sort=Hot", {.body = listing_page(cards)});
  const Resident before = read_resident();
  click(*popular_listing_button);
  wait_for_loads();
  test_support::grab_window(catalogue_window);
  return {before, read_resident()};
}

// In the fresh process: one case, its figures printed on one line.
int measure(const std::string& name) {
  const size_t slash = name.find('/');
  const std::string load = name.substr(0, slash), kind = name.substr(slash + 1);
  const auto [before, after] = load == "detail" ? detail_load(pictures_of(kind, 800, 600))
                                                : sheet_load(pictures_of(kind, 240, 180));
  std::printf("resident %.2f %.2f\n", after.trimmed - before.trimmed, after.raw - before.raw);
  std::fflush(stdout);
  std::_Exit(0);  // the windows and the store go with the process
}

std::string self_path() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

void BM_ResidentAdded(benchmark::State& state, const std::string& name) {
  double trimmed = 0, raw = 0;
  for (auto _ : state) {
    const std::string command = "'" + self_path() + "' --measure=" + name + " 2>/dev/null";
    FILE* child = popen(command.c_str(), "r");
    char line[256];
    bool read = false;
    while (child && std::fgets(line, sizeof line, child))
      if (std::sscanf(line, "resident %lf %lf", &trimmed, &raw) == 2) read = true;
    if (!child || pclose(child) != 0 || !read) {
      state.SkipWithError("the measuring process failed");
      return;
    }
  }
  state.counters["added_MiB"] = trimmed;
  state.counters["added_untrimmed_MiB"] = raw;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string flag = "--measure=";
  if (argc == 2 && std::string(argv[1]).rfind(flag, 0) == 0)
    return measure(std::string(argv[1]).substr(flag.size()));
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_QPA_FONTDIR", "/usr/share/fonts", 0);
  for (const char* name : {"detail/ordinary", "detail/canvas-gif", "sheet/ordinary",
                           "sheet/canvas-gif", "sheet/one-bit-png"})
    benchmark::RegisterBenchmark((std::string("BM_ResidentAdded/") + name).c_str(),
                                 BM_ResidentAdded, std::string(name))
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
