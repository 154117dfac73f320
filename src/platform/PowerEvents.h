#pragma once
// Suspend and resume of the machine, from logind on the system bus. Without
// a system bus or logind nothing is reported (one log line says so).
#include <QObject>

#include <functional>

namespace tallux {

class PowerEvents : public QObject {
    Q_OBJECT
public:
    explicit PowerEvents(QObject* parent = nullptr);

    std::function<void()> onSuspend;
    std::function<void()> onResume;

private slots:
    void prepareForSleep(bool sleeping);
};

} // namespace tallux
