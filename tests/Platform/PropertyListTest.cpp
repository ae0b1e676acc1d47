#include "PropertyList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "HostilePropertyList.h"
#include "MemoryLimitedChild.h"
#include "NestedPropertyList.h"
#include "ScratchFolder.h"

namespace {

std::optional<plat::PropertyDictionary> Parse(const std::string& text)
{
    return plat::PropertyList::DictionaryFromBytes(
        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

} // namespace

TEST(PropertyList, ReadsXmlValuesOfEveryKind)
{
    auto dict = Parse(Xml("<dict><key>b</key><true/><key>i</key><integer>-5</integer>"
                          "<key>r</key><real>0.5</real><key>s</key><string>Grüße</string>"
                          "<key>a</key><array><integer>1</integer></array>"
                          "<key>d</key><date>2024-01-01T00:00:00Z</date></dict>"));
    ASSERT_TRUE(dict);
    EXPECT_TRUE(dict->Find("b")->IsNumber());
    EXPECT_TRUE(dict->Find("b")->BoolValue());
    EXPECT_EQ(std::get<int64_t>(dict->Find("i")->value), -5);
    EXPECT_TRUE(dict->Find("r")->IsNumber());
    EXPECT_EQ(*dict->Find("s")->String(), "Grüße");
    EXPECT_FALSE(dict->Find("s")->IsNumber());
    EXPECT_FALSE(dict->Find("a")->IsNumber());
    EXPECT_FALSE(dict->Find("d")->IsNumber());
    EXPECT_FALSE(dict->Find("B"));
}

TEST(PropertyList, OnlyARootDictionaryCounts)
{
    EXPECT_FALSE(Parse(Xml("<array><integer>1</integer></array>")));
    EXPECT_FALSE(Parse(Xml("<string>x</string>")));
    EXPECT_TRUE(Parse(Xml("<dict/>")));
}

TEST(PropertyList, MalformedAndHostileInputGivesNothing)
{
    EXPECT_FALSE(Parse(""));
    EXPECT_FALSE(Parse("not a plist"));
    EXPECT_FALSE(Parse(Xml("<dict><key>a</key>")));
    EXPECT_FALSE(Parse(std::string("bplist00\xd1\x01\x02", 10)));
    // A tag that never ends, after nesting libplist would build before it fails.
    std::string unended = NestedXmlPropertyList(300000);
    unended.resize(unended.find("</array>"));
    EXPECT_FALSE(Parse(unended + "<array"));
}

TEST(PropertyList, NulCharactersInStringsAndKeysDoNotStopTheReader)
{
    // The reader keeps the text up to the NUL; what follows it is its own.
    auto xml = Parse(Xml(std::string("<dict><key>s</key><string>a\0b</string></dict>", 45)));
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->Find("s")->String()->substr(0, 2), std::string("a\0", 2));

    // Binary lists store such texts as UTF-16 with U+0000 inside, in keys too.
    const std::string corpus = std::string(PELLION_SOURCE_DIR) + "/bench/corpus/config-catalog/";
    for (const char* name : { "prefs-binary-utf16-nul-string.plist", "prefs-binary-utf16-nul-key.plist" }) {
        auto dict = plat::PropertyList::ReadDictionary(corpus + name);
        ASSERT_TRUE(dict) << name;
        EXPECT_FALSE(dict->Find("missing")) << name;
    }
}

TEST(PropertyList, NestingDeeperThanTheLimitGivesNothingWithoutExhaustingTheStack)
{
    constexpr size_t kLimit = plat::PropertyList::kMaxNesting;
    struct Case {
        size_t arrays;
        bool readable;
    };
    // The root dictionary is level 1 in both forms, so its arrays reach level arrays + 1.
    for (const Case& c : {Case {kLimit - 1, true}, Case {kLimit, false}, Case {300000, false}}) {
        const std::string xml = NestedXmlPropertyList(c.arrays);
        const std::vector<uint8_t> binary = NestedBinaryPropertyList(c.arrays);
        for (const auto& [form, dict] : {std::pair {"XML", Parse(xml)},
                                         std::pair {"binary", plat::PropertyList::DictionaryFromBytes(binary)}}) {
            EXPECT_EQ(dict.has_value(), c.readable) << form << ", " << c.arrays << " arrays";
            if (dict) {
                EXPECT_TRUE(dict->Find("writeLogFile")->BoolValue());
            }
        }
    }
}

// 1: read, and "Quit" is there; 0: not read.
int Outcome(const std::optional<plat::PropertyDictionary>& dict)
{
    if (!dict)
        return 0;
    auto quit = dict->Find("Quit");
    return quit && quit->String() && *quit->String() == "Beenden" ? 1 : 2;
}

class HostileList : public testing::TestWithParam<HostilePropertyList> {};

// From its bytes, or from its file when it is a link.
TEST_P(HostileList, IsReadWholeOrNotAtAllWithinTheMemoryBudget)
{
    const HostilePropertyList& list = GetParam();
    ScratchFolder folder;
    const std::string path = folder.Join("hostile.plist");
    const std::optional<std::string> bytes = list.PlaceAt(path);
    const int status = RunInMemoryLimitedChild(kPropertyListMemoryBudget, [&] {
        return Outcome(bytes ? Parse(*bytes) : plat::PropertyList::ReadDictionary(path));
    });
    EXPECT_EQ(status, list.readable ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, HostileList, testing::ValuesIn(HostilePropertyList::All()),
                         [](const auto& info) { return info.param.name; });

// The nesting check splits XML where libplist does, so markup that libplist
// takes in its stride still reads as before.
TEST(PropertyList, XmlQuirksThatLibplistReadsAreStillRead)
{
    const std::string value = "<key>s</key><string>x</string>";
    const std::pair<const char*, std::string> cases[] = {
        {"single-quoted attribute", "<plist version='1.0'><dict>" + value + "</dict></plist>"},
        {"'>' and '<' in double quotes", "<plist><dict>" + value + "<key>a</key><array x=\"><\"><true/></array></dict></plist>"},
        {"\"?>\" quoted in a processing instruction", "<?xml a=\"?>\"?><plist><dict>" + value + "</dict></plist>"},
        {"document type with a subset", "<!DOCTYPE plist [ <!ENTITY e \"]>\"> ]><plist><dict>" + value + "</dict></plist>"},
        {"'>' quoted in a document type", "<!DOCTYPE plist \"a>[\" ><plist><dict>" + value + "</dict></plist>"},
        {"markup and quote in a comment", "<plist><dict><!-- <array> \" -->" + value + "</dict></plist>"},
        {"comment in a text", "<plist><dict><key>s</key><string>x<!-- <array> --></string></dict></plist>"},
        {"CDATA in a text", "<plist><dict><key>s</key><string><![CDATA[x]]></string><key>c</key><string><![CDATA[<array>]]></string></dict></plist>"},
        {"anything after the root", "<plist><dict>" + value + "</dict></plist> <array> '"},
        {"plist inside an array", "<plist><dict>" + value + "<key>a</key><array><plist><true/></plist></array></dict></plist>"},
        {"closing tags with space and attributes", "<plist><dict><key>s</key><string>x</string ><key>a</key><array><true/></array x=\"1\"></dict ></plist>"},
        {"empty elements with space or slash in quotes", "<plist><dict>" + value + "<key>a</key><array /><key>b</key><array x=\"/\"></array></dict></plist>"},
        {"no plist element", "<dict>" + value + "</dict>"},
        {"text in a boolean", "<plist><dict>" + value + "<key>t</key><true>yes</true></dict></plist>"},
    };
    for (const auto& [name, text] : cases) {
        auto dict = Parse(text);
        ASSERT_TRUE(dict) << name;
        EXPECT_EQ(*dict->Find("s")->String(), "x") << name;
    }
}

TEST(PropertyList, MissingFileGivesNothing)
{
    EXPECT_FALSE(plat::PropertyList::ReadDictionary("/nonexistent/file.plist"));
    EXPECT_FALSE(plat::PropertyList::ReadDictionary("/"));
}
