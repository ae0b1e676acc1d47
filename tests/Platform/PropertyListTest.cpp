#include "PropertyList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::optional<plat::PropertyValue> Parse(const std::string& text)
{
    return plat::PropertyList::FromBytes(
        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

} // namespace

TEST(PropertyList, ReadsXmlValuesOfEveryKind)
{
    auto root = Parse(Xml("<dict><key>b</key><true/><key>i</key><integer>-5</integer>"
                          "<key>r</key><real>0.5</real><key>s</key><string>Grüße</string>"
                          "<key>a</key><array><integer>1</integer></array><key>d</key><date>2024-01-01T00:00:00Z</date></dict>"));
    ASSERT_TRUE(root);
    const auto& dict = *root->Dict();
    EXPECT_TRUE(dict.at("b").IsNumber());
    EXPECT_TRUE(dict.at("b").BoolValue());
    EXPECT_EQ(std::get<int64_t>(dict.at("i").value), -5);
    EXPECT_TRUE(dict.at("r").IsNumber());
    EXPECT_EQ(*dict.at("s").String(), "Grüße");
    EXPECT_FALSE(dict.at("s").IsNumber());
    EXPECT_EQ(std::get<plat::PropertyValue::Array>(dict.at("a").value).size(), 1u);
    EXPECT_FALSE(dict.at("d").IsNumber());
}

TEST(PropertyList, MalformedAndHostileInputGivesNothing)
{
    EXPECT_FALSE(Parse(""));
    EXPECT_FALSE(Parse("not a plist"));
    EXPECT_FALSE(Parse(Xml("<dict><key>a</key>")));
    EXPECT_FALSE(Parse(std::string("bplist00\xd1\x01\x02", 10)));
    std::string deep;
    for (int i = 0; i < 400; ++i)
        deep += "<array>";
    for (int i = 0; i < 400; ++i)
        deep += "</array>";
    EXPECT_FALSE(Parse(Xml(deep)));
}

TEST(PropertyList, MissingFileGivesNothing)
{
    EXPECT_FALSE(plat::PropertyList::ReadFile("/nonexistent/file.plist"));
    EXPECT_FALSE(plat::PropertyList::ReadDictionary("/"));
}
