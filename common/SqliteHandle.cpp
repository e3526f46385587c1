/*
 * RAII owners of the SQLite C handles. SqliteDatabase closes its connection on destruction or
 * move-assignment. SqliteStatement prepares SQL against an open connection and owns the statement.
 * It keeps the prepare result, so a failed statement reports that code from Step without touching
 * a null handle. The usual cycle is construct, Bind, Step until SQLITE_DONE while reading Columns
 * on each SQLITE_ROW, then Reset for reuse. A moved-from object holds null, so destroying it does
 * nothing.
 */
#include "common/SqliteHandle.h"

#include <utility>

namespace zorva {

SqliteDatabase::SqliteDatabase(const std::string& file, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) == SQLITE_OK)
        db_ = db;
    else
        sqlite3_close_v2(db);  // a failed open may still hand back a handle
}

SqliteDatabase::~SqliteDatabase() {
    if (db_)
        sqlite3_close_v2(db_);
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
    // The self-move check keeps a handle from being closed and then kept.
    if (this != &other) {
        if (db_)
            sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

int SqliteDatabase::Exec(const char* sql) {
    if (!db_)
        return SQLITE_MISUSE;
    // No row callback is given and the error message is discarded; only the result code comes
    // back.
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

SqliteStatement::SqliteStatement(const SqliteDatabase& db, std::string_view sql) {
    // The statement stays null, and Step will return SQLITE_MISUSE.
    if (!db.IsOpen()) {
        status_ = SQLITE_MISUSE;
        return;
    }
    status_ =
        sqlite3_prepare_v2(db.get(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (status_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), status_(other.status_) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        status_ = other.status_;
    }
    return *this;
}

void SqliteStatement::Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
}

void SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view needs to live only through this
    // call.
    sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void SqliteStatement::BindNull(int index) {
    sqlite3_bind_null(stmt_, index);
}

void SqliteStatement::BindBlob(int index, std::span<const std::uint8_t> data) {
    // A zero-length blob must still be a blob, not NULL.
    static const std::uint8_t none = 0;
    sqlite3_bind_blob64(stmt_, index, data.empty() ? &none : data.data(), data.size(),
                        SQLITE_TRANSIENT);
}

int SqliteStatement::Step() {
    // An unprepared statement repeats the prepare code, or SQLITE_MISUSE when the connection was
    // not open.
    if (!stmt_)
        return status_;
    return sqlite3_step(stmt_);
}

void SqliteStatement::Reset() {
    sqlite3_reset(stmt_);
    // Clearing the bindings makes any parameter not bound again read as NULL instead of its old
    // value.
    sqlite3_clear_bindings(stmt_);
}

std::int64_t SqliteStatement::ColumnInt(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string SqliteStatement::ColumnText(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    // The byte count is taken after sqlite3_column_text, so it measures the text form just
    // produced.
    const int size = sqlite3_column_bytes(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

std::vector<std::uint8_t> SqliteStatement::ColumnBlob(int column) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    // A NULL column, or one whose blob is empty, yields an empty vector.
    return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
}

}  // namespace zorva
