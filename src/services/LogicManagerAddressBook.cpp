#include <QEventLoop>
#include <QtDebug>
#include <algorithm>

#include "platform/AddressBook.h"
#include "services/LogicManager.h"

namespace {

// Keeps every run of "+0123456789" and drops everything else.
QString normalisedPhone(const QString& phone) {
    QString digits;
    for (const QChar c : phone)
        if (c == '+' || (c >= '0' && c <= '9')) digits += c;
    return digits;
}

qsizetype uploadBytes(const LogicManager& hub, const QVariantList& entries) {
    return hub.objectToJsonString(entries).toUtf8().size();
}

// The longest start of the list whose upload text fits the budget. Each entry's share of the
// text is measured on its own (its one-entry list less the empty list, and a comma), so the
// count is found in one pass up to the budget; the result is then measured whole.
QVariantList fittingUpload(const LogicManager& hub, const QVariantList& entries) {
    const qsizetype budget = LogicManager::kMaxContactsJsonBytes;
    const qsizetype frame = uploadBytes(hub, {});
    qsizetype total = frame;
    qsizetype count = 0;
    const qsizetype most = std::min(entries.size(), LogicManager::kMaxContactsSent);
    for (; count < most; ++count) {
        const qsizetype share = uploadBytes(hub, {entries[count]}) - frame + (count > 0 ? 1 : 0);
        if (total + share > budget) break;
        total += share;
    }
    // Should the text not add up as measured, fewer until it fits.
    while (count > 0 && uploadBytes(hub, entries.mid(0, count)) > budget)
        count -= std::max<qsizetype>(1, count / 100);
    if (count == entries.size()) return entries;
    qWarning("address book: %lld of %lld contacts fit in one upload; the rest are not sent",
             static_cast<long long>(count), static_cast<long long>(entries.size()));
    return entries.mid(0, count);
}

}  // namespace

void LogicManager::setAddressBook(std::unique_ptr<AddressBook> addressBook) {
    addressBook_ = std::move(addressBook);
    phoneDicArray.clear();
}

void LogicManager::getContactFriends(const ContactsCallback& callback) {
    if (!phoneDicArray.isEmpty()) {
        callback(1, {{QStringLiteral("dic"), phoneDicArray}});
        return;
    }
    if (!addressBook_ || !addressBook_->open()) {
        callback(-1, {});
        return;
    }
    // The answer may come from a prompt; wait for it (no time-out), as the platform does.
    auto answered = std::make_shared<bool>(false);
    auto wait = std::make_shared<QEventLoop>();
    addressBook_->requestAccess([answered, wait](bool) {
        *answered = true;
        wait->quit();
    });
    if (!*answered) wait->exec();

    QVariantList entries;
    for (const AddressBook::Person& person : addressBook_->allPeople()) {
        QString phone;
        for (const QString& number : person.phones) {
            const QString normalised = normalisedPhone(number);
            if (!normalised.isEmpty()) phone = normalised;  // the last usable number wins
        }
        if (phone.isEmpty()) continue;
        entries << QVariantMap{{QStringLiteral("name"), person.lastName + person.firstName},
                               {QStringLiteral("phone"), phone}};
    }
    entries = fittingUpload(*this, entries);
    phoneDicArray = entries;
    callback(1, {{QStringLiteral("dic"), entries}});
}
