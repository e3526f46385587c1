#pragma once
// Move-only owners of an SQLite connection and a prepared statement. A
// connection and its statements belong to one thread at a time.

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorva {

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    // Opens with sqlite3_open_v2 flags; IsOpen() tells whether that worked.
    SqliteDatabase(const std::string& file, int flags);
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    bool IsOpen() const { return db_ != nullptr; }
    sqlite3* get() const { return db_; }
    // Runs statements without results; returns the SQLite result code.
    int Exec(const char* sql);

private:
    sqlite3* db_ = nullptr;
};

class SqliteStatement {
public:
    SqliteStatement(const SqliteDatabase& db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // SQLITE_OK, or the code that preparing failed with.
    int Status() const { return status_; }
    bool IsPrepared() const { return stmt_ != nullptr; }

    // Parameters count from 1, columns from 0.
    void Bind(int index, std::int64_t value);
    void Bind(int index, std::string_view text);
    void BindNull(int index);
    void BindBlob(int index, std::span<const std::uint8_t> data);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    void Reset();

    std::int64_t ColumnInt(int column) const;
    std::string ColumnText(int column) const;
    std::vector<std::uint8_t> ColumnBlob(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    int status_ = SQLITE_OK;
};

}  // namespace zorva
