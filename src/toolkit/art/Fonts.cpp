#include "toolkit/art/Fonts.h"

#include <QApplication>
#include <QFontDatabase>

QString appFontFamily() {
    // Candidates are searched in order on the first call. The first installed one wins, and an
    // empty string is cached when none is.
    static const QString family = [] {
        for (const char* candidate : {"Noto Sans CJK SC", "Source Han Sans SC", "Noto Sans SC"})
            if (QFontDatabase::hasFamily(QLatin1String(candidate)))
                return QString::fromLatin1(candidate);
        return QString();
    }();
    return family;
}

QFont getFontWith(bool bold, int size) {
    const QString family =
        bold ? QStringLiteral("FZLTZHK--GBK1-0") : QStringLiteral("HiraKakuProN-W3");
    QFont font;
    if (QFontDatabase::hasFamily(family))
        font = QFont(family);
    else if (!appFontFamily().isEmpty())
        font = QFont(appFontFamily());
    else
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(size);
    // Bold is synthesized only when the named bold family was not found and another face was used
    // instead.
    if (bold && font.family() != family) font.setBold(true);
    return font;
}

void useAppFont() {
    if (appFontFamily().isEmpty()) return;
    QFont font(appFontFamily());
    // Keeps the current pixel size. 14 is used when the application font is sized in points, since
    // pixelSize is then -1.
    font.setPixelSize(QApplication::font().pixelSize() > 0 ? QApplication::font().pixelSize() : 14);
    QApplication::setFont(font);
}
