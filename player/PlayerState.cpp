/*
 * Reads and writes the player's saved state as a JSON head plus a separate list file of NUL-ended
 * paths. LoadState reads the head; for format 2, ReadList maps the named list, checks its size,
 * checksum and count, and splits it into paths, while format 1 takes the paths from the JSON
 * itself. SaveState writes the list first and then the head that names it, each through
 * WriteWhole, so the head is written only after its list is on disk. SaveStateList, SaveStateHead
 * and RemoveStateList run those steps separately, and CaptureHead and CaptureState turn the
 * player's status into a SavedState.
 */
#include "player/PlayerState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "player/Checksum.h"

namespace zorva {
namespace {

constexpr int EARLIER_FORMAT = 1;  // the paths inside the JSON
constexpr int STATE_FORMAT = 2;
constexpr const char* LIST_INFIX = ".list-";

QString Native(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string Hex(std::uint64_t value) {
    char text[17];
    // Always 16 zero-padded lowercase digits, so 255 becomes "00000000000000ff"; FromHex relies on
    // this fixed width.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::optional<std::uint64_t> FromHex(const QString& text) {
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 16);
    // Only exactly 16 hex digits are accepted, so a shortened or padded checksum in the head
    // counts as damage instead of being read as a smaller number.
    return ok && text.size() == 16 ? std::optional<std::uint64_t>{value} : std::nullopt;
}

std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A path without a slash means the current folder, so "state.json" gives "." and the list is
    // looked for beside it.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The whole file, unless it is larger than the limit.
enum class Read { Missing, Whole, TooLarge };
Read ReadLimited(const std::string& path, QByteArray& bytes) {
    QFile file(Native(path));
    if (!file.open(QIODevice::ReadOnly))
        return Read::Missing;
    // The size is checked before readAll, so an oversized head is never loaded into memory.
    if (file.size() > MAX_STATE_BYTES)
        return Read::TooLarge;
    bytes = file.readAll();
    return Read::Whole;
}

void ReadSettings(const QJsonObject& root, SavedState& state) {
    state.index = root.value("index").toInt(0);
    state.position = std::chrono::milliseconds{root.value("positionMs").toInteger(0)};
    // The volume is clamped to 0..255; index, position, shuffle and repeat are taken as stored,
    // with defaults when a key is absent.
    state.volume = std::clamp(root.value("volume").toInt(DEFAULT_VOLUME), 0, 255);
    state.shuffle = root.value("shuffle").toBool(false);
    state.repeat = root.value("repeat").toBool(false);
}

// The list a head of the current layout names, checked against it whole.
LoadedState::Result ReadList(const std::string& headPath, const QJsonObject& entry,
                             LoadedState& loaded) {
    StateList list;
    list.file = entry.value("file").toString().toStdString();
    const auto checksum = FromHex(entry.value("checksum").toString());
    // A missing or non-numeric count or bytes value becomes -1 and is caught as damage by the
    // check below.
    const qint64 count = entry.value("count").toInteger(-1);
    const qint64 bytesLength = entry.value("bytes").toInteger(-1);
    // The list name must be a bare file name with no slash, so a head can only point into its own
    // folder.
    if (list.file.empty() || list.file.find('/') != std::string::npos || !checksum || count < 0 ||
        bytesLength < 0)
        return LoadedState::Result::Damaged;
    list.checksum = *checksum;
    list.count = static_cast<std::uint64_t>(count);
    list.bytes = static_cast<std::uint64_t>(bytesLength);
    // Each path ends in a NUL: a larger count is damage, not a size to
    // reserve for.
    if (list.count > list.bytes)
        return LoadedState::Result::Damaged;
    const std::string listPath = Folder(headPath) + "/" + list.file;
    const int fd = ::open(listPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return LoadedState::Result::Damaged;
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0;
    if (sized && st.st_size > MAX_STATE_BYTES) {
        ::close(fd);
        return LoadedState::Result::TooLarge;
    }
    // The size on disk must match what the head recorded, before anything is mapped or
    // checksummed.
    if (!sized || static_cast<std::uint64_t>(st.st_size) != list.bytes) {
        ::close(fd);
        return LoadedState::Result::Damaged;
    }
    // Read where it lies: a million paths are 60 MB, split into strings at
    // once, and a copy of them first would only cost.
    const auto size = static_cast<std::size_t>(st.st_size);
    // An empty list is not mapped, and data stays null; null is not MAP_FAILED, and unique_ptr
    // never calls its deleter on null, so the empty case skips munmap and goes on to the checks
    // below.
    void* data =
        size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : nullptr;
    ::close(fd);
    if (data == MAP_FAILED)
        return LoadedState::Result::Damaged;
    const std::unique_ptr<void, std::function<void(void*)>> unmap(
        data, [size](void* at) { ::munmap(at, size); });
    const std::string_view view(static_cast<const char*>(data), size);
    // For the files "a" and "bc" the bytes are "a\0bc\0": 5 bytes, count 2, and the last byte must
    // be a NUL, so the search below always finds an end for every path.
    if (view.size() != list.bytes || Checksum64(view) != list.checksum ||
        (!view.empty() && view.back() != '\0'))
        return LoadedState::Result::Damaged;
    std::vector<std::string>& files = loaded.state.files;
    files.reserve(list.count);
    for (std::size_t start = 0; start < view.size();) {
        const std::size_t end = view.find('\0', start);
        files.emplace_back(view.substr(start, end - start));
        start = end + 1;
    }
    // Splitting must yield exactly the recorded count; the caller clears the partly filled files
    // whenever this returns anything other than Read.
    if (files.size() != list.count)
        return LoadedState::Result::Damaged;
    loaded.list = std::move(list);
    return LoadedState::Result::Read;
}

// Writes `bytes` to `path` atomically.
bool WriteWhole(const std::string& path, std::string_view bytes) {
    QSaveFile file(Native(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write leaves QSaveFile uncommitted, and it discards its temporary file, so the old
    // file at `path` stays as it was.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size()))
        return false;
    return file.commit();
}

std::optional<StateList> WriteList(const std::string& path, const std::vector<std::string>& files) {
    std::string bytes;
    std::size_t total = 0;
    for (const auto& file : files)
        total += file.size() + 1;
    // The exact total is reserved first, so appending the paths does not reallocate; for 2 paths
    // of 1 and 2 bytes this is 5.
    bytes.reserve(total);
    for (const auto& file : files) {
        bytes += file;
        bytes += '\0';
    }
    StateList list;
    list.checksum = Checksum64(bytes);
    list.count = files.size();
    list.bytes = bytes.size();
    // For ".../player-state.json" the list becomes "player-state.json.list-" plus 16 hex digits,
    // so a list with different contents gets a new file and the previous head still names an
    // intact one until the new head replaces it.
    list.file = BaseName(path) + LIST_INFIX + Hex(list.checksum);
    if (!WriteWhole(Folder(path) + "/" + list.file, bytes))
        return std::nullopt;
    return list;
}

bool WriteHead(const std::string& path, const SavedState& state, const StateList& list) {
    QJsonObject entry;
    entry.insert("file", QString::fromStdString(list.file));
    entry.insert("count", static_cast<qint64>(list.count));
    entry.insert("bytes", static_cast<qint64>(list.bytes));
    entry.insert("checksum", QString::fromStdString(Hex(list.checksum)));
    QJsonObject root;
    root.insert("format", STATE_FORMAT);
    root.insert("list", entry);
    root.insert("index", state.index);
    root.insert("positionMs", static_cast<qint64>(state.position.count()));
    root.insert("volume", state.volume);
    root.insert("shuffle", state.shuffle);
    root.insert("repeat", state.repeat);
    return WriteWhole(path, QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString());
}

bool MakeFolder(const std::string& path) {
    return QDir().mkpath(QFileInfo(Native(path)).absolutePath());
}

}  // namespace

std::string DefaultStatePath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    // XDG_STATE_HOME is used only when it is absolute; with HOME unset or empty the result is
    // "./.local/state/zorva/player-state.json".
    if (state && *state == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/state";
    }
    return base + "/zorva/player-state.json";
}

LoadedState LoadState(const std::string& path) {
    LoadedState loaded;
    QByteArray bytes;
    switch (ReadLimited(path, bytes)) {
        case Read::Missing:
            // A file that cannot be opened is reported as Missing, whatever the reason.
            return loaded;
        case Read::TooLarge:
            loaded.result = LoadedState::Result::TooLarge;
            return loaded;
        case Read::Whole:
            break;
    }
    // Set in advance, so every early return from parsing reports Damaged; a format other than 1 or
    // 2 also stays Damaged.
    loaded.result = LoadedState::Result::Damaged;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return loaded;
    const QJsonObject root = document.object();
    const int format = root.value("format").toInt();
    if (format == EARLIER_FORMAT) {
        for (const QJsonValue& item : root.value("files").toArray()) {
            if (item.isString())
                loaded.state.files.push_back(item.toString().toStdString());
        }
        loaded.result = LoadedState::Result::Read;
    } else if (format == STATE_FORMAT) {
        loaded.result = ReadList(path, root.value("list").toObject(), loaded);
    }
    // A failed load clears any files already collected, so callers see an empty state together
    // with the Damaged or TooLarge result.
    if (loaded.result != LoadedState::Result::Read) {
        loaded.state = {};
        return loaded;
    }
    ReadSettings(root, loaded.state);
    return loaded;
}

LoadedState RestoreState(const std::string& path,
                         const std::function<void(const std::string&)>& report) {
    LoadedState loaded = LoadState(path);
    if (loaded.result != LoadedState::Result::Damaged &&
        loaded.result != LoadedState::Result::TooLarge)
        return loaded;
    // Kept for whoever wants to look: the next save would overwrite it.
    const std::string bad = path + ".bad";
    // QFile::rename does not replace an existing file, so any earlier .bad copy is removed first.
    QFile::remove(Native(bad));
    const bool kept = QFile::rename(Native(path), Native(bad));
    const std::string where = kept ? "beiseitegelegt als " + bad : "nicht beiseitezulegen";
    if (loaded.result == LoadedState::Result::TooLarge)
        report("Zustandsdatei größer als " + std::to_string(MAX_STATE_BYTES >> 20) +
               " MB, nicht gelesen und " + where + "; die Wiedergabeliste beginnt leer");
    else
        report("Zustandsdatei beschädigt, " + where + "; die Wiedergabeliste beginnt leer");
    return loaded;
}

bool SaveState(const std::string& path, const SavedState& state) {
    if (!MakeFolder(path))
        return false;
    const auto list = WriteList(path, state.files);
    // The head is written only when the list was, so a failed list write leaves the old head and
    // its old list in place.
    return list && WriteHead(path, state, *list);
}

std::optional<StateList> SaveStateList(const std::string& path,
                                       const std::vector<std::string>& files) {
    if (!MakeFolder(path))
        return std::nullopt;
    return WriteList(path, files);
}

bool SaveStateHead(const std::string& path, const SavedState& head, const StateList& list) {
    return MakeFolder(path) && WriteHead(path, head, list);
}

void RemoveStateList(const std::string& path, const StateList& list) {
    QFile::remove(Native(Folder(path) + "/" + list.file));
}

SavedState CaptureHead(const PlayerStatus& status) {
    SavedState state;
    // When something plays, its index and position are kept; otherwise the selected index is saved
    // with position 0, so playingIndex -1 with index 4 saves 4 at 0 ms.
    state.index = status.playingIndex >= 0 ? status.playingIndex : status.index;
    state.position = status.playingIndex >= 0 ? status.position : std::chrono::milliseconds{0};
    state.volume = status.volume;
    state.shuffle = status.shuffle;
    state.repeat = status.repeat;
    return state;
}

SavedState CaptureState(const Player& player) {
    SavedState state = CaptureHead(player.Status());
    state.files = player.Paths();
    return state;
}

}  // namespace zorva
