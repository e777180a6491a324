/*
 * Streams a large made-up vCard book to disk. `vCardBookPhone` gives the number an importer should
 * produce for each card.
 */
#include "support/VCardBook.h"

#include <QFile>
#include <utility>

bool writeVCardBook(const QString& path, std::size_t people) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray chunk;
    for (std::size_t i = 0; i < people; ++i) {
        chunk += QStringLiteral(
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:王;小%1;;;\r\n"
                     "TEL;TYPE=CELL:+86 138-%2\r\nEND:VCARD\r\n")
                     .arg(i)
                     .arg(i, 8, 10, QChar('0'))
                     .toUtf8();
        // Once the buffer passes 1 MiB it is written out and emptied in one step.
        if (chunk.size() > (1 << 20)) file.write(std::exchange(chunk, {}));
    }
    // With zero people an empty write returns 0, which equals the size.
    return file.write(chunk) == chunk.size();
}

QString vCardBookPhone(std::size_t person) {
    // Example: person 42 gives "+8613800000042".
    return QStringLiteral("+86138%1").arg(person, 8, 10, QChar('0'));
}
