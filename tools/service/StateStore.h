// What the service remembers between requests: accounts and their
// sessions, verification codes, favourites, follows, likes, views and play
// history, messages, comments, feedback and uploaded photos.
//
// One SQLite connection serves all request threads; a mutex keeps one call
// at a time on it. A store opened without a path lives in a temporary
// database that SQLite removes when the store closes.
#pragma once

#include "tools/service/Secrets.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velora::service
{

struct Account
{
    std::int64_t id = 0;
    std::string account; // mobile number or e-mail address
    std::string nickname;
    std::string email;
    std::string photo; // address of the photo
};

struct StoredMessage
{
    std::int64_t id = 0;
    std::string content;
    std::string pushtime;
    bool unread = true;
};

struct StoredComment
{
    std::string nickname;
    std::string photo;
    std::string content;
    std::string submitted;
};

struct StoredPhoto
{
    std::string bytes;
    std::string mimeType;
};

class StateStore
{
public:
    // Nothing, with the reason in error, when the file cannot be opened.
    static std::unique_ptr<StateStore> open(const std::filesystem::path& path, std::string& error);
    ~StateStore();
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;

    std::optional<Account> findAccount(std::string_view account);
    // Nothing when the account exists already.
    std::optional<Account> createAccount(const Account& account, const PasswordHash& password);
    std::optional<PasswordHash> passwordOf(std::int64_t accountId);
    void setPassword(std::int64_t accountId, const PasswordHash& password);
    void setProfile(std::int64_t accountId, std::string_view nickname, std::string_view email);
    void setPhoto(std::int64_t accountId, std::string_view photoAddress);

    void addSession(std::int64_t accountId, std::string_view tokenDigest);
    // The account, when the token digest is one of its sessions.
    std::optional<Account> accountForSession(std::string_view account, std::string_view tokenDigest);

    void setVerificationCode(std::string_view account, std::string_view code);
    std::optional<std::string> verificationCode(std::string_view account);
    void dropVerificationCode(std::string_view account);

    // Lists come newest first.
    void addFavourite(std::int64_t accountId, std::string_view videocode);
    void removeFavourite(std::int64_t accountId, std::string_view videocode);
    bool isFavourite(std::int64_t accountId, std::string_view videocode);
    std::vector<std::string> favourites(std::int64_t accountId);

    void addFollow(std::int64_t accountId, std::string_view artistId);
    void removeFollow(std::int64_t accountId, std::string_view artistId);
    bool isFollowing(std::int64_t accountId, std::string_view artistId);
    std::vector<std::string> follows(std::int64_t accountId);
    std::int64_t followerCount(std::string_view artistId);

    void addLike(std::int64_t accountId, std::string_view videocode); // once per user
    bool hasLiked(std::int64_t accountId, std::string_view videocode);
    std::int64_t likeCount(std::string_view videocode);

    void addView(std::string_view videocode);
    std::int64_t viewCount(std::string_view videocode);
    // A video played again moves to the top of the history.
    void addHistory(std::int64_t accountId, std::string_view videocode);
    std::vector<std::string> history(std::int64_t accountId);

    void addMessage(std::int64_t accountId, std::string_view content, std::string_view pushtime);
    std::vector<StoredMessage> messages(std::int64_t accountId);
    void markMessageRead(std::int64_t accountId, std::int64_t messageId);
    bool hasUnreadMessages(std::int64_t accountId);
    void deleteMessage(std::int64_t accountId, std::int64_t messageId);

    void addComment(std::string_view videocode, std::int64_t accountId, std::string_view content,
                    std::string_view submitted);
    // With the author's current nickname and photo.
    std::vector<StoredComment> comments(std::string_view videocode);

    void addFeedback(std::optional<std::int64_t> accountId, std::string_view contact, std::string_view text);
    std::int64_t feedbackCount();

    // An account keeps only its latest photo.
    void replacePhoto(std::int64_t accountId, std::string_view photoId, std::string_view bytes,
                      std::string_view mimeType);
    std::optional<StoredPhoto> photo(std::string_view photoId);

private:
    explicit StateStore(sqlite3* db) : db_(db) {}
    bool exists(const char* sql, std::int64_t accountId, std::string_view key);
    std::vector<std::string> column(const char* sql, std::int64_t accountId);
    void change(const char* sql, std::int64_t accountId, std::string_view key);

    sqlite3* db_;
    std::mutex mutex_;
};

} // namespace velora::service
