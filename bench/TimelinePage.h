#pragma once

#include <cstdint>

#include "wire/Operation.h"
#include "wire/Package.h"

// A timeline page of ten secrets as the server sends it, for the benchmarks that store pages.
struct TimelinePage {
    static constexpr const char* kContent =
        R"({"content":"今天终于鼓起勇气和他说了心里话，虽然结果不如意，但我不后悔。","img":"id:7"})";

    // Secrets firstId … firstId + 9, the cursor on the last.
    static Package build(uint64_t firstId) {
        constexpr Operation kPage = Operation::LastedFeeds;
        Package p;
        for (const uint32_t word :
             {0u, Package::kMagic, Package::kVersion, static_cast<uint32_t>(subSystemOf(kPage)),
              protocolOf(kPage), 1u})
            p.appendInt32(word);
        p.appendInt32(0);
        p.appendInt64(firstId + 9);
        p.appendInt32(10);
        for (uint64_t i = 0; i < 10; ++i) {
            p.appendInt64(firstId + i);
            p.appendString(kContent);
            p.appendInt32(12);
            p.appendInt32(1);
            p.appendInt32(3);
            p.appendString("朋友圈");
        }
        return Package(p.getData());
    }
};
