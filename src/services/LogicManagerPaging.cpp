/*
 * Builds the first page cursor for the timeline and the guide-question feed from persisted
 * settings. On the first call for a feed, the cursor starts seven days back and the feed is marked
 * as seen. Later calls resume from the stored last message id. forgetPageCursors clears all four
 * keys, so the next call starts again.
 */
#include "core/MainQueue.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"

namespace {
constexpr qint64 kSevenDays = 604800;
}

PageCursor LogicManager::pageCursor(const QString& firstTimeKey, const QString& cursorKey) {
    PageCursor cursor;
    // Once the marker is nonzero, the stored message id is used even if it is still zero.
    if (getPersistenceIntegerWithKey(firstTimeKey) != 0) {
        cursor.messageId = static_cast<uint64_t>(getPersistenceIntegerWithKey(cursorKey));
        return cursor;
    }
    const qint64 since = MainQueue::shared().currentTimeSeconds() - kSevenDays;
    cursor.fetchTime = static_cast<uint32_t>(since);
    setPersistenceData(2, firstTimeKey);
    return cursor;
}

PageCursor LogicManager::timelinePageCursor() {
    return pageCursor(SettingsKeys::feedsFirstTime, SettingsKeys::FeedLastMessageId);
}

PageCursor LogicManager::guideQuestionPageCursor() {
    return pageCursor(SettingsKeys::questionFirstTime, SettingsKeys::QuestionFeedLastMessageId);
}

void LogicManager::forgetPageCursors() {
    for (const QLatin1String key :
         {SettingsKeys::feedsFirstTime, SettingsKeys::FeedLastMessageId,
          SettingsKeys::questionFirstTime, SettingsKeys::QuestionFeedLastMessageId})
        setPersistenceData(QVariant(), key);
}
