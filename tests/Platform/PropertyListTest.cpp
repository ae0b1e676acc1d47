#include "PropertyList.h"

#include <gtest/gtest.h>

#include <string>

#include "NestedPropertyList.h"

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
    // XML counts the plist and dict elements too, binary the root dictionary.
    for (const Case& c : {Case {kLimit - 2, true}, Case {kLimit - 1, false}, Case {300000, false}}) {
        const std::string xml = NestedXmlPropertyList(c.arrays);
        EXPECT_EQ(Parse(xml).has_value(), c.readable) << "XML, " << c.arrays << " arrays";
    }
    for (const Case& c : {Case {kLimit - 1, true}, Case {kLimit, false}, Case {300000, false}}) {
        const std::vector<uint8_t> binary = NestedBinaryPropertyList(c.arrays);
        auto dict = plat::PropertyList::DictionaryFromBytes(binary);
        EXPECT_EQ(dict.has_value(), c.readable) << "binary, " << c.arrays << " arrays";
        if (dict) {
            EXPECT_TRUE(dict->Find("writeLogFile")->BoolValue());
        }
    }
}

TEST(PropertyList, MissingFileGivesNothing)
{
    EXPECT_FALSE(plat::PropertyList::ReadDictionary("/nonexistent/file.plist"));
    EXPECT_FALSE(plat::PropertyList::ReadDictionary("/"));
}
