#pragma once
// Another process in the middle of a long write to a settings store: a
// connection in exclusive locking mode keeps every reader out until it is
// released. Test thread only.

#include <string>

#include "common/SqliteHandle.h"

namespace zorva::test {

class StoreLock {
public:
    explicit StoreLock(const std::string& file)
        : db_(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
        db_.Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT");
    }
    void Release() { db_ = SqliteDatabase(); }

private:
    SqliteDatabase db_;
};

}  // namespace zorva::test
