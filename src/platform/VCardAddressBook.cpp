/*
 * Backs the address book with a vCard file. open() resolves the path, asking the chooser if none
 * was configured, and parses up to kMaxPeople cards into memory. allPeople() hands them out only
 * once requestAccess has recorded a grant.
 */
#include "platform/VCardAddressBook.h"

#include <QFile>
#include <QtDebug>

#include "platform/VCardParser.h"

VCardAddressBook::VCardAddressBook(QString path, AccessPrompt prompt)
    : path_(std::move(path)), prompt_(std::move(prompt)) {}

bool VCardAddressBook::open() {
    if (path_.isEmpty() && chooser_) path_ = chooser_();
    QFile file(path_);
    if (path_.isEmpty() || !file.open(QIODevice::ReadOnly)) return false;
    people_ = VCardParser::read(file, kMaxPeople);
    if (people_.size() == kMaxPeople)
        qWarning("address book %s: read up to its first %zu people", qPrintable(path_), kMaxPeople);
    return true;
}

void VCardAddressBook::requestAccess(std::function<void(bool granted)> completion) {
    // Once an answer is stored, or when no prompt is installed (which counts as granted), the
    // completion runs at once with the stored answer.
    if (access_ >= 0 || !prompt_) {
        if (access_ < 0) access_ = 1;
        completion(access_ == 1);
        return;
    }
    // The prompt may answer after this book was replaced.
    prompt_([this, alive = std::weak_ptr<int>(alive_),
             completion = std::move(completion)](bool granted) {
        if (!alive.expired()) access_ = granted ? 1 : 0;
        completion(granted);
    });
}

std::vector<AddressBook::Person> VCardAddressBook::allPeople() {
    return access_ == 1 ? people_ : std::vector<Person>();
}
