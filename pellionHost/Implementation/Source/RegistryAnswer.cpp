#include "PLNX_RegistryAnswer.h"

#include <algorithm>

namespace {

constexpr uint8_t kContinuationLow = 0x80;
constexpr uint8_t kContinuationHigh = 0xBF;

} // namespace

PLNX_RegistryAnswer::PLNX_RegistryAnswer(std::string_view matchText, uint64_t maxOutputSize)
    : matchText_(matchText)
    , maxOutputSize_(maxOutputSize)
{
    // Room for the tail and a piece's first bytes: no allocation per piece.
    tail_.reserve(2 * matchText_.size());
}

bool PLNX_RegistryAnswer::Take(std::span<const uint8_t> piece)
{
    outputSize_ += piece.size();
    if (outputSize_ > maxOutputSize_)
        return false;
    LookForMatchText(std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
    CheckUTF8(piece);
    return true;
}

bool PLNX_RegistryAnswer::IsYes() const
{
    return outputSize_ <= maxOutputSize_ && matchTextFound_ && validUTF8_ && continuationBytesDue_ == 0;
}

void PLNX_RegistryAnswer::LookForMatchText(std::string_view piece)
{
    if (matchTextFound_)
        return;
    const size_t tailSize = matchText_.size() - 1;
    // A match text that begins in the tail ends within this piece's first bytes.
    tail_.append(piece.substr(0, tailSize));
    matchTextFound_ = tail_.find(matchText_) != std::string::npos || piece.find(matchText_) != std::string_view::npos;

    if (piece.size() >= tailSize)
        tail_.assign(piece.substr(piece.size() - tailSize));
    else
        tail_.erase(0, tail_.size() - std::min(tail_.size(), tailSize));
}

void PLNX_RegistryAnswer::CheckUTF8(std::span<const uint8_t> piece)
{
    for (uint8_t byte : piece) {
        if (!validUTF8_)
            return;
        if (continuationBytesDue_ == 0) {
            StartCharacter(byte);
            continue;
        }
        validUTF8_ = byte >= nextByteLow_ && byte <= nextByteHigh_;
        --continuationBytesDue_;
        nextByteLow_ = kContinuationLow;
        nextByteHigh_ = kContinuationHigh;
    }
}

// The well-formed sequences as Unicode lists them: the narrower range of the
// byte after some leads rules out overlong forms, surrogates and values above
// U+10FFFF.
void PLNX_RegistryAnswer::StartCharacter(uint8_t lead)
{
    if (lead < 0x80)
        return;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuationBytesDue_ = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuationBytesDue_ = 2;
        if (lead == 0xE0)
            nextByteLow_ = 0xA0;
        if (lead == 0xED)
            nextByteHigh_ = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuationBytesDue_ = 3;
        if (lead == 0xF0)
            nextByteLow_ = 0x90;
        if (lead == 0xF4)
            nextByteHigh_ = 0x8F;
    } else {
        validUTF8_ = false;
    }
}
