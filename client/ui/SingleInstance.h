#pragma once
// One running client per user: the first copy listens on a local socket, a
// later one asks it to come to the front and ends. User-interface thread.

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace zorva {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim { First, AlreadyRunning };

    // zorva-client in the user's runtime folder; empty when there is none.
    static QString DefaultServerPath();

    explicit SingleInstance(QString serverPath, QObject* parent = nullptr);

    // First: this copy now answers later ones (also when the socket cannot
    // be made: the program then runs without the guard). AlreadyRunning: the
    // running copy has been asked to come to the front.
    Claim ClaimOrRaise();
    bool IsListening() const { return server_.isListening(); }

signals:
    void RaiseRequested();

private:
    const QString serverPath_;
    QLocalServer server_;
};

}  // namespace zorva
