/*
 * Keeps the service's accounts, sessions and user activity in one SQLite connection. Opening
 * creates whatever tables are absent, and each later operation locks the shared mutex, prepares
 * its own statement, binds its values and runs it. The simple per-account lists and flags go
 * through three helpers, exists, column and change, which do the locking for their callers. Many
 * rules live in the schema instead of the code: the unique keys decide what a repeated insert
 * does, and ascending row ids give the newest-first order. SQL errors after opening surface as
 * exceptions from SqliteStatement.
 */
#include "tools/service/StateStore.h"

#include "tools/service/SqliteStatement.h"

namespace velora::service
{

namespace
{

// Run at every open; IF NOT EXISTS leaves existing tables and their rows alone, so a changed
// column here does not reach a state file that already has the table. The UNIQUE and PRIMARY KEY
// pairs are what the OR IGNORE and OR REPLACE inserts below act on; without them repeated adds
// would pile up rows. An INTEGER PRIMARY KEY left out of an insert is filled with one more than
// the largest id in the table, which the ORDER BY id DESC queries rely on.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS accounts(
    id INTEGER PRIMARY KEY, account TEXT NOT NULL UNIQUE,
    salt BLOB NOT NULL, digest BLOB NOT NULL, iterations INTEGER NOT NULL,
    nickname TEXT NOT NULL, email TEXT NOT NULL, photo TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(digest BLOB PRIMARY KEY, account_id INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS codes(account TEXT PRIMARY KEY, code TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS favourites(
    id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, videocode TEXT NOT NULL,
    UNIQUE(account_id, videocode));
CREATE TABLE IF NOT EXISTS follows(
    id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, artistid TEXT NOT NULL,
    UNIQUE(account_id, artistid));
CREATE TABLE IF NOT EXISTS likes(
    account_id INTEGER NOT NULL, videocode TEXT NOT NULL, PRIMARY KEY(account_id, videocode));
CREATE TABLE IF NOT EXISTS views(videocode TEXT PRIMARY KEY, count INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS history(
    id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, videocode TEXT NOT NULL,
    UNIQUE(account_id, videocode));
CREATE TABLE IF NOT EXISTS messages(
    id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, content TEXT NOT NULL,
    pushtime TEXT NOT NULL, unread INTEGER NOT NULL DEFAULT 1);
CREATE TABLE IF NOT EXISTS comments(
    id INTEGER PRIMARY KEY, videocode TEXT NOT NULL, account_id INTEGER NOT NULL,
    content TEXT NOT NULL, submitted TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS feedback(
    id INTEGER PRIMARY KEY, account_id INTEGER, contact TEXT NOT NULL, text TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS photos(
    id TEXT PRIMARY KEY, account_id INTEGER NOT NULL, bytes BLOB NOT NULL, mime TEXT NOT NULL);
)SQL";

// Reads by position, so each query passed here has to select id, account, nickname, email and
// photo in that order. The password columns are not part of an Account; passwordOf fetches them.
Account accountFrom(const SqliteStatement& s)
{
    return Account{s.integer(0), s.text(1), s.text(2), s.text(3), s.text(4)};
}

} // namespace

// Returns null and fills error when the database cannot be opened or its tables cannot be made; on
// success error is left as it was. The connection belongs to this function until the StateStore
// takes it over, so both failure paths close it.
std::unique_ptr<StateStore> StateStore::open(const std::filesystem::path& path, std::string& error)
{
    sqlite3* db = nullptr;
    // SQLite makes an empty file name a private temporary database.
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
    {
        // SQLite usually hands back a connection even when opening fails. It carries the detailed
        // message and still has to be closed, after the message is copied; if there is none, the
        // text comes from the result code, and closing null does nothing.
        error = "cannot open the state " + path.string() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to two seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db, 2000);
    // A state file survives a crash of the service with WAL at NORMAL; only a
    // power cut may lose the latest changes, which a stand-in can afford.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
    char* message = nullptr;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK)
    {
        error = "cannot prepare the state " + path.string() + ": " + (message ? message : "unknown error");
        // The message was allocated by SQLite and has to be released by it, once its text is in
        // error.
        sqlite3_free(message);
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<StateStore>(new StateStore(db));
}

StateStore::~StateStore()
{
    // The close succeeds only when no statement is left open. Each statement here is a local of
    // its method, so it is finalized before that method returns.
    sqlite3_close(db_);
}

std::optional<Account> StateStore::findAccount(std::string_view account)
{
    // Declared before the statement, so it is destroyed after it: the statement is finalized while
    // the mutex is still held. The other methods keep the same order.
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "SELECT id, account, nickname, email, photo FROM accounts WHERE account = ?1");
    s.bind(1, account);
    if (!s.step())
        return std::nullopt;
    return accountFrom(s);
}

// Stores a new account and returns it with its id, or nothing when the account name is taken. The
// id in the argument is ignored. Letting the UNIQUE column decide avoids a separate lookup,
// between which and the insert the name could be taken.
std::optional<Account> StateStore::createAccount(const Account& a, const PasswordHash& password)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "INSERT OR IGNORE INTO accounts(account, salt, digest, iterations, nickname, email, photo) "
                           "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    s.bind(1, a.account).bindBlob(2, password.salt).bindBlob(3, password.digest);
    s.bind(4, std::int64_t{password.iterations}).bind(5, a.nickname).bind(6, a.email).bind(7, a.photo);
    s.run();
    // An ignored insert changes no row. This count and the row id below belong to the connection,
    // not the statement, so both have to be read before the lock is released and another insert
    // can run.
    if (sqlite3_changes(db_) == 0)
        return std::nullopt;
    Account created = a;
    created.id = sqlite3_last_insert_rowid(db_);
    return created;
}

std::optional<PasswordHash> StateStore::passwordOf(std::int64_t accountId)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "SELECT salt, digest, iterations FROM accounts WHERE id = ?1");
    s.bind(1, accountId);
    if (!s.step())
        return std::nullopt;
    // The iteration count comes from the row, so hashes made with a different count can still be
    // checked by passwordMatches.
    return PasswordHash{s.blob(0), s.blob(1), static_cast<int>(s.integer(2))};
}

void StateStore::setPassword(std::int64_t accountId, const PasswordHash& password)
{
    std::lock_guard lock(mutex_);
    // Salt, digest and iterations change in one UPDATE, since a digest can be checked only with
    // the salt and count it was made with.
    SqliteStatement s(db_, "UPDATE accounts SET salt = ?2, digest = ?3, iterations = ?4 WHERE id = ?1");
    s.bind(1, accountId).bindBlob(2, password.salt).bindBlob(3, password.digest);
    s.bind(4, std::int64_t{password.iterations}).run();
}

// Overwrites both fields, so a caller changing one has to pass the current value of the other. An
// id without an account changes nothing and raises no error.
void StateStore::setProfile(std::int64_t accountId, std::string_view nickname, std::string_view email)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "UPDATE accounts SET nickname = ?2, email = ?3 WHERE id = ?1");
    s.bind(1, accountId).bind(2, nickname).bind(3, email).run();
}

// Stores the address as text; the picture's bytes are kept separately by replacePhoto.
void StateStore::setPhoto(std::int64_t accountId, std::string_view photoAddress)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "UPDATE accounts SET photo = ?2 WHERE id = ?1");
    s.bind(1, accountId).bind(2, photoAddress).run();
}

// The key is the digest, not the account, so an account can hold several sessions at once.
void StateStore::addSession(std::int64_t accountId, std::string_view tokenDigest)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "INSERT OR REPLACE INTO sessions(digest, account_id) VALUES(?1, ?2)");
    s.bindBlob(1, tokenDigest).bind(2, accountId).run();
}

std::optional<Account> StateStore::accountForSession(std::string_view account, std::string_view tokenDigest)
{
    std::lock_guard lock(mutex_);
    // The digest and the account name must belong together: a stored digest presented with another
    // account's name finds no row.
    SqliteStatement s(db_, "SELECT a.id, a.account, a.nickname, a.email, a.photo FROM sessions AS s "
                           "JOIN accounts AS a ON a.id = s.account_id WHERE s.digest = ?1 AND a.account = ?2");
    s.bindBlob(1, tokenDigest).bind(2, account);
    if (!s.step())
        return std::nullopt;
    return accountFrom(s);
}

// Codes are keyed by account name without reference to the accounts table, so one can be set
// before the account exists. A second code for the same name replaces the first.
void StateStore::setVerificationCode(std::string_view account, std::string_view code)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "INSERT OR REPLACE INTO codes(account, code) VALUES(?1, ?2)");
    s.bind(1, account).bind(2, code).run();
}

// Reading leaves the code in place; it stays until dropVerificationCode removes it or a new one
// replaces it.
std::optional<std::string> StateStore::verificationCode(std::string_view account)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "SELECT code FROM codes WHERE account = ?1");
    s.bind(1, account);
    if (!s.step())
        return std::nullopt;
    return s.text(0);
}

void StateStore::dropVerificationCode(std::string_view account)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "DELETE FROM codes WHERE account = ?1");
    s.bind(1, account).run();
}

// The statement has to take the account id as ?1 and the text key as ?2. The answer is whether a
// first row exists; its contents are not read.
bool StateStore::exists(const char* sql, std::int64_t accountId, std::string_view key)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, sql);
    s.bind(1, accountId).bind(2, key);
    return s.step();
}

// Collects the first column of each row, in the order the statement gives. The account id is the
// one parameter, and no rows give an empty list.
std::vector<std::string> StateStore::column(const char* sql, std::int64_t accountId)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, sql);
    s.bind(1, accountId);
    std::vector<std::string> out;
    while (s.step())
        out.push_back(s.text(0));
    return out;
}

// Runs an insert or delete with the same two parameters as exists. It does not report whether a
// row changed, so adding twice or removing what is absent passes silently.
void StateStore::change(const char* sql, std::int64_t accountId, std::string_view key)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, sql);
    s.bind(1, accountId).bind(2, key).run();
}

void StateStore::addFavourite(std::int64_t accountId, std::string_view videocode)
{
    // IGNORE keeps the old row and its id, so adding a favourite again does not move it up the
    // list.
    change("INSERT OR IGNORE INTO favourites(account_id, videocode) VALUES(?1, ?2)", accountId, videocode);
}

void StateStore::removeFavourite(std::int64_t accountId, std::string_view videocode)
{
    change("DELETE FROM favourites WHERE account_id = ?1 AND videocode = ?2", accountId, videocode);
}

bool StateStore::isFavourite(std::int64_t accountId, std::string_view videocode)
{
    return exists("SELECT 1 FROM favourites WHERE account_id = ?1 AND videocode = ?2", accountId, videocode);
}

std::vector<std::string> StateStore::favourites(std::int64_t accountId)
{
    // Newest first by id: after adding A, B and A again, A keeps id 1 and B has id 2, so the list
    // is B, A.
    return column("SELECT videocode FROM favourites WHERE account_id = ?1 ORDER BY id DESC", accountId);
}

void StateStore::addFollow(std::int64_t accountId, std::string_view artistId)
{
    // As with favourites, following again leaves the first row and its place in the list.
    change("INSERT OR IGNORE INTO follows(account_id, artistid) VALUES(?1, ?2)", accountId, artistId);
}

void StateStore::removeFollow(std::int64_t accountId, std::string_view artistId)
{
    change("DELETE FROM follows WHERE account_id = ?1 AND artistid = ?2", accountId, artistId);
}

bool StateStore::isFollowing(std::int64_t accountId, std::string_view artistId)
{
    return exists("SELECT 1 FROM follows WHERE account_id = ?1 AND artistid = ?2", accountId, artistId);
}

std::vector<std::string> StateStore::follows(std::int64_t accountId)
{
    return column("SELECT artistid FROM follows WHERE account_id = ?1 ORDER BY id DESC", accountId);
}

// The unique pair of account and artist means each account counts once. COUNT gives a row even
// when nothing matches, so an unfollowed artist yields 0.
std::int64_t StateStore::followerCount(std::string_view artistId)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "SELECT COUNT(*) FROM follows WHERE artistid = ?1");
    s.bind(1, artistId);
    return s.step() ? s.integer(0) : 0;
}

void StateStore::addLike(std::int64_t accountId, std::string_view videocode)
{
    // The pair is the primary key, so a second like by the same account is ignored and likeCount
    // does not grow.
    change("INSERT OR IGNORE INTO likes(account_id, videocode) VALUES(?1, ?2)", accountId, videocode);
}

bool StateStore::hasLiked(std::int64_t accountId, std::string_view videocode)
{
    return exists("SELECT 1 FROM likes WHERE account_id = ?1 AND videocode = ?2", accountId, videocode);
}

std::int64_t StateStore::likeCount(std::string_view videocode)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "SELECT COUNT(*) FROM likes WHERE videocode = ?1");
    s.bind(1, videocode);
    return s.step() ? s.integer(0) : 0;
}

void StateStore::addView(std::string_view videocode)
{
    std::lock_guard lock(mutex_);
    // A single statement creates or raises the counter: the first view inserts 1, the next hits
    // the videocode key and makes it 2. Unlike likes, views are not tied to an account, so repeats
    // count.
    SqliteStatement s(db_, "INSERT INTO views(videocode, count) VALUES(?1, 1) "
                           "ON CONFLICT(videocode) DO UPDATE SET count = count + 1");
    s.bind(1, videocode).run();
}

std::int64_t StateStore::viewCount(std::string_view videocode)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "SELECT count FROM views WHERE videocode = ?1");
    s.bind(1, videocode);
    // A video gets its row with its first view, so no row means 0.
    return s.step() ? s.integer(0) : 0;
}

void StateStore::addHistory(std::int64_t accountId, std::string_view videocode)
{
    // REPLACE deletes the old row, so the new one takes the newest id.
    change("INSERT OR REPLACE INTO history(account_id, videocode) VALUES(?1, ?2)", accountId, videocode);
}

std::vector<std::string> StateStore::history(std::int64_t accountId)
{
    // Watching A, B and then A again leaves B with id 2 and A with id 3, so the list is A, B, each
    // video once at its latest viewing.
    return column("SELECT videocode FROM history WHERE account_id = ?1 ORDER BY id DESC", accountId);
}

void StateStore::addMessage(std::int64_t accountId, std::string_view content, std::string_view pushtime)
{
    std::lock_guard lock(mutex_);
    // The unread column is left to its default of 1, so a new message starts unread.
    SqliteStatement s(db_, "INSERT INTO messages(account_id, content, pushtime) VALUES(?1, ?2, ?3)");
    s.bind(1, accountId).bind(2, content).bind(3, pushtime).run();
}

std::vector<StoredMessage> StateStore::messages(std::int64_t accountId)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "SELECT id, content, pushtime, unread FROM messages WHERE account_id = ?1 ORDER BY id DESC");
    s.bind(1, accountId);
    std::vector<StoredMessage> out;
    // The unread flag is stored as an integer and becomes a bool here. Reading the list does not
    // mark anything read.
    while (s.step())
        out.push_back(StoredMessage{s.integer(0), s.text(1), s.text(2), s.integer(3) != 0});
    return out;
}

void StateStore::markMessageRead(std::int64_t accountId, std::int64_t messageId)
{
    std::lock_guard lock(mutex_);
    // The account is part of the condition, so a message id belonging to another account matches
    // no row and nothing changes.
    SqliteStatement s(db_, "UPDATE messages SET unread = 0 WHERE account_id = ?1 AND id = ?2");
    s.bind(1, accountId).bind(2, messageId).run();
}

bool StateStore::hasUnreadMessages(std::int64_t accountId)
{
    std::lock_guard lock(mutex_);
    // One unread row settles the question, so the search stops there instead of counting them.
    SqliteStatement s(db_, "SELECT 1 FROM messages WHERE account_id = ?1 AND unread = 1 LIMIT 1");
    s.bind(1, accountId);
    return s.step();
}

void StateStore::deleteMessage(std::int64_t accountId, std::int64_t messageId)
{
    std::lock_guard lock(mutex_);
    // Limited to the account's own messages, as in markMessageRead; an id that is already gone is
    // no error.
    SqliteStatement s(db_, "DELETE FROM messages WHERE account_id = ?1 AND id = ?2");
    s.bind(1, accountId).bind(2, messageId).run();
}

void StateStore::addComment(std::string_view videocode, std::int64_t accountId, std::string_view content,
                            std::string_view submitted)
{
    std::lock_guard lock(mutex_);
    // The row holds the author's id, not a name or picture; comments() looks those up.
    SqliteStatement s(db_, "INSERT INTO comments(videocode, account_id, content, submitted) VALUES(?1, ?2, ?3, ?4)");
    s.bind(1, videocode).bind(2, accountId).bind(3, content).bind(4, submitted).run();
}

std::vector<StoredComment> StateStore::comments(std::string_view videocode)
{
    std::lock_guard lock(mutex_);
    // Nickname and photo are joined in at reading time, so a profile change also shows on older
    // comments. The inner join leaves out a comment whose account id has no row in accounts.
    // Ordering by the comment's id puts the newest first, without relying on the format of the
    // submitted text.
    SqliteStatement s(db_, "SELECT a.nickname, a.photo, c.content, c.submitted FROM comments AS c "
                           "JOIN accounts AS a ON a.id = c.account_id WHERE c.videocode = ?1 ORDER BY c.id DESC");
    s.bind(1, videocode);
    std::vector<StoredComment> out;
    while (s.step())
        out.push_back(StoredComment{s.text(0), s.text(1), s.text(2), s.text(3)});
    return out;
}

void StateStore::addFeedback(std::optional<std::int64_t> accountId, std::string_view contact, std::string_view text)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "INSERT INTO feedback(account_id, contact, text) VALUES(?1, ?2, ?3)");
    if (accountId)
    {
        s.bind(1, *accountId);
    }
    else
    {
        // Feedback sent without an account is stored with NULL, which the schema allows in this
        // column, unlike the account_id of the other tables.
        s.bindNull(1);
    }
    s.bind(2, contact).bind(3, text).run();
}

std::int64_t StateStore::feedbackCount()
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "SELECT COUNT(*) FROM feedback");
    return s.step() ? s.integer(0) : 0;
}

// Keeps one photo per account by deleting the old row before adding the new one. The table's key
// is the photo id, not the account, so the insert alone would leave the earlier picture behind.
// Both statements run under one lock, so a reader of this store does not see the gap between them.
// The old id stops resolving; the address in the account row is changed separately, through
// setPhoto.
void StateStore::replacePhoto(std::int64_t accountId, std::string_view photoId, std::string_view bytes,
                              std::string_view mimeType)
{
    std::lock_guard lock(mutex_);
    SqliteStatement remove(db_, "DELETE FROM photos WHERE account_id = ?1");
    remove.bind(1, accountId).run();
    SqliteStatement add(db_, "INSERT INTO photos(id, account_id, bytes, mime) VALUES(?1, ?2, ?3, ?4)");
    add.bind(1, photoId).bind(2, accountId).bindBlob(3, bytes).bind(4, mimeType).run();
}

std::optional<StoredPhoto> StateStore::photo(std::string_view photoId)
{
    std::lock_guard lock(mutex_);
    SqliteStatement s(db_, "SELECT bytes, mime FROM photos WHERE id = ?1");
    s.bind(1, photoId);
    // An id that was replaced or was not stored gives nothing.
    if (!s.step())
        return std::nullopt;
    return StoredPhoto{s.blob(0), s.text(1)};
}

} // namespace velora::service
