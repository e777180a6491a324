#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SecretIndex.h"

class Accounts;
class ServerDatabase;

// Secrets and everything done to them. What a user sees follows the app's promise: your own
// and your friends' secrets, and friends of friends' secrets once liked, are your circle
// ("朋友圈", may comment); outside it, secrets a friend liked ("好友赞过") and popular ones
// ("热门") are shown, without the right to comment. Every operation that names a secret
// answers for one the user may not see exactly as for one that does not exist.
class Secrets {
  public:
    using Clock = std::function<qint64()>;
    static constexpr int kMaxPage = 50;
    static constexpr int32_t kMutedLikeState = -1020202;
    static constexpr int kAvatarCount = 20;
    // What the app lets a user type, in UTF-16 units as it counts them.
    static constexpr int kMaxSecretText = 140;
    static constexpr int kMaxCommentText = 101;
    // Bounds on the rest of a request, so every reply stays far inside the app's frame cap.
    static constexpr int kMaxContentJson = 4096;  // bytes
    static constexpr int kMaxImage = 1024;
    static constexpr int kMaxLocationJson = 1024;  // bytes
    static constexpr int kMaxFeedback = 2000;
    static constexpr int kMaxReason = 100;
    static constexpr int kMaxPushToken = 256;
    static constexpr int kMaxListItems = 1000;  // the newest collected secrets, the last comments

    using Reach = SecretIndex::Reach;

    // Texts in UTF-8, as they go out.
    struct Item {
        uint64_t id = 0;
        std::string contentJson;
        uint32_t likes = 0;
        int32_t likedByMe = 0;
        uint32_t comments = 0;
        std::string label;
    };
    struct Page {
        uint64_t cursor = 0;
        std::vector<Item> items;
    };
    struct Question {
        uint64_t id = 0;
        QString contentJson;
    };
    struct CommentItem {
        uint64_t id = 0;
        QString text;
        uint32_t floor = 0;
        uint32_t avatar = 0;
        uint32_t likes = 0;
        int32_t likedByMe = 0;
        uint32_t created = 0;
    };
    struct Detail {
        int32_t result = -1;
        uint32_t likes = 0;
        int32_t likedByMe = 0;
        int32_t canComment = 2;
        std::vector<CommentItem> comments;
    };
    struct Action {
        int32_t result = -1;
        uint64_t first = 0;   // the secret
        uint64_t second = 0;  // the new comment, or the like count
    };

    // httpBase: the server's current HTTP address, for the demo world's photos. Throws
    // SQLite::Exception when the state cannot be read.
    Secrets(ServerDatabase& database, Accounts& accounts, Clock clock,
            std::function<QString()> httpBase);
    // After secrets, likes, removals or reports were written other than through this class.
    void reload();

    // -2 unless the content JSON has a non-empty "content" text.
    std::pair<int32_t, uint64_t> publish(uint64_t user, const QString& locationJson,
                                         const QString& contentJson, qint64 created = 0,
                                         bool demo = false);
    Page timeline(uint64_t user, uint32_t fetchTime, uint64_t cursor, int32_t limit);
    std::vector<Item> collected(uint64_t user);
    std::pair<uint64_t, std::vector<Question>> questions(uint64_t cursor, int32_t limit);
    Detail detail(uint64_t user, uint64_t secret);
    // The SupportOperation codes: like, unlike, comment, like and unlike a comment.
    Action act(uint64_t user, uint64_t secret, uint64_t comment, int32_t operation,
               const QString& text);
    // The change itself, without the rules of who may: what happened in the demo world's past.
    Action apply(uint64_t user, uint64_t secret, uint64_t comment, int32_t operation,
                 const QString& text, qint64 created);
    int32_t collect(uint64_t user, uint64_t secret);
    int32_t report(uint64_t user, uint64_t secret, int32_t uniqueCode, const QString& reason);
    int32_t remove(uint64_t user, uint64_t secret);
    int32_t feedback(uint64_t user, const QString& text);
    int32_t pushToken(uint64_t user, int32_t phase, const QString& token, int32_t systemCode);
    uint64_t addQuestion(const QString& contentJson, qint64 created);

    // None for a secret the user may not see, as for one that does not exist.
    Reach reach(uint64_t user, uint64_t secret);
    static QString label(Reach reach);
    static const std::string& labelText(Reach reach);

  private:
    struct Viewer {
        SecretIndex::Viewer circle;
        bool muted = false;
    };
    Viewer viewer(uint64_t user);
    QString presentable(const QString& contentJson, bool demo) const;
    std::string presentable(const std::string& demoContentJson) const;
    // The picked secrets as items, in the picks' order, read from their rows.
    std::vector<Item> items(const Viewer& viewer, const std::vector<SecretIndex::Pick>& picks);

    ServerDatabase& database_;
    Accounts& accounts_;
    Clock clock_;
    std::function<QString()> httpBase_;
    SecretIndex index_;
};
