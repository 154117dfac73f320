#pragma once
#include <QLabel>
#include <QWidget>

#include <functional>

namespace tallux {

// The main window: found by other copies of the program under the name
// "TALLUX"; closing it runs the exit order.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    std::function<void()> onCloseRequested;

    // The status line: the connection state and its icon number.
    void showStatus(const QString& text, int icon);
    QString statusText() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_status = nullptr;
    int m_statusIcon = 0;
};

} // namespace tallux
