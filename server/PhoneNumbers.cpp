/*
 * Normalises phone number text: keeps only digits and plus signs, and strips a country prefix from
 * an eleven-digit number that starts with 1.
 */
#include "PhoneNumbers.h"

#include "services/Credentials.h"

bool PhoneNumbers::isMobileNumber(const QString& text) {
    return Credentials::isMobileNumber(text);
}

QString PhoneNumbers::national(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c == '+' || (c >= '0' && c <= '9')) digits += c;
    // Thirteen digits starting "861" lose their "86"; other inputs keep every kept character.
    for (const QString& prefix : {QStringLiteral("+86"), QStringLiteral("86")}) {
        if (digits.startsWith(prefix) && digits.size() == prefix.size() + 11 &&
            digits.at(prefix.size()) == '1')
            return digits.mid(prefix.size());
    }
    return digits;
}
