// The time to read a property list, reported per MiB ("per_MiB"), for the
// families of lists that cost a careless reader time growing with the square
// of their size, each at two sizes a factor of 4 apart and the larger near
// the bounds, beside ordinary lists of about the same sizes. libplist 2.2,
// which the programs used to read with, is measured on smaller lists of the
// same families for comparison.
//
// On a shared machine the least of several interleaved repetitions ("min")
// is the figure least disturbed by others.
//
// BM_Read measures the reader's own work: freed memory stays with the
// process, so each read after the first reuses the memory of the last.
// BM_FirstRead measures a program's single read at its start, in a process
// of its own with no memory to reuse, page faults included; BM_PageFault
// what the machine takes for each ("per_page").

#include "PropertyList.h"

#include "BinaryPropertyListWriter.h"
#include "NestedPropertyList.h"

#include <plist/plist.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr double kMiB = 1024.0 * 1024.0;

enum class Family {
    XmlEntityString,
    XmlCollidingKeys,
    BinaryCollidingKeys,
    BinaryDeepThenWide,
    XmlOrdinary,
    BinaryOrdinary,
    XmlShortKeys,
    BinaryShortKeys,
};

Bytes FromText(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A preference-like dictionary: `entries` keys with texts, numbers and switches.
std::string OrdinaryXml(size_t entries)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                       "\t<key>writeLogFile</key>\n\t<true/>\n";
    for (size_t i = 0; i < entries; ++i) {
        const std::string key = "\t<key>setting" + std::to_string(i) + "</key>\n";
        switch (i % 3) {
        case 0:
            text += key + "\t<string>Gr\xc3\xbc\xc3\x9f" "e &amp; a text of some length</string>\n";
            break;
        case 1:
            text += key + "\t<integer>" + std::to_string(i * 7919) + "</integer>\n";
            break;
        default:
            text += key + "\t<true/>\n";
            break;
        }
    }
    return text + "</dict>\n</plist>\n";
}

Bytes OrdinaryBinary(size_t entries)
{
    BinaryPropertyListWriter writer(3);
    const auto yes = writer.AddTrue();
    std::vector<std::pair<BinaryPropertyListWriter::Object, BinaryPropertyListWriter::Object>> items {
        {writer.AddString("writeLogFile"), yes},
    };
    for (size_t i = 0; i < entries; ++i) {
        const auto key = writer.AddString("setting" + std::to_string(i));
        items.emplace_back(key, i % 2 == 0 ? writer.AddString("a text of some length " + std::to_string(i)) : yes);
    }
    return writer.Bytes(writer.AddDictionary(items));
}

// The most entries a root dictionary can hold within the value bound take
// short keys, each with the value true.
std::string ShortKey(size_t i)
{
    std::string key = "k";
    key.append(std::to_string(i));
    return key;
}

std::string ShortKeysXml(size_t entries)
{
    std::string text = "<plist><dict><key>writeLogFile</key><true/>";
    for (size_t i = 0; i < entries; ++i)
        text += "<key>" + ShortKey(i) + "</key><true/>";
    return text + "</dict></plist>";
}

Bytes ShortKeysBinary(size_t entries)
{
    BinaryPropertyListWriter writer(3);
    const auto yes = writer.AddTrue();
    std::vector<std::pair<BinaryPropertyListWriter::Object, BinaryPropertyListWriter::Object>> items {
        {writer.AddString("writeLogFile"), yes},
    };
    for (size_t i = 0; i < entries; ++i)
        items.emplace_back(writer.AddString(ShortKey(i)), yes);
    return writer.Bytes(writer.AddDictionary(items));
}

// Deep then wide takes the depth and the width; the others one size.
Bytes Make(Family family, const benchmark::State& state)
{
    const auto size = static_cast<size_t>(state.range(0));
    switch (family) {
    case Family::XmlEntityString:
        return FromText(EntityStringXmlPropertyList(size));
    case Family::XmlCollidingKeys:
        return FromText(CollidingKeysXmlPropertyList(size));
    case Family::BinaryCollidingKeys:
        return CollidingKeysBinaryPropertyList(size);
    case Family::BinaryDeepThenWide:
        return DeepThenWideBinaryPropertyList(size, static_cast<size_t>(state.range(1)));
    case Family::XmlOrdinary:
        return FromText(OrdinaryXml(size));
    case Family::BinaryOrdinary:
        return OrdinaryBinary(size);
    case Family::XmlShortKeys:
        return FromText(ShortKeysXml(size));
    case Family::BinaryShortKeys:
        return ShortKeysBinary(size);
    }
    return {};
}

void Report(benchmark::State& state, const Bytes& bytes)
{
    state.counters["MiB"] = bytes.size() / kMiB;
    state.counters["per_MiB"] = benchmark::Counter(bytes.size() / kMiB, benchmark::Counter::kIsIterationInvariantRate
                                                                              | benchmark::Counter::kInvert);
}

void BM_Read(benchmark::State& state, Family family)
{
    const Bytes bytes = Make(family, state);
    for (auto _ : state) {
        const std::optional<plat::PropertyDictionary> dictionary = plat::PropertyList::DictionaryFromBytes(bytes);
        if (!dictionary || !dictionary->Find("writeLogFile"))
            state.SkipWithError("the list was not read");
        benchmark::DoNotOptimize(dictionary);
    }
    Report(state, bytes);
}

double Seconds(const timespec& from, const timespec& to)
{
    return static_cast<double>(to.tv_sec - from.tv_sec) + static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e9;
}

// One read in a forked child that has handed back all memory it could reuse;
// the child reports the read's time through a pipe.
double ReadInChild(const Bytes& bytes)
{
    int times[2];
    if (pipe(times) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        malloc_trim(0);
        timespec start {};
        timespec end {};
        clock_gettime(CLOCK_MONOTONIC, &start);
        const bool read = plat::PropertyList::DictionaryFromBytes(bytes).has_value();
        clock_gettime(CLOCK_MONOTONIC, &end);
        const double seconds = read ? Seconds(start, end) : -1;
        _exit(write(times[1], &seconds, sizeof seconds) == sizeof seconds ? 0 : 1);
    }
    close(times[1]);
    double seconds = -1;
    if (child < 0 || read(times[0], &seconds, sizeof seconds) != sizeof seconds)
        seconds = -1;
    close(times[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return seconds;
}

void BM_FirstRead(benchmark::State& state, Family family)
{
    const Bytes bytes = Make(family, state);
    for (auto _ : state) {
        const double seconds = ReadInChild(bytes);
        if (seconds < 0)
            state.SkipWithError("the list was not read");
        state.SetIterationTime(seconds);
    }
    Report(state, bytes);
}

// Memory touched for the first time, a page at a time.
void BM_PageFault(benchmark::State& state)
{
    constexpr size_t kBytes = 64 * 1024 * 1024;
    const auto pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    for (auto _ : state) {
        auto* memory = static_cast<char*>(mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (memory == MAP_FAILED) {
            state.SkipWithError("no memory");
            break;
        }
        for (size_t offset = 0; offset < kBytes; offset += pageSize)
            memory[offset] = 1;
        munmap(memory, kBytes);
    }
    state.counters["per_page"] = benchmark::Counter(static_cast<double>(kBytes / pageSize),
                                                    benchmark::Counter::kIsIterationInvariantRate
                                                        | benchmark::Counter::kInvert);
}

void BM_Libplist(benchmark::State& state, Family family)
{
    const Bytes bytes = Make(family, state);
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
        if (!root || !plist_dict_get_item(root, "writeLogFile"))
            state.SkipWithError("the list was not read");
        plist_free(root);
    }
    Report(state, bytes);
}

double Least(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// Freed memory stays with the process (below 32 MiB a block, the most that
// glibc allows), and the top of the heap is not handed back.
[[maybe_unused]] const bool kMemoryKept = mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1 && mallopt(M_TRIM_THRESHOLD, -1) == 1;

// A family at two sizes a factor of 4 apart: a size, or a depth and a width.
struct Sizes {
    Family family;
    const char* name;
    std::vector<int64_t> smaller;
    std::vector<int64_t> larger;
};

// Ours: the larger of each pair near the file size, value or nesting bound;
// the short keys fill a root dictionary to the value bound.
const Sizes kOurs[] = {
    {Family::XmlEntityString, "XmlEntityString", {800000}, {3200000}},
    {Family::XmlCollidingKeys, "XmlCollidingKeys", {65000}, {260000}},
    {Family::BinaryCollidingKeys, "BinaryCollidingKeys", {65000}, {260000}},
    {Family::BinaryDeepThenWide, "BinaryDeepThenWide", {2047, 260095}, {8189, 1040380}},
    {Family::XmlOrdinary, "XmlOrdinary", {65000}, {260000}},
    {Family::BinaryOrdinary, "BinaryOrdinary", {65000}, {260000}},
    {Family::XmlShortKeys, "XmlShortKeys", {131000}, {524000}},
    {Family::BinaryShortKeys, "BinaryShortKeys", {131000}, {524000}},
};

// libplist, on lists it still reads within seconds.
const Sizes kLibplist[] = {
    {Family::XmlEntityString, "XmlEntityString", {25000}, {100000}},
    {Family::XmlCollidingKeys, "XmlCollidingKeys", {5000}, {20000}},
    {Family::BinaryDeepThenWide, "BinaryDeepThenWide", {512, 65024}, {2047, 260095}},
    {Family::XmlOrdinary, "XmlOrdinary", {65000}, {260000}},
};

benchmark::internal::Benchmark* Register(const std::string& name, void (*body)(benchmark::State&, Family),
                                         Family family)
{
    return benchmark::RegisterBenchmark(name.c_str(), body, family)->ComputeStatistics("min", Least);
}

const bool kRegistered = [] {
    for (const Sizes& sizes : kOurs)
        Register(std::string("BM_Read/") + sizes.name, BM_Read, sizes.family)->Args(sizes.smaller)->Args(sizes.larger);
    // The larger of each pair as a program's first read.
    for (const Sizes& sizes : kOurs)
        Register(std::string("BM_FirstRead/") + sizes.name, BM_FirstRead, sizes.family)
            ->Args(sizes.larger)
            ->UseManualTime()
            ->Iterations(5);
    for (const Sizes& sizes : kLibplist)
        Register(std::string("BM_Libplist/") + sizes.name, BM_Libplist, sizes.family)
            ->Args(sizes.smaller)
            ->Args(sizes.larger);
    benchmark::RegisterBenchmark("BM_PageFault", BM_PageFault)->UseRealTime()->ComputeStatistics("min", Least);
    return true;
}();

} // namespace
