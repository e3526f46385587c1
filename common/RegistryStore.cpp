/*
 * Keeps registry-style settings in an SQLite file. A key is a row found by its root and its
 * case-folded, normalized path, and it is linked to its parent's folded path; a value is a row
 * keyed by key id and folded name. Lookups therefore ignore case and stray backslashes, while
 * listings give the spelling first stored. The constructor prepares an owner-only file, inspects
 * it, writes the schema only under CreateIfMissing, and keeps the connection in Impl only for a
 * file found to be ours. Reads repeat through RetryWhileBusy, and writes run as one BEGIN
 * IMMEDIATE transaction through WriteTransaction, so another process's lock delays a call rather
 * than failing it.
 */
#include "common/RegistryStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "common/Log.h"
#include "common/RegistryNames.h"
#include "common/SqliteHandle.h"

namespace zorva {
namespace {

constexpr int SCHEMA_VERSION = 1;
// How long SQLite itself waits for another process's lock, and how long we
// keep retrying on top of that before a call gives up.
constexpr std::chrono::milliseconds BUSY_TIMEOUT{5000};
// Measured from the first attempt. The deadline is checked only after an attempt, which may itself
// wait BUSY_TIMEOUT, so one call can take about 15 s in all.
constexpr auto RETRY_LIMIT = std::chrono::seconds(10);
constexpr auto RETRY_PAUSE = std::chrono::milliseconds(10);

// The root's own row has fold '' and parent NULL, and every other key's parent is the fold of the
// key one level up. UNIQUE(root, fold) and the (key_id, fold) key make spellings that differ only
// in case one key or one value. IF NOT EXISTS lets the script run again on a file another process
// has just set up.
constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS meta(
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS keys(
    id INTEGER PRIMARY KEY,
    root INTEGER NOT NULL,
    parent TEXT,            -- folded path of the parent; NULL for the root itself
    path TEXT NOT NULL,     -- as created
    fold TEXT NOT NULL,     -- case-folded path for lookups
    UNIQUE(root, fold));
CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(root, parent);
CREATE TABLE IF NOT EXISTS key_values(
    key_id INTEGER NOT NULL REFERENCES keys(id),
    name TEXT NOT NULL,     -- as first written
    fold TEXT NOT NULL,     -- case-folded name for lookups
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY(key_id, fold)) WITHOUT ROWID;
)sql";

// Extended codes keep the primary code in the low byte, so SQLITE_BUSY_SNAPSHOT (517) reads as
// SQLITE_BUSY (5).
bool IsBusy(int rc) {
    const int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Repeats `attempt` (returning an SQLite code) while another process holds
// the lock longer than SQLite's own busy wait.
template <typename Attempt>
int RetryWhileBusy(Attempt attempt) {
    const auto deadline = std::chrono::steady_clock::now() + RETRY_LIMIT;
    for (;;) {
        const int rc = attempt();
        // Any other code, errors included, returns at once; a busy code is returned as it stands
        // once the deadline has passed.
        if (!IsBusy(rc) || std::chrono::steady_clock::now() >= deadline)
            return rc;
        std::this_thread::sleep_for(RETRY_PAUSE);
    }
}

// Runs `body` (returning an SQLite code) as one write transaction. BEGIN
// IMMEDIATE takes the write lock up front, so the body never meets a lock
// it cannot wait for; a busy failure anywhere rolls back and starts over.
template <typename Body>
bool WriteTransaction(SqliteDatabase& db, Body body) {
    // Each retry reruns BEGIN, the whole body and COMMIT after a rollback, so a body must build
    // its work from scratch on every attempt.
    const int rc = RetryWhileBusy([&] {
        int step = db.Exec("BEGIN IMMEDIATE");
        if (step != SQLITE_OK)
            return step;
        step = body();
        if (step == SQLITE_OK)
            step = db.Exec("COMMIT");
        // Undoes both a failed body and a failed COMMIT. The body's code, not ROLLBACK's, is
        // returned, so a busy failure leads to another attempt.
        if (step != SQLITE_OK)
            db.Exec("ROLLBACK");
        return step;
    });
    if (rc != SQLITE_OK)
        LogWarning(std::string("settings store: a write failed: ") + sqlite3_errstr(rc));
    return rc == SQLITE_OK;
}

std::string FoldedPath(const std::string& path) {
    return FoldName(NormalizeKeyPath(path));
}

std::string LastSegment(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates missing parents first, each with mode 0700; folders that already exist keep their mode.
// The parent_path() check ends the recursion at /, whose parent is itself. EEXIST with a folder
// now present covers another process creating it between the check and mkdir.
bool MakeFolders(const std::filesystem::path& folder) {
    if (folder.empty() || IsFolder(folder.string()))
        return true;
    if (folder.has_parent_path() && folder.parent_path() != folder &&
        !MakeFolders(folder.parent_path()))
        return false;
    return mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && IsFolder(folder.string()));
}

// Makes the folder and an empty file with mode 0600, so that SQLite (which
// gives its -wal and -shm files the database's mode) never creates anything
// more open.
bool PrepareFile(const std::string& file) {
    if (!MakeFolders(std::filesystem::path(file).parent_path()))
        return false;
    // O_EXCL leaves an existing file and its mode alone and counts it as ready. A new file gets
    // fchmod because open's mode is reduced by the umask.
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST;
    const bool ok = fchmod(fd, 0600) == 0;
    close(fd);
    return ok;
}

// If two processes create the store at once, both read version 0. The second one's transaction
// repeats CREATE IF NOT EXISTS to no effect, and INSERT OR IGNORE keeps the encoding the first one
// recorded.
bool EnsureSchema(SqliteDatabase& db, TextEncoding encoding) {
    std::int64_t version = 0;
    const int rc = RetryWhileBusy([&] {
        SqliteStatement query(db, "PRAGMA user_version");
        const int step = query.Step();
        if (step == SQLITE_ROW)
            version = query.ColumnInt(0);
        return step == SQLITE_ROW ? SQLITE_OK : step;
    });
    if (rc != SQLITE_OK)
        return false;
    if (version >= SCHEMA_VERSION)
        return true;
    // Without WAL (a file system that cannot share memory) the store still
    // works, only readers then wait for writers.
    RetryWhileBusy([&] { return db.Exec("PRAGMA journal_mode=WAL"); });
    return WriteTransaction(db, [&] {
        int step = db.Exec(SCHEMA);
        if (step != SQLITE_OK)
            return step;
        SqliteStatement meta(db, "INSERT OR IGNORE INTO meta(name, value) VALUES(?1, ?2)");
        meta.Bind(1, std::string_view("text_encoding"));
        meta.Bind(2, TextEncodingName(encoding));
        step = meta.Step();
        if (step != SQLITE_DONE)
            return step;
        return db.Exec("PRAGMA user_version = 1");
    });
}

enum class FileKind { Store, Blank, Foreign };

// What the file holds: our tables, nothing yet, or someone else's tables.
int InspectFile(const SqliteDatabase& db, FileKind& kind) {
    // One query reads the version, the number of tables and how many of them are ours. Store needs
    // the version and all three tables, extra tables allowed; Blank needs version 0 and no tables;
    // anything else, such as our tables at version 0, is Foreign. A file that is not a database
    // fails here with SQLITE_NOTADB, which StateFor turns into NotAStore.
    SqliteStatement query(db,
                          "SELECT (SELECT user_version FROM pragma_user_version), count(*),"
                          " count(CASE WHEN name IN ('meta', 'keys', 'key_values') THEN 1 END)"
                          " FROM sqlite_master WHERE type = 'table'");
    if (!query.IsPrepared())
        return query.Status();
    const int step = query.Step();
    if (step != SQLITE_ROW)
        return step;
    const std::int64_t version = query.ColumnInt(0);
    const std::int64_t tables = query.ColumnInt(1);
    const std::int64_t ours = query.ColumnInt(2);
    if (version >= SCHEMA_VERSION && ours == 3)
        kind = FileKind::Store;
    else if (version == 0 && tables == 0)
        kind = FileKind::Blank;
    else
        kind = FileKind::Foreign;
    return SQLITE_OK;
}

StoreState StateFor(int rc) {
    if (IsBusy(rc))
        return StoreState::Busy;
    return (rc & 0xFF) == SQLITE_NOTADB ? StoreState::NotAStore : StoreState::Failed;
}

// Gives nullopt when the row is missing, holds an unknown name, or stays locked past the retries;
// Encoding() then caches the fallback for the store's lifetime.
std::optional<TextEncoding> RecordedEncoding(const SqliteDatabase& db) {
    std::optional<TextEncoding> recorded;
    RetryWhileBusy([&] {
        SqliteStatement query(db, "SELECT value FROM meta WHERE name = 'text_encoding'");
        const int step = query.Step();
        TextEncoding encoding{};
        if (step == SQLITE_ROW && ParseTextEncodingName(query.ColumnText(0), encoding))
            recorded = encoding;
        return step;
    });
    return recorded;
}

// Creates the key and the keys above it (the root's own row included) and
// hands back its id. Runs inside a write transaction.
int EnsureKey(const SqliteDatabase& db, RootKey root, const std::string& path, std::int64_t& id) {
    // The loop runs once more than there are segments. Step 0 is the root row, and each later step
    // binds the previous level's fold as parent before extending it. INSERT OR IGNORE keeps an
    // existing row's spelling, and the find reads it back into display, so software\Zorva created
    // under an existing Software is stored as Software\Zorva. id ends as the deepest key's id, or
    // the root's for an empty path.
    SqliteStatement insert(
        db, "INSERT OR IGNORE INTO keys(root, parent, path, fold) VALUES(?1, ?2, ?3, ?4)");
    SqliteStatement find(db, "SELECT id, path FROM keys WHERE root = ?1 AND fold = ?2");
    if (!insert.IsPrepared() || !find.IsPrepared())
        return insert.IsPrepared() ? find.Status() : insert.Status();
    const std::vector<std::string> segments = SplitKeyPath(path);
    std::string display;  // the existing spelling of the part walked so far
    std::string fold;
    for (std::size_t i = 0; i <= segments.size(); ++i) {
        insert.Reset();
        insert.Bind(1, static_cast<std::int64_t>(root));
        if (i == 0) {
            insert.BindNull(2);
        } else {
            insert.Bind(2, std::string_view(fold));
            const std::string& segment = segments[i - 1];
            display = display.empty() ? segment : display + '\\' + segment;
            fold = fold.empty() ? FoldName(segment) : fold + '\\' + FoldName(segment);
        }
        insert.Bind(3, std::string_view(display));
        insert.Bind(4, std::string_view(fold));
        int step = insert.Step();
        if (step != SQLITE_DONE)
            return step;
        find.Reset();
        find.Bind(1, static_cast<std::int64_t>(root));
        find.Bind(2, std::string_view(fold));
        step = find.Step();
        if (step != SQLITE_ROW)
            return step == SQLITE_DONE ? SQLITE_ERROR : step;
        id = find.ColumnInt(0);
        display = find.ColumnText(1);
    }
    return SQLITE_OK;
}

RegistryValue ValueFromRow(const SqliteStatement& row) {
    RegistryValue value;
    value.name = row.ColumnText(0);
    value.type = static_cast<std::uint32_t>(row.ColumnInt(1));
    value.data = row.ColumnBlob(2);
    return value;
}

// Comparing segment lists keeps each key's subtree right after it. As strings, a-b would come
// before a\z because '-' precedes '\'; as segment lists, a\z comes first because "a" precedes
// "a-b".
bool SegmentsBefore(const std::string& a, const std::string& b) {
    return SplitKeyPath(a) < SplitKeyPath(b);
}

}  // namespace

// Checks without creating anything. A 50 ms busy wait and no retries make a locked store report
// Busy quickly, and a blank database file reports Open.
StoreState ProbeStore(const std::string& file) {
    constexpr std::chrono::milliseconds PROBE_BUSY_TIMEOUT{50};
    struct stat info {};
    if (file.empty() || stat(file.c_str(), &info) != 0)
        return StoreState::Missing;
    SqliteDatabase db(file, SQLITE_OPEN_READWRITE);
    if (!db.IsOpen())
        return StoreState::Failed;
    sqlite3_busy_timeout(db.get(), static_cast<int>(PROBE_BUSY_TIMEOUT.count()));
    FileKind kind = FileKind::Foreign;
    const int rc = InspectFile(db, kind);
    if (rc != SQLITE_OK)
        return StateFor(rc);
    return kind == FileKind::Foreign ? StoreState::NotAStore : StoreState::Open;
}

// An absolute XDG_CONFIG_HOME comes first, then a non-empty HOME plus /.config, then the home
// folder from the password database; the result is empty when all three fail.
std::string ConfigHomePath() {
    // Relative values are to be ignored, as the base-directory rules say.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config";
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return std::string(found->pw_dir) + "/.config";
    return {};
}

// A non-empty ZORVA_REGISTRY names the file for both kinds. Otherwise, with XDG_CONFIG_HOME=/cfg,
// the handheld store is /cfg/zorva/handheld.db.
std::string DefaultRegistryPath(bool handheld) {
    if (const char* file = std::getenv("ZORVA_REGISTRY"); file && *file)
        return file;
    return ConfigHomePath() + "/zorva/" + (handheld ? "handheld.db" : "registry.db");
}

// db receives the connection only at the end of a constructor that found the file to be ours and
// set state to Open.
struct RegistryStore::Impl {
    SqliteDatabase db;
    StoreState state = StoreState::Missing;
    TextEncoding fallback = TextEncoding::Windows1252;
    // Looked up on first use: most calls read or write numbers only.
    mutable std::optional<TextEncoding> encoding;
};

// An empty name, or a file PrepareFile cannot make, leaves the store unopened in state Missing.
// Only CreateIfMissing may create the file and write the schema, and a foreign file is left
// untouched as NotAStore.
RegistryStore::RegistryStore(const std::string& file, StoreOpen mode, TextEncoding newFileEncoding)
    : impl_(std::make_unique<Impl>()) {
    impl_->fallback = newFileEncoding;
    if (file.empty())
        return;
    int flags = SQLITE_OPEN_READWRITE;
    if (mode == StoreOpen::CreateIfMissing) {
        if (!PrepareFile(file))
            return;
        flags |= SQLITE_OPEN_CREATE;
    }
    SqliteDatabase db(file, flags);
    if (!db.IsOpen()) {
        if (access(file.c_str(), F_OK) == 0)  // a missing store is only a first start
            LogWarning("settings store: cannot open " + file);
        return;
    }
    sqlite3_busy_timeout(db.get(), static_cast<int>(BUSY_TIMEOUT.count()));
    FileKind kind = FileKind::Foreign;
    const int rc = RetryWhileBusy([&] { return InspectFile(db, kind); });
    if (rc != SQLITE_OK) {
        impl_->state = StateFor(rc);
        LogWarning("settings store: cannot read " + file + ": " + sqlite3_errstr(rc));
        return;
    }
    if (kind == FileKind::Foreign) {
        impl_->state = StoreState::NotAStore;
        return;
    }
    if (mode == StoreOpen::CreateIfMissing && !EnsureSchema(db, newFileEncoding)) {
        impl_->state = StoreState::Failed;
        return;
    }
    impl_->state = StoreState::Open;
    impl_->db = std::move(db);
}

RegistryStore::~RegistryStore() = default;

bool RegistryStore::IsOpen() const {
    return impl_->db.IsOpen();
}

StoreState RegistryStore::State() const {
    return impl_->state;
}

TextEncoding RegistryStore::Encoding() const {
    if (!impl_->encoding)
        impl_->encoding = RecordedEncoding(impl_->db).value_or(impl_->fallback);
    return *impl_->encoding;
}

// An empty folded path, such as "" or a lone backslash, is the root, which exists whenever the
// store is open. Otherwise false also covers a lock that outlasts the retries.
bool RegistryStore::KeyExists(RootKey root, const std::string& path) const {
    const std::string fold = FoldedPath(path);
    if (fold.empty())
        return IsOpen();
    bool found = false;
    RetryWhileBusy([&] {
        SqliteStatement query(impl_->db, "SELECT 1 FROM keys WHERE root = ?1 AND fold = ?2");
        query.Bind(1, static_cast<std::int64_t>(root));
        query.Bind(2, std::string_view(fold));
        const int step = query.Step();
        found = step == SQLITE_ROW;
        return step;
    });
    return found;
}

// Creates every missing level in one transaction. Existing levels keep their spelling, and a key
// that already exists still gives true.
bool RegistryStore::CreateKey(RootKey root, const std::string& path) {
    if (!IsOpen())
        return false;
    return WriteTransaction(impl_->db, [&] {
        std::int64_t id = 0;
        return EnsureKey(impl_->db, root, path, id);
    });
}

// Path and name are both folded, so SOFTWARE\winamp and folderutf8 find a value stored as
// FolderUtf8. nullopt covers an absent value and a failed read alike.
std::optional<RegistryValue> RegistryStore::GetValue(RootKey root, const std::string& path,
                                                     const std::string& name) const {
    std::optional<RegistryValue> value;
    if (!IsOpen())
        return value;
    RetryWhileBusy([&] {
        SqliteStatement query(impl_->db,
                              "SELECT v.name, v.type, v.data FROM key_values v"
                              " JOIN keys k ON k.id = v.key_id"
                              " WHERE k.root = ?1 AND k.fold = ?2 AND v.fold = ?3");
        query.Bind(1, static_cast<std::int64_t>(root));
        query.Bind(2, std::string_view(FoldedPath(path)));
        query.Bind(3, std::string_view(FoldName(name)));
        const int step = query.Step();
        if (step == SQLITE_ROW)
            value = ValueFromRow(query);
        return step;
    });
    return value;
}

// The key chain and the value go in one transaction, so a failed write leaves no keys behind. For
// a name already present in any case, type and data are replaced and the first spelling stays.
bool RegistryStore::SetValue(RootKey root, const std::string& path, const RegistryValue& value) {
    if (!IsOpen())
        return false;
    return WriteTransaction(impl_->db, [&] {
        std::int64_t id = 0;
        const int step = EnsureKey(impl_->db, root, path, id);
        if (step != SQLITE_OK)
            return step;
        SqliteStatement upsert(impl_->db,
                               "INSERT INTO key_values(key_id, name, fold, type, data)"
                               " VALUES(?1, ?2, ?3, ?4, ?5)"
                               " ON CONFLICT(key_id, fold) DO UPDATE"
                               " SET type = excluded.type, data = excluded.data");
        upsert.Bind(1, id);
        upsert.Bind(2, std::string_view(value.name));
        upsert.Bind(3, std::string_view(FoldName(value.name)));
        upsert.Bind(4, static_cast<std::int64_t>(value.type));
        upsert.BindBlob(5, value.data);
        const int done = upsert.Step();
        return done == SQLITE_DONE ? SQLITE_OK : done;
    });
}

// True only when a row went away; a missing key makes the subquery NULL, which matches no key_id.
// Keys stay even when left empty.
bool RegistryStore::DeleteValue(RootKey root, const std::string& path, const std::string& name) {
    if (!IsOpen())
        return false;
    bool deleted = false;
    const bool ok = WriteTransaction(impl_->db, [&] {
        SqliteStatement erase(impl_->db,
                              "DELETE FROM key_values WHERE fold = ?3 AND key_id ="
                              " (SELECT id FROM keys WHERE root = ?1 AND fold = ?2)");
        erase.Bind(1, static_cast<std::int64_t>(root));
        erase.Bind(2, std::string_view(FoldedPath(path)));
        erase.Bind(3, std::string_view(FoldName(name)));
        const int step = erase.Step();
        deleted = step == SQLITE_DONE && sqlite3_changes(impl_->db.get()) > 0;
        return step == SQLITE_DONE ? SQLITE_OK : step;
    });
    return ok && deleted;
}

std::vector<RegistryValue> RegistryStore::ListValues(RootKey root, const std::string& path) const {
    std::vector<RegistryValue> values;
    if (!IsOpen())
        return values;
    RetryWhileBusy([&] {
        // Cleared on each attempt, since a try that met a lock partway may already have added
        // rows.
        values.clear();
        SqliteStatement query(impl_->db,
                              "SELECT v.name, v.type, v.data FROM key_values v"
                              " JOIN keys k ON k.id = v.key_id"
                              " WHERE k.root = ?1 AND k.fold = ?2 ORDER BY v.fold");
        query.Bind(1, static_cast<std::int64_t>(root));
        query.Bind(2, std::string_view(FoldedPath(path)));
        int step;
        while ((step = query.Step()) == SQLITE_ROW)
            values.push_back(ValueFromRow(query));
        return step;
    });
    return values;
}

// Only direct children, found through their parent column. For the root path "" that means every
// top-level key, whose parent is ''. Each key comes back as its own stored name.
std::vector<std::string> RegistryStore::ListSubKeys(RootKey root, const std::string& path) const {
    std::vector<std::string> names;
    if (!IsOpen())
        return names;
    RetryWhileBusy([&] {
        names.clear();
        SqliteStatement query(
            impl_->db, "SELECT path FROM keys WHERE root = ?1 AND parent = ?2 ORDER BY fold");
        query.Bind(1, static_cast<std::int64_t>(root));
        query.Bind(2, std::string_view(FoldedPath(path)));
        int step;
        while ((step = query.Step()) == SQLITE_ROW)
            names.push_back(LastSegment(query.ColumnText(0)));
        return step;
    });
    return names;
}

// All keys of the root in stored spelling, sorted here with SegmentsBefore so that parents precede
// their subtrees. The root row is left out unless it holds values, and then it appears as an empty
// path.
std::vector<std::string> RegistryStore::ListAllKeys(RootKey root) const {
    std::vector<std::pair<std::string, std::string>> keys;  // fold, path
    if (IsOpen()) {
        RetryWhileBusy([&] {
            keys.clear();
            SqliteStatement query(impl_->db,
                                  "SELECT fold, path FROM keys WHERE root = ?1 AND (fold <> ''"
                                  " OR EXISTS (SELECT 1 FROM key_values WHERE key_id = keys.id))");
            query.Bind(1, static_cast<std::int64_t>(root));
            int step;
            while ((step = query.Step()) == SQLITE_ROW)
                keys.emplace_back(query.ColumnText(0), query.ColumnText(1));
            return step;
        });
    }
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return SegmentsBefore(a.first, b.first); });
    std::vector<std::string> paths;
    for (auto& key : keys)
        paths.push_back(std::move(key.second));
    return paths;
}

}  // namespace zorva
