#pragma once
// SIGTERM and SIGINT as a Qt signal on the user-interface thread. The
// handler only writes one byte to a pipe; everything else happens in the
// event loop. One instance per process; user-interface thread only.

#include <QObject>

class QSocketNotifier;

namespace zorva {

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signal);

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zorva
