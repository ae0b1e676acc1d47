#pragma once

#include <string>
#include <string_view>

namespace plat {

/// The text of an XML property list's string or key, taken piece by piece
/// (the runs between comments, and CDATA sections) as libplist 2.2 takes it:
/// each piece is copied up to its first NUL character and padded with NULs
/// to its length, and a piece that is no CDATA section has its character
/// references decoded, in one pass.
class XmlText {
public:
    /// Appends `piece` to `text`; false when it holds a reference that
    /// libplist refuses.
    static bool AppendPiece(std::string& text, std::string_view piece, bool cdata);

private:
    static bool AppendReference(std::string& text, std::string_view name);
    static bool AppendNumericReference(std::string& text, std::string_view name);
};

} // namespace plat
