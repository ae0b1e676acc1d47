// The agent's start looks up its 35 common texts in the bundle's string table
// before it serves; a translator's table may hold many more entries than that.

#include "Bundle.h"
#include "MACC_CommonLocalization.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

// A bundle folder with de.lproj/Localizable.strings of `entries` entries, the
// common texts among them; removed with the object.
class BundleWithGermanTable {
public:
    explicit BundleWithGermanTable(int entries)
    {
        std::string pattern = (fs::temp_directory_path() / "pellion-bundle-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed for " + pattern);
        folder_ = pattern;
        fs::create_directories(folder_ + "/de.lproj");
        std::ofstream table(folder_ + "/de.lproj/Localizable.strings", std::ios::binary);
        table << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
        for (const auto& property : MACC_CommonLocalization::kTextProperties)
            table << "<key>" << property.englishText << "</key><string>Übersetzt</string>\n";
        for (int i = 0; i < entries - static_cast<int>(std::size(MACC_CommonLocalization::kTextProperties)); ++i)
            table << "<key>Text number " << i << "</key><string>Text Nummer " << i << "</string>\n";
        table << "</dict></plist>\n";
    }
    ~BundleWithGermanTable() { fs::remove_all(folder_); }
    BundleWithGermanTable(const BundleWithGermanTable&) = delete;
    BundleWithGermanTable& operator=(const BundleWithGermanTable&) = delete;

    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

// A German user: de_DE and de-DE are tried before de.
void UseGermanLocale()
{
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "de_DE.UTF-8", 1);
}

// A fresh bundle, as at the agent's start, asked for every common text.
void BM_CommonTextsOfAFreshBundle(benchmark::State& state)
{
    UseGermanLocale();
    BundleWithGermanTable files(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        plat::Bundle bundle(files.Folder());
        for (const auto& property : MACC_CommonLocalization::kTextProperties)
            benchmark::DoNotOptimize(bundle.LocalizedString(property.englishText));
    }
}
BENCHMARK(BM_CommonTextsOfAFreshBundle)->Arg(35)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
