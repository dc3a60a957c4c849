// Upload and release of a 256-file container: every file a small layout,
// once with distinct names and once all named alike (each then takes the
// next free counter). Naming should cost about the same in both.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "SystemLayer/highend/loader/Upload.h"
#include "support/Cl3Writer.h"
#include "support/LoaderFixtures.h"

using namespace testsupport;

namespace {

constexpr int kFiles = 256;

std::vector<std::uint8_t> container(bool distinct)
{
    Cl3Writer w;
    std::vector<std::uint8_t> layout = layoutBlock({"a.tid", "b.tid"});
    for (int i = 0; i < kFiles; ++i)
        w.addFile(distinct ? "ui/layout" + std::to_string(i) + ".til" : std::string("ui/layout.til"), layout);
    return w.build();
}

void UploadAndRelease(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes = container(state.range(0) != 0);
    for (auto _ : state) {
        Cl3UploadHandle* handle = uploadCl3(bytes.data(), bytes.size(), 0);
        if (!handle || handle->count != kFiles) {
            state.SkipWithError("upload failed");
            break;
        }
        uploadCl3Release(handle);
    }
    state.SetLabel(state.range(0) ? "distinct names" : "all names equal");
}
BENCHMARK(UploadAndRelease)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
