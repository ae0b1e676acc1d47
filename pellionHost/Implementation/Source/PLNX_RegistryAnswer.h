#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

/// One registry query's answer, taken from the tool's standard output piece by
/// piece as it comes: YES when the whole output is valid UTF-8 and holds the
/// match text. It keeps only what a match text or a character cut between two
/// pieces needs, so its size stays the same however much the tool prints. An
/// output longer than `maxOutputSize` is not taken to its end: it answers NO.
class PLNX_RegistryAnswer {
public:
    /// `matchText` is not empty.
    PLNX_RegistryAnswer(std::string_view matchText, uint64_t maxOutputSize);

    /// Takes the next piece of the output; false once it wants no more.
    bool Take(std::span<const uint8_t> piece);
    bool IsYes() const;

private:
    void LookForMatchText(std::string_view piece);
    void CheckUTF8(std::span<const uint8_t> piece);
    void StartCharacter(uint8_t lead);

    std::string matchText_;
    uint64_t maxOutputSize_;
    uint64_t outputSize_ = 0;

    bool matchTextFound_ = false;
    // The end of the output so far that may begin a match text.
    std::string tail_;

    bool validUTF8_ = true;
    int continuationBytesDue_ = 0;
    uint8_t nextByteLow_ = 0x80;
    uint8_t nextByteHigh_ = 0xBF;
};
