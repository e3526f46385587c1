#pragma once
// The texts of the file and connection information dialogs. Pure; any
// thread.

#include <QString>

#include <cstdint>

namespace zorva {

inline constexpr char MSG_NOT_CONNECTED_INFO[] = "Es besteht z.Z. keine Verbindung zu Winamp";

// The type text for a file name by its extension (after the last '.', when
// that is not the first character), matched in lower case; an unknown
// extension gives "<extension>-File", no extension the empty text.
QString GetFileTypeName(const QString& fileName);

QString FileFormatText(const QString& typeName, std::int32_t sampleRate, std::int32_t bitrate,
                       std::int32_t channels);

// The received and sent totals are shown as bytes / 1024 with two decimals.
QString ConnectionInfoText(const QString& playerVersionText, std::uint32_t peerAddressNetworkOrder,
                           std::uint32_t bytesReceived, std::uint32_t bytesSent);

}  // namespace zorva
