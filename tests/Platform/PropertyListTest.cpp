/*
 * Tests the property-list reader on XML and binary input: which documents give a dictionary, how
 * values, text, numbers and repeated keys are decoded, and that malformed, deeply nested or
 * hostile input gives nothing. Parse and Xml build inputs in memory, while binary and
 * shared-container cases read fixed files under the source tree's corpus folders. Hostile lists
 * are read in a memory-limited child, and the nesting test probes kMaxNesting from both sides in
 * both forms.
 */
#include "PropertyList.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "HostilePropertyList.h"
#include "MemoryLimitedChild.h"
#include "NestedPropertyList.h"
#include "ScratchFolder.h"

namespace {

// Views the string's bytes as a span without copying; the span uses size(), so embedded NULs reach
// the reader.
std::optional<plat::PropertyDictionary> Parse(const std::string& text)
{
    return plat::PropertyList::DictionaryFromBytes(
        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Adds only the XML declaration and the plist element; the caller supplies the root element
// inside.
std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

} // namespace

TEST(PropertyList, ReadsXmlValuesOfEveryKind)
{
    // One key per kind: b boolean, i integer, r real, s non-ASCII string, a array, d date.
    auto dict = Parse(Xml("<dict><key>b</key><true/><key>i</key><integer>-5</integer>"
                          "<key>r</key><real>0.5</real><key>s</key><string>Grüße</string>"
                          "<key>a</key><array><integer>1</integer></array>"
                          "<key>d</key><date>2024-01-01T00:00:00Z</date></dict>"));
    ASSERT_TRUE(dict);
    // A boolean counts as a number here, unlike the string, array and date checked below.
    EXPECT_TRUE(dict->Find("b")->IsNumber());
    EXPECT_TRUE(dict->Find("b")->BoolValue());
    EXPECT_EQ(std::get<int64_t>(dict->Find("i")->value), -5);
    EXPECT_TRUE(dict->Find("r")->IsNumber());
    EXPECT_EQ(*dict->Find("s")->String(), "Grüße");
    EXPECT_FALSE(dict->Find("s")->IsNumber());
    EXPECT_FALSE(dict->Find("a")->IsNumber());
    EXPECT_FALSE(dict->Find("d")->IsNumber());
    // Lookup is case-sensitive: B is absent although b exists.
    EXPECT_FALSE(dict->Find("B"));
}

TEST(PropertyList, OnlyARootDictionaryCounts)
{
    // A root array or string is well-formed yet gives nothing; even an empty dict as the root is
    // accepted.
    EXPECT_FALSE(Parse(Xml("<array><integer>1</integer></array>")));
    EXPECT_FALSE(Parse(Xml("<string>x</string>")));
    EXPECT_TRUE(Parse(Xml("<dict/>")));
}

TEST(PropertyList, MalformedAndHostileInputGivesNothing)
{
    EXPECT_FALSE(Parse(""));
    EXPECT_FALSE(Parse("not a plist"));
    EXPECT_FALSE(Parse(Xml("<dict><key>a</key>")));
    // The explicit length takes the first ten bytes, the marker and two more, and leaves out the
    // literal's last byte.
    EXPECT_FALSE(Parse(std::string("bplist00\xd1\x01\x02", 10)));
    // A tag that never ends, after nesting a careless reader would build before it fails.
    std::string unended = NestedXmlPropertyList(300000);
    // Cuts the document just before its first closing array tag, so every array is opened and none
    // is closed; the appended "<array" never ends its tag.
    unended.resize(unended.find("</array>"));
    EXPECT_FALSE(Parse(unended + "<array"));
}

TEST(PropertyList, NulCharactersInStringsAndKeysDoNotStopTheReader)
{
    // The reader keeps the text up to the NUL; what follows it is its own.
    auto xml = Parse(Xml(std::string("<dict><key>s</key><string>a\0b</string></dict>", 45)));
    ASSERT_TRUE(xml);
    // Only the "a" and the NUL are compared, since the reader may do what it likes with the rest.
    EXPECT_EQ(xml->Find("s")->String()->substr(0, 2), std::string("a\0", 2));

    // Binary lists store such texts as UTF-16 with U+0000 inside, in keys too.
    const std::string corpus = std::string(PELLION_SOURCE_DIR) + "/bench/corpus/config-catalog/";
    for (const char* name : { "prefs-binary-utf16-nul-string.plist", "prefs-binary-utf16-nul-key.plist" }) {
        auto dict = plat::PropertyList::ReadDictionary(corpus + name);
        ASSERT_TRUE(dict) << name;
        // A lookup of an absent key must still come back empty once the NUL-bearing texts are
        // stored.
        EXPECT_FALSE(dict->Find("missing")) << name;
    }
}

TEST(PropertyList, NestingDeeperThanTheLimitGivesNothingWithoutExhaustingTheStack)
{
    // By the rule below, if kLimit were 8, then 7 arrays reach level 8 and read, while 8 arrays
    // reach level 9 and do not; 300000 arrays checks that rejection does not recurse that deep.
    constexpr size_t kLimit = plat::PropertyList::kMaxNesting;
    struct Case {
        size_t arrays;
        bool readable;
    };
    // The root dictionary is level 1 in both forms, so its arrays reach level arrays + 1.
    for (const Case& c : {Case {kLimit - 1, true}, Case {kLimit, false}, Case {300000, false}}) {
        // Both forms get the same number of arrays, so the XML and binary readers are held to one
        // bound.
        const std::string xml = NestedXmlPropertyList(c.arrays);
        const std::vector<uint8_t> binary = NestedBinaryPropertyList(c.arrays);
        for (const auto& [form, dict] : {std::pair {"XML", Parse(xml)},
                                         std::pair {"binary", plat::PropertyList::DictionaryFromBytes(binary)}}) {
            EXPECT_EQ(dict.has_value(), c.readable) << form << ", " << c.arrays << " arrays";
            if (dict) {
                // A dictionary that reads must also have kept the true writeLogFile entry that
                // both helpers write beside the arrays.
                EXPECT_TRUE(dict->Find("writeLogFile")->BoolValue());
            }
        }
    }
}

// 1: read, and "Quit" is there; 0: not read.
int Outcome(const std::optional<plat::PropertyDictionary>& dict)
{
    // 2 means the list was read but without Quit as "Beenden"; the hostile test expects only 1 or
    // 0, so 2 fails it whatever the list.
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
    // Without bytes the list was placed as a link, so it is read through the path and not parsed
    // from memory.
    const std::optional<std::string> bytes = list.PlaceAt(path);
    // The read runs in a child held to kPropertyListMemoryBudget, and the child's status is
    // Outcome's value.
    const int status = RunInMemoryLimitedChild(kPropertyListMemoryBudget, [&] {
        return Outcome(bytes ? Parse(*bytes) : plat::PropertyList::ReadDictionary(path));
    });
    // Whole or not at all: a readable list must give 1, any other 0; a list read in part gives 2
    // and fails in both cases.
    EXPECT_EQ(status, list.readable ? 1 : 0);
}

// One test per hostile list, named by its name field.
INSTANTIATE_TEST_SUITE_P(Lists, HostileList, testing::ValuesIn(HostilePropertyList::All()),
                         [](const auto& info) { return info.param.name; });

// The reader splits XML where libplist 2.2 did, so markup that it took in
// its stride still reads as before.
TEST(PropertyList, XmlQuirksThatLibplistReadsAreStillRead)
{
    const std::string value = "<key>s</key><string>x</string>";
    // Each case must give s as "x". "values after an empty root" shows that entries after an empty
    // root dictionary still join it. "a second key as a value" shows that a key element is taken
    // as a string value. The length 64 covers the whole literal, so the NULs inside the names are
    // kept and do not end the string early.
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
        {"NUL characters in names", std::string("<plist><dict\0a><key>s</key><string\0b>x</string\0c></dict></plist>", 64)},
        {"values after an empty root", "<plist><dict/>" + value + "</plist>"},
        {"a second key as a value", "<dict><key>s</key><key>x</key></dict>"},
    };
    // ASSERT stops at the first case that fails to parse and names it.
    for (const auto& [name, text] : cases) {
        auto dict = Parse(text);
        ASSERT_TRUE(dict) << name;
        EXPECT_EQ(*dict->Find("s")->String(), "x") << name;
    }
}

// Python's plistlib writes one object for a list or dictionary that the
// document holds more than once; each copy counts towards the value bound,
// not towards the file's size.
TEST(PropertyList, ListsThatShareContainersAreRead)
{
    const std::string corpus = std::string(PELLION_SOURCE_DIR) + "/bench/corpus/property-list/";
    for (const char* name : {"plistlib-shared-grid.plist", "plistlib-shared-dictionary.plist",
                             "plistlib-shared-lists-of-dictionaries.plist"}) {
        // Each of these files holds shared containers; reading them must succeed and keep
        // writeLogFile true.
        auto dict = plat::PropertyList::ReadDictionary(corpus + name);
        ASSERT_TRUE(dict) << name;
        EXPECT_TRUE(dict->Find("writeLogFile")->BoolValue()) << name;
    }
}

// Character references, comments, CDATA sections and NUL characters as
// libplist 2.2 takes them, which the programs' earlier reader was.
TEST(PropertyList, XmlTextIsDecodedAsBefore)
{
    // A known entity name with more letters before ";" still counts as that entity (&ampere; gives
    // &), and a trailing lone "&" stays. Comments vanish from the text and CDATA is kept
    // literally. After a NUL, each later byte becomes a NUL and the length of 9 is kept. An
    // unknown or empty name, an "&" followed by a space, code point 0, a code point above
    // 0x10FFFF, an overlong number and a number with non-digits each make the whole list
    // unreadable.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"&#65;&#x42;&#X43;&#xe9;&#x20AC;&#x1F600;", "ABC\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"&ampere;&lt3;", "&<"},
        {"a&", "a&"},
        {"a<!-- b -->c<![CDATA[&amp;<d>]]>e", "ac&amp;<d>e"},
        {std::string("a\0&bogus;", 9), std::string("a\0\0\0\0\0\0\0\0", 9)},
        {"&bogus;", std::nullopt},
        {"&;", std::nullopt},
        {"a & b", std::nullopt},
        {"&#0;", std::nullopt},
        {"&#x110000;", std::nullopt},
        {"&#123456789;", std::nullopt},
        {"&#12a;", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        auto dict = Parse(Xml("<dict><key>s</key><string>" + text + "</string></dict>"));
        // A bad text rejects the whole list and not just the string, so whether the list parses
        // must match whether a result is expected.
        ASSERT_EQ(dict.has_value(), expected.has_value()) << text;
        if (dict) {
            EXPECT_EQ(*dict->Find("s")->String(), *expected) << text;
        }
    }
}

TEST(PropertyList, XmlNumbersAreReadAsBefore)
{
    // Integers allow surrounding space, a sign, a 0x prefix for hex and a leading 0 for octal (010
    // gives 8). 18446744073709551615 and any larger value both come out as -1. Parsing stops at
    // the first non-digit (12abc gives 12), and empty or non-numeric text gives 0.
    const std::pair<const char*, int64_t> integers[] = {
        {" 42 ", 42}, {"-5", -5}, {"+7", 7}, {"0x1F", 31}, {"-0x10", -16}, {"010", 8},
        {"18446744073709551615", -1}, {"99999999999999999999", -1}, {"12abc", 12}, {"", 0}, {"x", 0},
    };
    for (const auto& [text, expected] : integers) {
        auto dict = Parse(Xml(std::string("<dict><key>i</key><integer>") + text + "</integer></dict>"));
        ASSERT_TRUE(dict) << text;
        EXPECT_EQ(std::get<int64_t>(dict->Find("i")->value), expected) << text;
    }
    // Reals accept leading space, exponents and hex notation (0x1p-2 is 0.25); non-numeric text
    // gives 0.0 and not a failure.
    const std::pair<const char*, double> reals[] = {{"0.5", 0.5}, {" -1e3", -1000.0}, {"0x1p-2", 0.25}, {"abc", 0.0}};
    for (const auto& [text, expected] : reals) {
        auto dict = Parse(Xml(std::string("<dict><key>r</key><real>") + text + "</real></dict>"));
        ASSERT_TRUE(dict) << text;
        EXPECT_EQ(std::get<double>(dict->Find("r")->value), expected) << text;
    }
}

// An XML list replaces the value under a key it has seen; libplist finds
// the first entry under a key in a binary list. Keys count up to a NUL.
TEST(PropertyList, ARepeatedKeyCountsLastInXmlAndFirstInBinary)
{
    auto xml = Parse(Xml("<dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer></dict>"));
    ASSERT_TRUE(xml);
    // The second value under k replaces the first in XML.
    EXPECT_EQ(std::get<int64_t>(xml->Find("k")->value), 2);

    // The file repeats keys, and writeLogFile must come out true, as the first entry under that
    // key gives.
    auto binary = plat::PropertyList::ReadDictionary(std::string(PELLION_SOURCE_DIR)
                                                     + "/bench/corpus/property-list/binary-repeated-keys.plist");
    ASSERT_TRUE(binary);
    EXPECT_TRUE(binary->Find("writeLogFile")->BoolValue());
}

// Pairs of surrogates make one character; a trailing surrogate alone is
// dropped, and a leading one waits for the next trailing one.
TEST(PropertyList, Utf16StringsAreConvertedAsBefore)
{
    auto dict = plat::PropertyList::ReadDictionary(std::string(PELLION_SOURCE_DIR)
                                                   + "/bench/corpus/property-list/binary-surrogates.plist");
    ASSERT_TRUE(dict);
    // A surrogate pair becomes a single four-byte UTF-8 sequence.
    EXPECT_EQ(*dict->Find("pair")->String(), "\xf0\x9f\x98\x80");
    // The lone trailing surrogate leaves no bytes, and the leading one pairs with a later trailing
    // one to form the four-byte sequence after A.
    EXPECT_EQ(*dict->Find("lone")->String(), "A\xf0\x90\x80\x81");
    // The entry after the surrogate strings must still be read correctly.
    EXPECT_TRUE(dict->Find("k")->BoolValue());
}

TEST(PropertyList, MissingFileGivesNothing)
{
    // A path that does not exist gives nothing.
    EXPECT_FALSE(plat::PropertyList::ReadDictionary("/nonexistent/file.plist"));
    // A directory cannot be read as a list, so it gives nothing too.
    EXPECT_FALSE(plat::PropertyList::ReadDictionary("/"));
}
