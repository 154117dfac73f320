#pragma once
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

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace tallux
