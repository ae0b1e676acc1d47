/*
 * Tests PLNX_RegistryAnswer, which takes a command's output in pieces through Take and reports
 * through IsYes whether the match text was seen. The cases show the answer is yes only when the
 * match text appears and the whole output is valid UTF-8, however the output is cut into pieces.
 * They also show that output past the size limit is refused and turns the answer to no.
 */
#include "PLNX_RegistryAnswer.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

const std::string kMatchText = "com.harvelt.pellionHost.pellion(";
const std::string kListed = "com.harvelt.pellionHost.pellion(1.0)\n";
// No test output comes near this limit, so only the limit test can reach one.
constexpr uint64_t kNoLimit = UINT64_MAX;

// Views the string's bytes in place. The span is valid only while text lives, which holds in
// Answer because each piece outlives its Take.
std::span<const uint8_t> Bytes(const std::string& text)
{
    return { reinterpret_cast<const uint8_t*>(text.data()), text.size() };
}

// Each call builds a fresh answer, feeds the pieces in order and reads the result only after all
// of them are taken.
bool Answer(const std::vector<std::string>& pieces, uint64_t maxOutputSize = kNoLimit)
{
    PLNX_RegistryAnswer answer(kMatchText, maxOutputSize);
    for (const std::string& piece : pieces)
        answer.Take(Bytes(piece));
    return answer.IsYes();
}

struct OutputCase {
    const char* name;
    std::string output;
    bool registered;
};

void PrintTo(const OutputCase& c, std::ostream* out)
{
    *out << c.name;
}

class Output : public testing::TestWithParam<OutputCase> {};

// However the output is cut into pieces, a match text or a character split
// between them counts as in one piece.
TEST_P(Output, GivesTheSameAnswerHoweverItIsCut)
{
    const std::string& output = GetParam().output;
    const bool registered = GetParam().registered;

    EXPECT_EQ(Answer({ output }), registered) << "whole";
    // Feeding byte by byte splits every multi-byte character and every match text across pieces.
    std::vector<std::string> bytes;
    for (char byte : output)
        bytes.emplace_back(1, byte);
    EXPECT_EQ(Answer(bytes), registered) << "byte by byte";
    // Cuts run from 0 to the full size, so empty first and last pieces are fed too; for the
    // 37-byte kListed that makes 38 two-piece splits.
    for (size_t cut = 0; cut <= output.size(); ++cut)
        EXPECT_EQ(Answer({ output.substr(0, cut), output.substr(cut) }), registered) << "cut at " << cut;
}

// The repeated-start case requires the search to find a match that begins where a partial one
// failed. The UTF-8 edge case builds its text with the s suffix so its leading NUL byte is kept.
// Each no case after the parenthesis case adds one invalid sequence, named by the case, to a valid
// listing, so the no comes from the UTF-8 check alone.
INSTANTIATE_TEST_SUITE_P(Outputs, Output, testing::Values(
    OutputCase { "Listed", kListed, true },
    OutputCase { "ListedAmongMultiByteText", "Grüße € 😀 " + kListed + " ✓", true },
    OutputCase { "ListedAfterARepeatedStart", "com.harvelt.pellionHost.pellioncom.harvelt.pellionHost.pellion(", true },
    OutputCase { "ListedWithTheEdgesOfValidUTF8",
                 "\x00 \x7f \xc2\x80 \xed\x9f\xbf \xee\x80\x80 \xf0\x90\x80\x80 \xf4\x8f\xbf\xbf "s
                     + kListed, true },
    OutputCase { "Empty", "", false },
    OutputCase { "IdentifierWithoutParenthesis", "com.harvelt.pellionHost.pellion (1.0)\n", false },
    OutputCase { "StrayContinuationByte", "\x80" + kListed, false },
    OutputCase { "ByteThatIsNeverUTF8", kListed + "\xff", false },
    OutputCase { "TwoByteOverlong", "\xc0\xaf" + kListed, false },
    OutputCase { "ThreeByteOverlong", "\xe0\x9f\xbf" + kListed, false },
    OutputCase { "FourByteOverlong", "\xf0\x8f\xbf\xbf" + kListed, false },
    OutputCase { "EncodedSurrogate", kListed + "\xed\xa0\x80", false },
    OutputCase { "AboveTheLastCodePoint", "\xf4\x90\x80\x80" + kListed, false },
    OutputCase { "LeadBeyondF4", "\xf5\x80\x80\x80" + kListed, false },
    OutputCase { "CharacterCutByAnotherLead", "\xe2\x82\xc3\xa9" + kListed, false },
    OutputCase { "CharacterCutAtTheEnd", kListed + "\xe2\x82", false }),
    [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

TEST(RegistryAnswer, AnOutputBeyondTheLimitIsNotTakenAndAnswersNo)
{
    // The limit is kListed's 37 bytes. Taking exactly 37 is accepted, while one more byte makes
    // Take return false and turns an already seen match into no.
    PLNX_RegistryAnswer withinLimit(kMatchText, kListed.size());
    EXPECT_TRUE(withinLimit.Take(Bytes(kListed)));
    EXPECT_TRUE(withinLimit.IsYes());

    PLNX_RegistryAnswer beyondLimit(kMatchText, kListed.size());
    EXPECT_TRUE(beyondLimit.Take(Bytes(kListed)));
    EXPECT_FALSE(beyondLimit.Take(Bytes("\n")));
    EXPECT_FALSE(beyondLimit.IsYes());
}

} // namespace
