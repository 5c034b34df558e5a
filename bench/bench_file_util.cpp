// Queries over a large "assets" index: the lookup tables against a scan of the entry list.
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Morva::Common;

namespace {

// 40 folders of 500 files each, plus a folder line for each.
std::string bigIndex() {
    std::string text;
    for (int d = 0; d < 40; ++d) {
        std::string dir = "res/kind" + std::to_string(d);
        text += "D\t" + dir + "\n";
        for (int f = 0; f < 500; ++f)
            text +=
                "F\t" + dir + "/file" + std::to_string(f) + (f % 10 ? ".png" : ".lmr") + "\t" + dir + "/\n";
    }
    return text;
}

void setUp() {
    static bool done = [] {
        CatalogDirs::sResourceDir = "assets/resources/";
        FileUtil::initializeFromText(bigIndex());
        return true;
    }();
    (void)done;
}

void BM_Initialize(benchmark::State& state) {
    CatalogDirs::sResourceDir = "assets/resources/";
    std::string text = bigIndex();
    for (auto _ : state)
        FileUtil::initializeFromText(text);
}
BENCHMARK(BM_Initialize);

void BM_Exists(benchmark::State& state) {
    setUp();
    FileUtil files;
    for (auto _ : state)
        benchmark::DoNotOptimize(files.exists("Assets\\Resources\\res\\kind39\\file499.png"));
}
BENCHMARK(BM_Exists);

void BM_ExistsByScan(benchmark::State& state) {
    setUp();
    for (auto _ : state) {
        std::string path = FileUtil::toLower(
            FileUtil::removeRelativePathElement("Assets\\Resources\\res\\kind39\\file499.png"));
        bool found = false;
        for (const auto& e : FileUtil::entryList)
            if (e.t == AssetEntry::EntryType::FILE && e.path == path) found = true;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ExistsByScan);

void BM_GetFilesTopLevel(benchmark::State& state) {
    setUp();
    FileUtil files;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            files.getFiles("assets/resources/res/kind20", "*.lmr", SearchOption::TopDirectoryOnly));
}
BENCHMARK(BM_GetFilesTopLevel);

void BM_FileSystemEntries(benchmark::State& state) {
    setUp();
    FileUtil files;
    for (auto _ : state)
        benchmark::DoNotOptimize(files.getFileSystemEntries("assets/resources/res/kind20"));
}
BENCHMARK(BM_FileSystemEntries);

} // namespace

BENCHMARK_MAIN();
