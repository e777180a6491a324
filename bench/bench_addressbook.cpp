// Reading a phone's address book for the upload: a 30 MB vCard of 375,815 contacts, the book
// that took the client to 539 MB and a 24 MB upload. Run alone: its peak memory is reported.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "core/ApplicationHome.h"
#include "platform/VCardAddressBook.h"
#include "services/LogicManager.h"

namespace {

constexpr int kPeople = 375'815;

// About 80 bytes a card, as exported by phones: a name and one mobile number.
QString writeBook(const QString& directory) {
    const QString path = directory + QStringLiteral("/book.vcf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    QByteArray chunk;
    for (int i = 0; i < kPeople; ++i) {
        chunk += QStringLiteral(
                     "BEGIN:VCARD\r\nVERSION:3.0\r\nN:王;小%1;;;\r\n"
                     "TEL;TYPE=CELL:138%2\r\nEND:VCARD\r\n")
                     .arg(i)
                     .arg(i, 8, 10, QChar('0'))
                     .toUtf8();
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return path;
}

void BM_ReadAddressBookForUpload(benchmark::State& state) {
    QTemporaryDir directory;
    const QString path = writeBook(directory.path());
    LogicManager& hub = LogicManager::sharedInstance();
    qsizetype sent = 0, bytes = 0;
    for (auto _ : state) {
        hub.setAddressBook(std::make_unique<VCardAddressBook>(path));
        hub.getContactFriends([&](int, const QVariantMap& result) {
            const QVariantList contacts = result.value(QStringLiteral("dic")).toList();
            sent = contacts.size();
            bytes = hub.objectToJsonString(contacts).toUtf8().size();
        });
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["file_MB"] = static_cast<double>(QFile(path).size()) / 1e6;
    state.counters["contacts_sent"] = static_cast<double>(sent);
    state.counters["upload_KiB"] = static_cast<double>(bytes) / 1024;
    state.counters["peak_RSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_ReadAddressBookForUpload)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    ApplicationHome::setPath(home.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
