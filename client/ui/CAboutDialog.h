#pragma once
// "Über Zorva": the banner, the version line and the author's notice.
// User-interface thread only.

#include <QDialog>

namespace zorva {

inline constexpr int IDC_ABOUT_VERSION = 1025;
inline constexpr char ABOUT_VERSION[] = "1.0";

class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* parent = nullptr);
};

}  // namespace zorva
