/*
 * Parses vCard text into Person records in one streaming pass. PhysicalLines splits a device into
 * lines, turning UTF-16 into UTF-8 bytes, and offers one line of look-ahead. read() joins folded
 * lines and quoted-printable soft breaks, splits each line into a Property, and tracks
 * BEGIN/END:VCARD nesting so that only N and TEL of an outermost card fill the person. Each value
 * is decoded by its ENCODING and CHARSET parameters before it is split on unescaped separators.
 */
#include "platform/VCardParser.h"

#include <QBuffer>
#include <QList>
#include <QStringDecoder>
#include <limits>
#include <optional>

namespace {

struct Property {
    QByteArray name;  // upper case, group removed
    QList<QByteArray> parameters;
    QByteArray value;
};

// Returns the value of the first parameter whose trimmed, upper-cased key equals key, which must
// be passed in upper case, with one pair of surrounding quotes removed. For example, 'charset =
// "GBK"' looked up as CHARSET gives GBK. The result is empty when the parameter is absent.
QByteArray parameterValue(const Property& property, const QByteArray& key) {
    for (const QByteArray& parameter : property.parameters) {
        const qsizetype equals = parameter.indexOf('=');
        if (equals > 0 && parameter.left(equals).trimmed().toUpper() == key) {
            QByteArray value = parameter.mid(equals + 1).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

bool isQuotedPrintable(const Property& property) {
    const QByteArray encoding = parameterValue(property, "ENCODING").toUpper();
    if (encoding == "QUOTED-PRINTABLE" || encoding == "QP") return true;
    for (const QByteArray& parameter : property.parameters)  // 2.1 allows the bare word
        if (parameter.trimmed().toUpper() == "QUOTED-PRINTABLE") return true;
    return false;
}

bool isBase64(const Property& property) {
    const QByteArray encoding = parameterValue(property, "ENCODING").toUpper();
    if (encoding == "B" || encoding == "BASE64") return true;
    for (const QByteArray& parameter : property.parameters)
        if (parameter.trimmed().toUpper() == "BASE64") return true;
    return false;
}

// Each '=' followed by two hex digits becomes one byte, so "=E4=B8=AD" gives three bytes; any
// other character passes through unchanged.
QByteArray decodeQuotedPrintable(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out.append(text[i]);
            continue;
        }
        if (i + 2 < text.size()) {
            bool ok = false;
            const int byte = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(byte));
                i += 2;
                continue;
            }
        }
        // A soft line break left at the very end, or a stray '=': dropped / kept as is.
        if (i + 1 < text.size()) out.append('=');
    }
    return out;
}

// The transfer encoding is undone before the charset is applied, and quoted-printable takes
// precedence when both encodings are named. A UTF-8 charset, a missing one, or one QStringDecoder
// does not know falls back to UTF-8.
QString decodeText(const Property& property) {
    QByteArray bytes = property.value;
    if (isQuotedPrintable(property))
        bytes = decodeQuotedPrintable(bytes);
    else if (isBase64(property))
        bytes = QByteArray::fromBase64(bytes);
    const QByteArray charset = parameterValue(property, "CHARSET");
    if (!charset.isEmpty() && charset.toUpper() != "UTF-8" && charset.toUpper() != "UTF8") {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

// Splits at separators that are not escaped with a backslash, and unescapes the pieces.
QStringList splitComponents(const QString& value, QChar separator) {
    QStringList parts;
    QString current;
    // Splitting "Smith\;Jr;John" on ';' gives "Smith;Jr" and "John". A "\n" or "\N" becomes a
    // newline, and a lone trailing backslash is kept.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            current += (next == 'n' || next == 'N') ? QChar('\n') : next;
        } else if (c == separator) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

// "group.NAME;param;param:value", the colon found outside quoted parameter values.
bool parseProperty(const QByteArray& line, Property* property) {
    // A double quote toggles quoting, so a colon inside a quoted parameter value is not the
    // separator; a quote left open hides every later colon.
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    // The line is rejected when there is no colon or the colon comes first (no name). For
    // "item1.TEL;TYPE=CELL:123" the name is TEL, the parameters are [TYPE=CELL] and the value is
    // 123.
    if (colon <= 0) return false;
    QList<QByteArray> head = line.left(colon).split(';');
    QByteArray name = head.takeFirst().trimmed().toUpper();
    if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0) name = name.mid(dot + 1);
    property->name = name;
    property->parameters = head;
    property->value = line.mid(colon + 1);
    return true;
}

// The file's physical lines, read a chunk at a time: UTF-8 (or any 8-bit charset the
// properties name), or UTF-16 when it starts with a byte-order mark, which is turned into
// UTF-8 on the way. Over-long lines are cut at kMaxLineBytes; the rest of them is skipped.
class PhysicalLines {
  public:
    static constexpr qsizetype kChunk = 64 * 1024;
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;

    explicit PhysicalLines(QIODevice& device) : device_(device) {}

    // The next line without its ending; false at the end of the file.
    bool next(QByteArray* line) {
        if (hasPeeked_) {
            hasPeeked_ = false;
            *line = std::move(peeked_);
            return true;
        }
        return read(line);
    }
    // The line next() gives next, or nothing at the end.
    const QByteArray* peek() {
        if (!hasPeeked_) hasPeeked_ = read(&peeked_);
        return hasPeeked_ ? &peeked_ : nullptr;
    }

  private:
    // Scans from position_ for CR or LF, refilling the buffer until it finds a line ending or
    // reaches the end of the file. At most kMaxLineBytes of a line are kept. At the end of the
    // file, an unterminated last line is returned only if it is non-empty.
    bool read(QByteArray* line) {
        line->clear();
        bool cut = false;
        for (;;) {
            qsizetype end = -1;
            for (qsizetype i = position_; i < buffer_.size(); ++i) {
                if (buffer_[i] == '\n' || buffer_[i] == '\r') {
                    end = i;
                    break;
                }
            }
            const qsizetype stop = end < 0 ? buffer_.size() : end;
            if (!cut) {
                const qsizetype room = kMaxLineBytes - line->size();
                line->append(buffer_.constData() + position_, std::min(room, stop - position_));
                // Once a line is cut, the rest of it is consumed but not kept; a 70,000-byte line
                // keeps its first 65,536 bytes.
                cut = stop - position_ > room;
            }
            if (end >= 0) {
                // "\r\n" ends one line, a lone "\r" too.
                position_ = end + 1;
                if (buffer_[end] == '\r') {
                    // A CR at the very end of the buffer needs the next chunk to show whether an
                    // LF follows. refill discards the consumed bytes, so position_ is 0
                    // afterwards.
                    if (position_ == buffer_.size()) refill();
                    if (position_ < buffer_.size() && buffer_[position_] == '\n') ++position_;
                }
                return true;
            }
            position_ = buffer_.size();
            if (!refill()) return !line->isEmpty();
        }
    }

    bool refill() {
        buffer_.remove(0, position_);
        position_ = 0;
        const QByteArray chunk = device_.read(kChunk);
        if (chunk.isEmpty()) return false;
        // Only the first chunk is checked for a byte-order mark. A UTF-8 mark is stripped, while a
        // UTF-16 mark installs a decoder that append uses for every later chunk.
        if (first_) {
            first_ = false;
            return appendFirst(chunk);
        }
        append(chunk);
        return true;
    }

    bool appendFirst(const QByteArray& chunk) {
        if (chunk.startsWith("\xEF\xBB\xBF")) {
            buffer_ += chunk.mid(3);
        } else if (chunk.startsWith("\xFF\xFE")) {
            utf16_.emplace(QStringConverter::Utf16LE);
            append(chunk.mid(2));
        } else if (chunk.startsWith("\xFE\xFF")) {
            utf16_.emplace(QStringConverter::Utf16BE);
            append(chunk.mid(2));
        } else {
            buffer_ += chunk;
        }
        return true;
    }

    void append(const QByteArray& chunk) {
        if (!utf16_) {
            buffer_ += chunk;
            return;
        }
        // The decoder keeps a character split between chunks for the next one.
        const QString text = utf16_->decode(chunk);
        buffer_ += text.toUtf8();
    }

    QIODevice& device_;
    QByteArray buffer_;
    qsizetype position_ = 0;
    bool first_ = true;
    std::optional<QStringDecoder> utf16_;
    QByteArray peeked_;
    bool hasPeeked_ = false;
};

// A line starting with a space or tab continues the previous one; null means the end of the file.
bool startsContinuation(const QByteArray* line) {
    return line && !line->isEmpty() && ((*line)[0] == ' ' || (*line)[0] == '\t');
}

}  // namespace

// Wraps the bytes in a read-only QBuffer and reads with no limit on the number of people.
std::vector<AddressBook::Person> VCardParser::parse(const QByteArray& file) {
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer, std::numeric_limits<std::size_t>::max());
}

std::vector<AddressBook::Person> VCardParser::read(QIODevice& device, std::size_t maxPeople) {
    std::vector<AddressBook::Person> people;
    PhysicalLines lines(device);
    int depth = 0;
    AddressBook::Person person;
    QByteArray line;
    // The limit is checked before each line, so reading stops right after the maxPeople-th card
    // closes.
    while (people.size() < maxPeople && lines.next(&line)) {
        while (startsContinuation(lines.peek())) {
            QByteArray more;
            lines.next(&more);
            // The leading space or tab of each continuation is dropped. Once the joined line
            // reaches kMaxLineBytes, further continuations are consumed but discarded, so the line
            // can exceed the limit by at most one continuation.
            if (line.size() < PhysicalLines::kMaxLineBytes) line += more.mid(1);  // folded line
        }
        Property property;
        if (!parseProperty(line, &property)) continue;
        // Quoted-printable soft line breaks: a value ending in '=' goes on on the next line.
        QByteArray more;
        // A value ending in '=' loses that '=' and absorbs the next line, trimmed. For example,
        // "=E4=" followed by "=B8" becomes "=E4=B8".
        while (isQuotedPrintable(property) && property.value.endsWith('=') && lines.next(&more)) {
            property.value.chop(1);
            if (property.value.size() < PhysicalLines::kMaxLineBytes)
                property.value += more.trimmed();
        }
        const QByteArray upperValue = property.value.trimmed().toUpper();
        // depth counts nested BEGIN/END pairs. A person is reset only at the outermost BEGIN and
        // kept only when depth returns to 0. Properties of nested cards are therefore ignored, and
        // an END without a matching BEGIN does nothing.
        if (property.name == "BEGIN" && upperValue == "VCARD") {
            if (depth++ == 0) person = AddressBook::Person();
        } else if (property.name == "END" && upperValue == "VCARD") {
            if (depth > 0 && --depth == 0) people.push_back(person);
        } else if (depth == 1 && property.name == "N") {
            // The first two components of N become the last and first names; QStringList::value
            // gives an empty string for a missing component.
            const QStringList parts = splitComponents(decodeText(property), ';');
            person.lastName = parts.value(0).trimmed();
            person.firstName = parts.value(1).trimmed();
        } else if (depth == 1 && property.name == "TEL") {
            // Each TEL is appended, so a card keeps all its numbers in file order.
            person.phones << decodeText(property).trimmed();
        }
    }
    // A card still open at the end of the file is not returned.
    return people;
}
