#pragma once
// "Datei-Informationen" and the connection's "Information": read-only texts
// in group boxes, closed from the title bar or with Esc. User-interface
// thread only.

#include <QDialog>
#include <QString>

namespace zorva {

inline constexpr int IDC_FILE_NAME = 1021;
inline constexpr int IDC_FILE_FORMAT = 1023;
inline constexpr int IDC_CONNECTION_INFO = 1024;

class CFileInfoDialog : public QDialog {
    Q_OBJECT
public:
    CFileInfoDialog(const QString& fileName, const QString& formatText, QWidget* parent = nullptr);
};

class CConnectionInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit CConnectionInfoDialog(const QString& infoText, QWidget* parent = nullptr);
};

}  // namespace zorva
