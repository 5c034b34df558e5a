// Queries over a large "assets" index: the lookup tables against a scan of the entry list, and
// the memory and lookup speed of a million-line index.
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

using namespace Morva::Common;

namespace {

// 40 folders of 500 files each, plus a folder line for each.
std::string bigIndex() {
    // The folder lines and the file lines together make 40 x 501 = 20,040 entries, the number that
    // setUp() compares with.
    std::string text;
    for (int d = 0; d < 40; ++d) {
        std::string dir = "res/kind" + std::to_string(d);
        text += "D\t" + dir + "\n";
        for (int f = 0; f < 500; ++f)
            text +=
                "F\t" + dir + "/file" + std::to_string(f) + (f % 10 ? ".png" : ".lmr") + "\t" + dir + "/\n";
    }
    // In each folder the file numbers divisible by ten are .lmr (50 files) and the other 450 are
    // .png, so file499 is a .png.
    return text;
}

// The index is static and stays loaded from one benchmark to the next, so its entry count tells
// which one is there: 20,040 means bigIndex() and the rebuild is skipped. Change the loop counts
// in bigIndex() and this number together, or every call parses the text again.
void setUp() {
    CatalogDirs::sResourceDir = "assets/resources/";
    if (FileUtil::entryList.size() != 20040) FileUtil::initializeFromText(bigIndex());
}

void BM_Initialize(benchmark::State& state) {
    CatalogDirs::sResourceDir = "assets/resources/";
    // Built before the loop, so that only the reading of the text is timed.
    std::string text = bigIndex();
    for (auto _ : state)
        FileUtil::initializeFromText(text);
}
BENCHMARK(BM_Initialize);

// The path names the very last line of the index, in mixed case and with backslashes.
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
        // The path is normalised inside the timed loop, so the scan pays for that too.
        std::string path = FileUtil::toLower(
            FileUtil::removeRelativePathElement("Assets\\Resources\\res\\kind39\\file499.png"));
        bool found = false;
        const AssetIndex& list = FileUtil::entryList;
        // There is no early exit: every iteration visits all 20,040 entries, even after a match.
        // The suffix test comes first, so a whole path is compared only for files that pass it.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list.isFile(i) && list.pathEndsWith(i, path) && list.path(i) == path) found = true;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ExistsByScan);

// The pattern picks the 50 .lmr files out of the folder's 500.
void BM_GetFilesTopLevel(benchmark::State& state) {
    setUp();
    FileUtil files;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            files.getFiles("assets/resources/res/kind20", "*.lmr", SearchOption::TopDirectoryOnly));
}
BENCHMARK(BM_GetFilesTopLevel);

// One million lines of about 16 bytes each: 1000 folders of 999 files.
const std::string& millionLines() {
    // Built on the first call and then kept, so the benchmarks share one text and the returned
    // reference stays valid.
    static const std::string text = [] {
        std::string t;
        for (int d = 0; d < 1000; ++d) {
            const std::string dir = "d" + std::to_string(d) + "/";
            t += "D\td" + std::to_string(d) + "\n";
            for (int f = 0; f < 999; ++f)
                t += "F\t" + dir + "f" + std::to_string(f) + "\t" + dir + "\n";
        }
        return t;
    }();
    return text;
}

// Works as setUp() does, with 1000 x (1 folder + 999 files) = 1,000,000 entries. The two sizes
// must stay different, since the count alone tells the indexes apart.
void setUpMillion() {
    CatalogDirs::sResourceDir = "assets/resources/";
    if (FileUtil::entryList.size() != 1000000) FileUtil::initializeFromText(millionLines());
}

// The bytes the entries and their lookups hold, against the index text.
void BM_MillionLineIndex(benchmark::State& state) {
    CatalogDirs::sResourceDir = "assets/resources/";
    std::size_t heap = 0;
    for (auto _ : state) {
        // The index of the round before is emptied first, so that its memory is not part of the
        // starting figure.
        FileUtil::initializeFromText({});
        const std::size_t before = mallinfo2().uordblks;
        FileUtil::initializeFromText(millionLines());
        heap = mallinfo2().uordblks - before;
    }
    // The heap figure is that of the last of the three rounds, by which time the static text
    // already exists and is counted in the starting figure.
    state.counters["heap_MB"] = double(heap) / 1e6;
    state.counters["text_MB"] = double(millionLines().size()) / 1e6;
    state.counters["index_MB"] = double(FileUtil::entryList.memoryBytes()) / 1e6;
    state.counters["times_text"] = double(FileUtil::entryList.memoryBytes()) / double(millionLines().size());
}
BENCHMARK(BM_MillionLineIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MillionExists(benchmark::State& state) {
    setUpMillion();
    FileUtil files;
    for (auto _ : state)
        benchmark::DoNotOptimize(files.exists("Assets\\Resources\\d999\\f998"));
}
BENCHMARK(BM_MillionExists);

// Of the 999 files, 110 have names that begin with f9: f9 itself, f90 to f99 and f900 to f998.
void BM_MillionGetFilesTopLevel(benchmark::State& state) {
    setUpMillion();
    FileUtil files;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            files.getFiles("assets/resources/d500", "f9*", SearchOption::TopDirectoryOnly));
}
BENCHMARK(BM_MillionGetFilesTopLevel);

void BM_MillionFileSystemEntries(benchmark::State& state) {
    setUpMillion();
    FileUtil files;
    for (auto _ : state)
        benchmark::DoNotOptimize(files.getFileSystemEntries("assets/resources/d500/"));
}
BENCHMARK(BM_MillionFileSystemEntries);

// Registered after the million-line benchmarks, so in a full run setUp() finds the wrong count and
// loads the small index again before the timing starts.
void BM_FileSystemEntries(benchmark::State& state) {
    setUp();
    FileUtil files;
    for (auto _ : state)
        benchmark::DoNotOptimize(files.getFileSystemEntries("assets/resources/res/kind20"));
}
BENCHMARK(BM_FileSystemEntries);

} // namespace

BENCHMARK_MAIN();
