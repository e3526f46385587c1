#pragma once
// The connection's fixed message texts (UTF-8) and the message box caption.

namespace zorva {

inline constexpr char CLIENT_CAPTION[] = "Zorva";

inline constexpr char MSG_ASK_CONNECT[] =
    "Es besteht z.Z. keine Verbindung mit Winamp. Wollen Sie jetzt eine Verbindung herstellen?";
inline constexpr char MSG_ERROR_PREFIX[] = "Fehler: ";
inline constexpr char MSG_CONNECT_FAILED_PREFIX[] = "Fehler: \"";
inline constexpr char MSG_CONNECT_FAILED_SUFFIX[] =
    "\"\n\nBitte überprüfen Sie Ihre Konfiguration.";
inline constexpr char MSG_BUFFER_TOO_SMALL[] =
    "Fehler: Empfangspuffer ist nicht groß genug. Bitte Programm neu starten";
inline constexpr char MSG_STREAM_BROKEN[] = "Fehler, Stream unterbrochen.";
inline constexpr char MSG_WRONG_FORMAT[] =
    "Falsches Paketformat für Packet 0x40FF. Benutzen Sie die richtige Winamp-Zorva-Plugin "
    "Version?";
inline constexpr char MSG_REFUSED[] =
    "Das Zorva Plugin von Winamp hat die Verbindung verweigert. Sie müssen das Plugin so "
    "konfigurieren, dass dieser Hostname eine Verbindung aufbauen darf.";
// The status line's words, also when a dialog ends because the connection
// went.
inline constexpr char MSG_NO_CONNECTION[] = "Keine Verbindung zu Winamp!";
inline constexpr char MSG_WOL_NOT_CONFIGURED[] =
    "Diese Funktion ist nicht konfiguriert. Bitte geben Sie erst eine gültige MAC Adresse im "
    "Konfigurationsdialog ein.";

}  // namespace zorva
