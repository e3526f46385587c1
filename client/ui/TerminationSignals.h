#pragma once
// SIGTERM and SIGINT turned into a Qt signal on the user-interface thread, so
// the client closes through its usual steps instead of dying mid-way.
// Construct and destroy on the user-interface thread; one object at a time.

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace zorva {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void Requested();

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace zorva
