#pragma once

// Conversions between the layer's types and the toolkit's. Layer sources only.

#include "Font.h"
#include "Geometry.h"

#include <QApplication>
#include <QFont>
#include <QSize>
#include <QString>

#include <string>

namespace plat {

inline QString ToQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text)
{
    return text.toStdString();
}

/// A window title as the toolkit must be given it to show `title` unchanged:
/// the toolkit drops "[*]" (its unsaved-changes mark) and shows "[*][*]" as "[*]".
inline QString ToWindowTitle(const std::string& title)
{
    return ToQString(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

/// A button title as the toolkit must be given it to show `title` unchanged:
/// a single "&" would underline the next letter and make Alt with it press the button.
inline QString ToButtonTitle(const std::string& title)
{
    return ToQString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

/// The desktop's system font at `font.size` pixels.
inline QFont ToQFont(const Font& font)
{
    QFont qfont = QApplication::font();
    qfont.setPixelSize(static_cast<int>(font.size + 0.5));
    qfont.setBold(font.bold);
    return qfont;
}

inline Size ToSize(const QSize& size)
{
    return {static_cast<double>(size.width()), static_cast<double>(size.height())};
}

} // namespace plat
